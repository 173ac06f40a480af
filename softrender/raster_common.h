// What the point, line, triangle and span routines share besides the pixel
// rules: which interpolant slots a variant carries on each path, how a vertex
// fills them, the clip bounds actually drawn and the row test.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "softrender/rasterizer.h"

namespace swr {

// The slots a variant carries: the w slot on the perspective path when the
// variant has varyings, z when it tests depth, then one slot per varying.
template <ShaderIndex I, bool Perspective>
struct SlotSet {
    using V = Variant<I>;
    static constexpr bool kW = Perspective && V::kVaryings > 0;
    static constexpr int kCount = (kW ? 1 : 0) + (V::kDepth ? 1 : 0) + V::kVaryings;
    static constexpr std::array<int, kSlotCount> kSlots = [] {
        std::array<int, kSlotCount> s{};
        int n = 0;
        if (kW) s[n++] = kSlotW;
        if (V::kDepth) s[n++] = kSlotZ;
        for (int j = 0; j < V::kVaryings; ++j) s[n++] = kSlotVarying + j;
        return s;
    }();
};

// A vertex's slot values: 1/w, z as projected, and the varyings, divided by w
// (multiplied by 1/w) on the perspective path.
template <ShaderIndex I, bool Perspective>
inline void LoadSlots(const ClipVertex& v, std::int32_t (&out)[kSlotCount]) {
    using S = SlotSet<I, Perspective>;
    std::int32_t q = 0;
    if constexpr (S::kW) {
        q = FixedReciprocal(v.w);
        out[kSlotW] = q;
    }
    if constexpr (Variant<I>::kDepth) out[kSlotZ] = v.z;
    for (int j = 0; j < Variant<I>::kVaryings; ++j)
        out[kSlotVarying + j] = Perspective ? FixedMul(v.varyings[j], q) : v.varyings[j];
}

// The rectangle the routines draw: the clip rectangle cut to the buffers.
struct ClipBounds {
    std::int32_t x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

inline ClipBounds EffectiveClip(const RasterizerTemplateShaderBase& r, const PixelTarget& t) {
    return {std::max(r.clipX0, 0), std::max(r.clipY0, 0), std::min(r.clipX1, t.width),
            std::min(r.clipY1, t.height)};
}

inline bool RowPasses(const RasterizerTemplateShaderBase& r, std::int32_t y) {
    return (WrapAdd(y, r.rowOffset) & r.rowMask) == 0;
}

// Whether a primitive of variant I can be drawn into the target at all.
template <ShaderIndex I>
inline bool TargetReady(const PixelTarget& t) {
    if (!t.colour) return false;
    if constexpr (Variant<I>::kDepth)
        if (!t.depth) return false;
    if constexpr (Variant<I>::kTexture)
        if (!t.HasTexture()) return false;
    return true;
}

// Per-variant routine tables, filled by the units that define the templates.
RasterizerSubdivAffine::TriangleRoutine TriangleRoutineFor(ShaderIndex index);
RasterizerSubdivAffine::SpanRoutine SpanRoutineFor(ShaderIndex index);
RasterizerTemplateShaderBase::LineRoutine LineRoutineFor(ShaderIndex index);
RasterizerTemplateShaderBase::PointRoutine PointRoutineFor(ShaderIndex index);

// A 16-entry table of one routine template, one entry per variant:
// make(std::integral_constant<ShaderIndex, i>) gives the entry of variant i.
template <class Routine, class Make, std::size_t... Is>
constexpr std::array<Routine, 16> RoutineTable(Make make, std::index_sequence<Is...>) {
    return {make(std::integral_constant<ShaderIndex, static_cast<ShaderIndex>(Is)>{})...};
}
template <class Routine, class Make>
constexpr std::array<Routine, 16> RoutineTable(Make make) {
    return RoutineTable<Routine>(make, std::make_index_sequence<16>{});
}

}  // namespace swr
