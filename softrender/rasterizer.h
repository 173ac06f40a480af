// The rasterizer classes of the software renderer: the interface that the
// vertex processor hands projected primitives to, the base that keeps the clip
// rectangle and the point and line routines, and the triangle rasterizer that
// the render context embeds.
//
// For every combination of texture, vertex colour, lighting and depth test
// there is one routine per primitive; drawing a batch selects the combination
// once and stores the chosen routines here, so no pixel ever asks which variant
// it belongs to.  Until a batch has been drawn the routines are empty and the
// draw operations do nothing.
#pragma once

#include <cstdint>

#include "softrender/fixed_math.h"
#include "softrender/interpolants.h"
#include "softrender/pixel_rules.h"

namespace swr {

// A vertex of the geometry stage: clip-space position, then up to eight varying
// slots.  After projection x and y are 28.4 screen coordinates and z the depth;
// w keeps its clip-space value.
struct ClipVertex {
    Fixed x, y, z, w;
    std::int32_t varyings[8];
};

// 8 x texture + 4 x colour + 2 x lighting + depth test.
using ShaderIndex = std::int32_t;
inline constexpr ShaderIndex MakeShaderIndex(bool texture, bool colour, bool lighting, bool depth) {
    return (texture ? 8 : 0) + (colour ? 4 : 0) + (lighting ? 2 : 0) + (depth ? 1 : 0);
}

class IRasterizer {
public:
    virtual ~IRasterizer() = default;
    virtual std::int32_t GetVaryingCount() const = 0;
    virtual void SetClipRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) = 0;
    virtual void DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c) = 0;
    virtual void DrawLine(const ClipVertex* a, const ClipVertex* b) = 0;
    virtual void DrawPoint(const ClipVertex* v) = 0;
};

class RasterizerTemplateShaderBase : public IRasterizer {
public:
    using LineRoutine = void (*)(RasterizerTemplateShaderBase& rasterizer, const ClipVertex* a,
                                 const ClipVertex* b);
    using PointRoutine = void (*)(RasterizerTemplateShaderBase& rasterizer, const ClipVertex* v);

    std::int32_t GetVaryingCount() const override { return varyingCount; }
    // Columns x..x+w-1 and rows y..y+h-1, with negative bounds raised to 0 and
    // every bound kept inside the bound buffers.
    void SetClipRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;
    void DrawLine(const ClipVertex* a, const ClipVertex* b) override {
        if (lineRoutine) lineRoutine(*this, a, b);
    }
    void DrawPoint(const ClipVertex* v) override {
        if (pointRoutine) pointRoutine(*this, v);
    }

    // The line and point routines, one instance per ShaderIndex.
    template <ShaderIndex I>
    static void ShadeLine(RasterizerTemplateShaderBase& rasterizer, const ClipVertex* a, const ClipVertex* b);
    template <ShaderIndex I>
    static void ShadePoint(RasterizerTemplateShaderBase& rasterizer, const ClipVertex* v);

    // Clip rectangle: columns clipX0 <= x < clipX1, rows clipY0 <= y < clipY1.
    std::int32_t clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    // A row y is drawn only when ((y + rowOffset) & rowMask) == 0.
    std::int32_t rowOffset = 0;
    std::int32_t rowMask = 0;
    std::int32_t varyingCount = 0;
    LineRoutine lineRoutine = nullptr;
    PointRoutine pointRoutine = nullptr;
    // Size of the bound colour and depth buffers in pixels (0 x 0 while none is
    // bound): the clip rectangle never reaches past it, whatever viewport a
    // program sets, so no routine can write outside the buffers.
    std::int32_t bufferWidth = 0, bufferHeight = 0;
};

class RasterizerSubdivAffine final : public RasterizerTemplateShaderBase {
public:
    using TriangleRoutine = void (*)(RasterizerSubdivAffine& rasterizer, const ClipVertex* a,
                                     const ClipVertex* b, const ClipVertex* c);

    using SpanRoutine = void (*)(const Edge& left, const Edge& right, std::int32_t clipX0, std::int32_t clipX1);

    void DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c) override {
        if (triangleRoutine) triangleRoutine(*this, a, b, c);
    }

    // Installs the point, line and triangle routines and the varying count of
    // one variant; done once per batch.
    void SelectShader(ShaderIndex index);

    // The triangle routine of one variant: vertices counter-clockwise on the
    // screen (doubled area 0 or more), x and y in 28.4.
    template <ShaderIndex I>
    static void ShadeTriangle(RasterizerSubdivAffine& rasterizer, const ClipVertex* a, const ClipVertex* b,
                              const ClipVertex* c);
    // One row of a triangle on the perspective path: the pixels
    // max(left.x, clipX0) .. min(right.x, clipX1) - 1 of row left.y.
    template <ShaderIndex I>
    static void ShadeSpan(const Edge& left, const Edge& right, std::int32_t clipX0, std::int32_t clipX1);

    TriangleRoutine triangleRoutine = nullptr;
    // Triangles of at least perspectiveMinArea (doubled area, 28.4 units
    // squared) may take the perspective-correct spans.
    std::uint8_t perspectiveEnabled = 1;
    std::int32_t perspectiveMinArea = 0;
};

// The routines of one variant.
struct ShaderRoutines {
    RasterizerSubdivAffine::TriangleRoutine triangle;
    RasterizerTemplateShaderBase::LineRoutine line;
    RasterizerTemplateShaderBase::PointRoutine point;
    RasterizerSubdivAffine::SpanRoutine span;
};
const ShaderRoutines& RoutinesOf(ShaderIndex index);

// The render context's buffers, their size and its texture, as every routine
// reads them.
PixelTarget CurrentPixelTarget();

}  // namespace swr
