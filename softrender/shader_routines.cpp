// The choice of shader variant: one table of routines per ShaderIndex, and the
// render-context state that every routine reads through CurrentPixelTarget.
#include <array>
#include <utility>

#include "softrender/raster_common.h"
#include "softrender/render_context.h"

namespace swr {

namespace {
std::array<ShaderRoutines, 16> BuildRoutineTable() {
    std::array<ShaderRoutines, 16> table{};
    for (ShaderIndex i = 0; i < 16; ++i)
        table[i] = {TriangleRoutineFor(i), LineRoutineFor(i), PointRoutineFor(i), SpanRoutineFor(i)};
    return table;
}
}  // namespace

const ShaderRoutines& RoutinesOf(ShaderIndex index) {
    static const std::array<ShaderRoutines, 16> table = BuildRoutineTable();
    return table[index & 15];
}

void RasterizerSubdivAffine::SelectShader(ShaderIndex index) {
    const ShaderRoutines& r = RoutinesOf(index);
    triangleRoutine = r.triangle;
    lineRoutine = r.line;
    pointRoutine = r.point;
    varyingCount = VaryingCount(index & 15);
}

PixelTarget CurrentPixelTarget() {
    const RenderContext& c = gRenderContext;
    PixelTarget t;
    t.colour = c.colourBuffer;
    t.depth = c.depthBuffer;
    t.pitch = c.pitch;
    t.width = c.rasterizer.bufferWidth;
    t.height = c.rasterizer.bufferHeight;
    if (c.texturePixels && c.textureWidth >= 1 && c.textureHeight >= 1) {
        t.texels = c.texturePixels;
        t.textureWidth = static_cast<std::uint32_t>(c.textureWidth);
        t.textureHeight = static_cast<std::uint32_t>(c.textureHeight);
    }
    t.colourKey = c.colourKey;
    t.colourKeyEnabled = c.colourKeyEnabled != 0;
    return t;
}

}  // namespace swr
