// Lines and points, one routine per shader variant.
//
// A line runs from the pixel of its first end to the pixel of its second
// (28.4 positions shifted right by 4), walked along the longer axis (a tie is
// y-major) with floored steps: the first end's pixel is left out, the last one
// drawn, and every carried value (z, then the varyings) reaches the second
// end's value exactly at the last pixel.  A point is one pixel with its own
// values.  Both use the pixel rule of their variant, as the triangles do.
//
// Only the part of a line whose major coordinate lies inside the clip
// rectangle is walked: the walk starts from the closed-form state k pixels in,
// which is exactly what k steps give, so a line of any length costs at most
// one clip rectangle's width or height.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "softrender/raster_common.h"

namespace swr {

template <ShaderIndex I>
void RasterizerTemplateShaderBase::ShadeLine(RasterizerTemplateShaderBase& r, const ClipVertex* a,
                                             const ClipVertex* b) {
    using S = SlotSet<I, false>;
    const PixelTarget t = CurrentPixelTarget();
    if (!TargetReady<I>(t)) return;
    const ClipBounds clip = EffectiveClip(r, t);
    if (clip.Empty()) return;

    const std::int32_t x0 = a->x >> 4, y0 = a->y >> 4, x1 = b->x >> 4, y1 = b->y >> 4;
    const std::int32_t dx = x1 - x0, dy = y1 - y0;  // at most 2^28 in size
    if (dx == 0 && dy == 0) return;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const std::int32_t length = xMajor ? std::abs(dx) : std::abs(dy);
    const std::int32_t direction = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const std::int32_t major0 = xMajor ? x0 : y0;
    const std::int32_t minor0 = xMajor ? y0 : x0;

    std::int32_t minorStep, minorRemainder;
    FloorDivMod(xMajor ? dy : dx, length, minorStep, minorRemainder);
    std::int32_t va[kSlotCount] = {}, vb[kSlotCount] = {};
    LoadSlots<I, false>(*a, va);
    LoadSlots<I, false>(*b, vb);
    std::int32_t step[kSlotCount] = {}, remainder[kSlotCount] = {};
    for (int k = 0; k < S::kCount; ++k) {
        const int s = S::kSlots[k];
        FloorDivMod(WrapSub(vb[s], va[s]), length, step[s], remainder[s]);
    }

    // Pixels k = 1 .. length; keep those whose major coordinate is inside.
    const std::int64_t lo = xMajor ? clip.x0 : clip.y0, hi = xMajor ? clip.x1 : clip.y1;
    std::int64_t first = direction > 0 ? lo - major0 : major0 - (hi - 1);
    std::int64_t last = direction > 0 ? hi - 1 - major0 : major0 - lo;
    first = std::max<std::int64_t>(first, 1);
    last = std::min<std::int64_t>(last, length);
    if (first > last) return;

    // State after first - 1 steps.
    const std::int64_t done = first - 1;
    std::int32_t major = static_cast<std::int32_t>(major0 + direction * done);
    const std::int64_t minorAccum = done * minorRemainder;
    std::int32_t minor = static_cast<std::int32_t>(minor0 + done * minorStep + minorAccum / length);
    std::int32_t minorError = static_cast<std::int32_t>(minorAccum % length);
    std::int32_t cur[kSlotCount] = {}, error[kSlotCount] = {};
    for (int k = 0; k < S::kCount; ++k) {
        const int s = S::kSlots[k];
        const std::int64_t accum = done * remainder[s];
        const std::int64_t advance = done * step[s] + accum / length;
        cur[s] = WrapAdd(va[s], static_cast<std::int32_t>(static_cast<std::uint32_t>(advance)));
        error[s] = static_cast<std::int32_t>(accum % length);
    }

    for (std::int64_t k = first; k <= last; ++k) {
        major += direction;
        minor += minorStep;
        minorError += minorRemainder;
        if (minorError >= length) {
            ++minor;
            minorError -= length;
        }
        for (int n = 0; n < S::kCount; ++n) {
            const int s = S::kSlots[n];
            cur[s] = WrapAdd(cur[s], step[s]);
            error[s] += remainder[s];
            if (error[s] >= length) {
                cur[s] = WrapAdd(cur[s], 1);
                error[s] -= length;
            }
        }
        const std::int32_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (!RowPasses(r, y) || x < clip.x0 || x >= clip.x1 || y < clip.y0 || y >= clip.y1) continue;
        ShadePixel<I>(t, x, y, cur[kSlotZ], cur + kSlotVarying);
    }
}

template <ShaderIndex I>
void RasterizerTemplateShaderBase::ShadePoint(RasterizerTemplateShaderBase& r, const ClipVertex* v) {
    const PixelTarget t = CurrentPixelTarget();
    if (!TargetReady<I>(t)) return;
    const ClipBounds clip = EffectiveClip(r, t);
    const std::int32_t x = v->x >> 4, y = v->y >> 4;
    if (x < clip.x0 || x >= clip.x1 || y < clip.y0 || y >= clip.y1 || !RowPasses(r, y)) return;
    ShadePixel<I>(t, x, y, v->z, v->varyings);
}

RasterizerTemplateShaderBase::LineRoutine LineRoutineFor(ShaderIndex index) {
    static constexpr auto kTable = RoutineTable<RasterizerTemplateShaderBase::LineRoutine>(
        [](auto i) { return &RasterizerTemplateShaderBase::ShadeLine<decltype(i)::value>; });
    return kTable[index & 15];
}

RasterizerTemplateShaderBase::PointRoutine PointRoutineFor(ShaderIndex index) {
    static constexpr auto kTable = RoutineTable<RasterizerTemplateShaderBase::PointRoutine>(
        [](auto i) { return &RasterizerTemplateShaderBase::ShadePoint<decltype(i)::value>; });
    return kTable[index & 15];
}

}  // namespace swr
