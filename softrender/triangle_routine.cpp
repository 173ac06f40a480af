// Triangle scan conversion, one routine per shader variant.
//
// A triangle arrives with its vertices counter-clockwise on the screen, x and y
// in 28.4.  Pixel (px, py) is sampled at its top-left corner (16 px, 16 py);
// a sample on a top or left edge counts as inside, one on a bottom or right edge
// as outside, so triangles sharing an edge neither overlap nor leave a gap.
// The vertices are sorted by y into top, middle and bottom; three edges (top to
// middle, top to bottom, middle to bottom) are walked downward with a floored
// quotient and a remainder, and the triangle is filled as an upper and a lower
// half.  Values (z and the varyings) are planes over the triangle: gradients
// per pixel and per row from the area reciprocal, a start value on each edge,
// one addition per pixel.
//
// Affine path: every value is linear in screen space and each row is filled
// here.  Perspective path (while the rasterizer's switch is on): the edges carry
// 1/w and the varyings divided by w, and each row goes to the span routine,
// which recovers the varyings exactly every 16 pixels.
//
// All running values wrap as 32-bit numbers; coordinates of any size are safe:
// rows above the clip rectangle are skipped in one step, drawing stops below
// it, and columns are limited to it.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "softrender/edge_walk.h"
#include "softrender/raster_common.h"

namespace swr {
namespace {

// One row of the affine path, filled here.
// Both row routines work on a copy of the target made inside them: the pixel
// stores could otherwise reach the record the target lives in, and every
// pixel would read its buffer pointers and colour key from memory again.
template <ShaderIndex I>
inline void AffineRow(const PixelTarget& target, const ClipBounds& clip, const Edge& left, const Edge& right) {
    using S = SlotSet<I, false>;
    const PixelTarget t = target;
    std::int32_t xs = left.x;
    const std::int32_t xe = std::min(right.x, clip.x1);
    std::int32_t v[kSlotCount] = {};
    const Gradients& g = *left.gradients;
    for (int k = 0; k < S::kCount; ++k) v[S::kSlots[k]] = left.values[S::kSlots[k]];
    if (xs < clip.x0) {
        const std::int32_t skip = WrapSub(clip.x0, xs);
        for (int k = 0; k < S::kCount; ++k) {
            const int s = S::kSlots[k];
            v[s] = WrapAdd(v[s], WrapMul(skip, g.dx[s]));
        }
        xs = clip.x0;
    }
    if (xs >= xe) return;
    std::ptrdiff_t index = static_cast<std::ptrdiff_t>(left.y) * t.pitch + xs;
    const std::ptrdiff_t last = index + (xe - xs);
    if constexpr (S::kCount == 0) {
        std::fill(t.colour + index, t.colour + last, std::uint16_t{0xFFFF});
    } else {
        for (; index < last; ++index) {
            ShadePixelAt<I>(t, index, v[kSlotZ], v + kSlotVarying);
            for (int k = 0; k < S::kCount; ++k) {
                const int s = S::kSlots[k];
                v[s] = WrapAdd(v[s], g.dx[s]);
            }
        }
    }
}

// The span of the perspective path.
template <ShaderIndex I>
void PerspectiveSpan(const PixelTarget& target, const Edge& left, const Edge& right, std::int32_t clipX0,
                     std::int32_t clipX1) {
    using S = SlotSet<I, true>;
    const PixelTarget t = target;
    using V = Variant<I>;
    const Gradients& g = *left.gradients;
    const std::int32_t end = std::min(right.x, clipX1);
    std::int32_t x = left.x;
    std::int32_t q[kSlotCount] = {};
    for (int k = 0; k < S::kCount; ++k) q[S::kSlots[k]] = left.values[S::kSlots[k]];
    if (x < clipX0) {
        const std::int32_t skip = WrapSub(clipX0, x);
        for (int k = 0; k < S::kCount; ++k) {
            const int s = S::kSlots[k];
            q[s] = WrapAdd(q[s], WrapMul(skip, g.dx[s]));
        }
        x = clipX0;
    }
    if (x >= end) return;
    std::ptrdiff_t index = static_cast<std::ptrdiff_t>(left.y) * t.pitch + x;
    std::int32_t cur[kSlotCount] = {};
    std::int32_t step[kSlotCount] = {};

    // The exact values of the varyings at the start of the current piece
    // (first evaluated at the span's start; afterwards the far end of the
    // block before, which is the same number: the same 1/w and the same
    // premultiplied values) and at its far end n pixels on.
    std::int32_t start[kMaxVaryings] = {};
    std::int32_t far[kMaxVaryings] = {};
    auto evaluateFarEnd = [&](std::int32_t n) {
        if constexpr (V::kVaryings > 0) {
            const std::int32_t w1 = FixedReciprocal(WrapAdd(q[kSlotW], WrapMul(n, g.dx[kSlotW])));
            for (int j = 0; j < V::kVaryings; ++j)
                far[j] = FixedMul(w1, WrapAdd(q[kSlotVarying + j], WrapMul(n, g.dx[kSlotVarying + j])));
        }
    };
    // The values at the piece's first pixel and the steps across its n pixels.
    auto setupPiece = [&](std::int32_t n, std::int32_t lengthReciprocal) {
        const bool block = n == 16;
        if constexpr (V::kDepth) {
            cur[kSlotZ] = q[kSlotZ];
            const std::int32_t rise = WrapMul(n, g.dx[kSlotZ]);
            step[kSlotZ] = block ? rise / 16 : FixedMul(rise, lengthReciprocal);
        }
        for (int j = 0; j < V::kVaryings; ++j) {
            const int s = kSlotVarying + j;
            const std::int32_t rise = WrapSub(far[j], start[j]);
            cur[s] = start[j];
            step[s] = block ? rise / 16 : FixedMul(rise, lengthReciprocal);
            start[j] = far[j];
        }
    };
    auto drawPiece = [&](std::int32_t n) {
#pragma GCC unroll 16
        for (std::int32_t k = 0; k < n; ++k, ++index) {
            ShadePixelAt<I>(t, index, cur[kSlotZ], cur + kSlotVarying);
            if constexpr (V::kDepth) cur[kSlotZ] = WrapAdd(cur[kSlotZ], step[kSlotZ]);
            for (int j = 0; j < V::kVaryings; ++j)
                cur[kSlotVarying + j] = WrapAdd(cur[kSlotVarying + j], step[kSlotVarying + j]);
        }
    };

    if constexpr (V::kVaryings > 0) {
        const std::int32_t w0 = FixedReciprocal(q[kSlotW]);
        for (int j = 0; j < V::kVaryings; ++j) start[j] = FixedMul(w0, q[kSlotVarying + j]);
    }
    if (end - x >= 16) evaluateFarEnd(16);
    while (end - x >= 16) {
        setupPiece(16, 0);
        for (int k = 0; k < S::kCount; ++k) {
            const int s = S::kSlots[k];
            q[s] = WrapAdd(q[s], WrapMul(16, g.dx[s]));
        }
        x += 16;
        // The next block's far end is worked out before this block's pixels,
        // so its reciprocal runs while they are drawn rather than after them.
        if (end - x >= 16) evaluateFarEnd(16);
        drawPiece(16);
    }
    const std::int32_t n = end - x;
    if (n > 0) {
        evaluateFarEnd(n);
        setupPiece(n, FixedReciprocal(n << 16));
        drawPiece(n);
    }
}

// Edges, halves and rows, shared by both paths.
template <ShaderIndex I, bool Perspective>
void FillTriangle(RasterizerSubdivAffine& r, const PixelTarget& t, const ClipBounds& clip,
                  const ClipVertex* v[3], const ClipVertex* top, const ClipVertex* middle,
                  const ClipVertex* bottom, bool middleOnLeft, std::int32_t reciprocal) {
    using S = SlotSet<I, Perspective>;
    std::int32_t vals[3][kSlotCount] = {};
    for (int i = 0; i < 3; ++i) LoadSlots<I, Perspective>(*v[i], vals[i]);
    Gradients g{};
    if constexpr (S::kCount > 0) BuildGradients<S>(g, v, vals, reciprocal);
    auto valuesOf = [&](const ClipVertex* p) -> const std::int32_t(&)[kSlotCount] {
        return vals[p == v[0] ? 0 : p == v[1] ? 1 : 2];
    };

    Edge upper{}, longEdge{}, lower{};
    if (!SetupEdge<S>(upper, *top, *middle, valuesOf(top), g)) return;
    if (!SetupEdge<S>(longEdge, *top, *bottom, valuesOf(top), g)) return;
    if (!SetupEdge<S>(lower, *middle, *bottom, valuesOf(middle), g)) return;

    // Returns false once the rows have passed the bottom of the clip rectangle.
    auto half = [&](Edge& left, Edge& right, std::int32_t rows) {
        if (rows <= 0) return true;
        if (left.y < clip.y0) {
            const std::int32_t skip = static_cast<std::int32_t>(
                std::min<std::int64_t>(rows, static_cast<std::int64_t>(clip.y0) - left.y));
            AdvanceEdge<S, true>(left, skip);
            AdvanceEdge<S, false>(right, skip);
            rows -= skip;
        }
        for (; rows > 0; --rows) {
            const std::int32_t y = left.y;
            if (y >= clip.y1) return false;
            if (RowPasses(r, y)) {
                if constexpr (Perspective)
                    PerspectiveSpan<I>(t, left, right, clip.x0, clip.x1);
                else
                    AffineRow<I>(t, clip, left, right);
            }
            StepEdge<S, true>(left);
            StepEdge<S, false>(right);
        }
        return true;
    };
    if (middleOnLeft) {
        if (half(upper, longEdge, upper.rowsLeft)) half(lower, longEdge, lower.rowsLeft);
    } else {
        if (half(longEdge, upper, upper.rowsLeft)) half(longEdge, lower, lower.rowsLeft);
    }
}

}  // namespace

template <ShaderIndex I>
void RasterizerSubdivAffine::ShadeTriangle(RasterizerSubdivAffine& r, const ClipVertex* a, const ClipVertex* b,
                                           const ClipVertex* c) {
    const PixelTarget t = CurrentPixelTarget();
    if (!TargetReady<I>(t)) return;
    const ClipBounds clip = EffectiveClip(r, t);
    if (clip.Empty()) return;

    const std::int32_t minX = std::min({a->x, b->x, c->x}), maxX = std::max({a->x, b->x, c->x});
    const std::int32_t minY = std::min({a->y, b->y, c->y}), maxY = std::max({a->y, b->y, c->y});
    if ((minX >> 4) >= clip.x1 || (minY >> 4) >= clip.y1 || (maxX >> 4) < clip.x0 || (maxY >> 4) < clip.y0)
        return;

    const std::int32_t area = WrapSub(WrapMul(WrapSub(c->y, a->y), WrapSub(a->x, b->x)),
                                      WrapMul(WrapSub(a->y, b->y), WrapSub(c->x, a->x)));
    if (area <= 15) return;
    const bool interpolates = Variant<I>::kDepth || Variant<I>::kVaryings > 0;
    const std::int32_t reciprocal = interpolates ? AreaReciprocal(area) : 0;

    // Top, middle, bottom by y, keeping the cyclic order; middleOnLeft tells
    // whether the middle vertex follows the top one in the cycle a -> b -> c.
    const ClipVertex *top, *middle, *bottom;
    bool middleOnLeft;
    const std::int32_t y0 = a->y, y1 = b->y, y2 = c->y;
    if (y0 < y1) {
        if (y0 < y2) {
            if (y1 < y2) top = a, middle = b, bottom = c, middleOnLeft = true;
            else         top = a, middle = c, bottom = b, middleOnLeft = false;
        } else {
            top = c, middle = a, bottom = b, middleOnLeft = true;
        }
    } else if (y1 >= y2) {
        top = c, middle = b, bottom = a, middleOnLeft = false;
    } else if (y0 < y2) {
        top = b, middle = a, bottom = c, middleOnLeft = false;
    } else {
        top = b, middle = c, bottom = a, middleOnLeft = true;
    }

    const ClipVertex* v[3] = {a, b, c};
    if (r.perspectiveEnabled && area >= r.perspectiveMinArea)
        FillTriangle<I, true>(r, t, clip, v, top, middle, bottom, middleOnLeft, reciprocal);
    else
        FillTriangle<I, false>(r, t, clip, v, top, middle, bottom, middleOnLeft, reciprocal);
}

template <ShaderIndex I>
void RasterizerSubdivAffine::ShadeSpan(const Edge& left, const Edge& right, std::int32_t clipX0,
                                       std::int32_t clipX1) {
    const PixelTarget t = CurrentPixelTarget();
    if (!TargetReady<I>(t) || left.y < 0 || left.y >= t.height) return;
    PerspectiveSpan<I>(t, left, right, std::max(clipX0, 0), std::min(clipX1, t.width));
}

RasterizerSubdivAffine::TriangleRoutine TriangleRoutineFor(ShaderIndex index) {
    static constexpr auto kTable = RoutineTable<RasterizerSubdivAffine::TriangleRoutine>(
        [](auto i) { return &RasterizerSubdivAffine::ShadeTriangle<decltype(i)::value>; });
    return kTable[index & 15];
}

RasterizerSubdivAffine::SpanRoutine SpanRoutineFor(ShaderIndex index) {
    static constexpr auto kTable = RoutineTable<RasterizerSubdivAffine::SpanRoutine>(
        [](auto i) { return &RasterizerSubdivAffine::ShadeSpan<decltype(i)::value>; });
    return kTable[index & 15];
}

}  // namespace swr
