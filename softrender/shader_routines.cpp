// The choice of shader variant: one table of routines per ShaderIndex, and the
// render-context state that every routine reads through CurrentPixelTarget.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "softrender/raster_common.h"
#include "softrender/render_context.h"

namespace swr {

namespace {
// Builds entries 0 to 15, asking each of the four per-kind lookups (triangle, line, point, span)
// for the routine of variant i.
std::array<ShaderRoutines, 16> BuildRoutineTable() {
    std::array<ShaderRoutines, 16> table{};
    for (ShaderIndex i = 0; i < 16; ++i)
        table[i] = {TriangleRoutineFor(i), LineRoutineFor(i), PointRoutineFor(i), SpanRoutineFor(i)};
    return table;
}
}  // namespace

const ShaderRoutines& RoutinesOf(ShaderIndex index) {
    // The table is built once, on the first call, and shared by every later call. Masking with 15
    // keeps any index inside it, so index 17 returns the routines of variant 1.
    static const std::array<ShaderRoutines, 16> table = BuildRoutineTable();
    return table[index & 15];
}

// Only the triangle, line and point routines are copied here; the span routine is reached through
// the table. The varying count uses the same 0 to 15 masking as RoutinesOf.
void RasterizerSubdivAffine::SelectShader(ShaderIndex index) {
    const ShaderRoutines& r = RoutinesOf(index);
    triangleRoutine = r.triangle;
    lineRoutine = r.line;
    pointRoutine = r.point;
    varyingCount = VaryingCount(index & 15);
}

// Returns the start offset of each texture row, with rows stored bottom-up: width 4, height 3
// gives 8, 4, 0. The table is rebuilt only when the size changes, and holds at most 65536 rows. A
// rebuild may move the vector, so an earlier pointer is no longer valid.
const std::size_t* TextureRowStarts(std::uint32_t width, std::uint32_t height) {
    // Kept from one primitive to the next: the rows depend on the size alone.
    static std::vector<std::size_t> starts;
    static std::uint32_t madeWidth = 0, madeHeight = 0;
    if (width != madeWidth || height != madeHeight || starts.empty()) {
        const std::uint32_t rows = std::min<std::uint32_t>(height, 65536);
        starts.resize(rows);
        for (std::uint32_t row = 0; row < rows; ++row)
            starts[row] = static_cast<std::size_t>(height - 1 - row) * width;
        madeWidth = width;
        madeHeight = height;
    }
    return starts.data();
}

// Takes a snapshot of gRenderContext for one primitive. The texture is attached only with a
// non-null pixel pointer and both sizes at least 1; otherwise t keeps its default texture state.
PixelTarget CurrentPixelTarget() {
    const RenderContext& c = gRenderContext;
    PixelTarget t;
    t.colour = c.colourBuffer;
    t.depth = c.depthBuffer;
    t.pitch = c.pitch;
    t.width = c.rasterizer.bufferWidth;
    t.height = c.rasterizer.bufferHeight;
    if (c.texturePixels && c.textureWidth >= 1 && c.textureHeight >= 1)
        t.SetTexture(c.texturePixels, static_cast<std::uint32_t>(c.textureWidth),
                     static_cast<std::uint32_t>(c.textureHeight));
    t.colourKey = c.colourKey;
    t.colourKeyEnabled = c.colourKeyEnabled != 0;
    return t;
}

}  // namespace swr
