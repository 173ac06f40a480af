// Setting up and walking the edges of a triangle, shared by the affine and the
// perspective path.  An edge from upper vertex A to lower vertex B starts on row
// ceil(A.y / 16) and covers the rows up to, not including, ceil(B.y / 16); its
// first column is the ceiling of the exact crossing, found with one floored
// division, and each row adds the floored quotient and carries the remainder.
// The slot values ride along: the start value is the plane through the three
// vertex values at the edge's first pixel, and each row adds the per-row step,
// plus the x gradient when the column carries.
#pragma once

#include <cstdint>

#include "softrender/raster_common.h"

namespace swr {

inline std::int32_t CeilDiv16(std::int32_t v) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(v) + 15) >> 4);
}

// Gradients of every slot from the three vertices in call order:
// dx = (d20 dy01 - d01 dy20) * -R >> 28, dy = (d01 dx20 - d20 dx01) * -R >> 28,
// with 64-bit products of which only the low 64 bits are kept.
template <class S>
inline void BuildGradients(Gradients& g, const ClipVertex* v[3], const std::int32_t (&vals)[3][kSlotCount],
                    std::int32_t reciprocal) {
    const std::int64_t dx01 = WrapSub(v[0]->x, v[1]->x), dy01 = WrapSub(v[0]->y, v[1]->y);
    const std::int64_t dx20 = WrapSub(v[2]->x, v[0]->x), dy20 = WrapSub(v[2]->y, v[0]->y);
    const std::uint64_t negR = static_cast<std::uint64_t>(-static_cast<std::int64_t>(reciprocal));
    for (int k = 0; k < S::kCount; ++k) {
        const int s = S::kSlots[k];
        const std::int64_t d01 = WrapSub(vals[0][s], vals[1][s]);
        const std::int64_t d20 = WrapSub(vals[2][s], vals[0][s]);
        const std::uint64_t px = static_cast<std::uint64_t>(dy01 * d20) - static_cast<std::uint64_t>(d01 * dy20);
        const std::uint64_t py = static_cast<std::uint64_t>(d01 * dx20) - static_cast<std::uint64_t>(d20 * dx01);
        g.dx[s] = static_cast<std::int32_t>(static_cast<std::int64_t>(px * negR) >> 28);
        g.dy[s] = static_cast<std::int32_t>(static_cast<std::int64_t>(py * negR) >> 28);
    }
}

// Sets up the edge from upper vertex a to lower vertex b.  Returns false when
// the edge is too tall for its 32-bit denominator (no sane triangle is).
template <class S>
inline bool SetupEdge(Edge& e, const ClipVertex& a, const ClipVertex& b, const std::int32_t (&aVals)[kSlotCount],
               const Gradients& g) {
    e.gradients = &g;
    e.y = CeilDiv16(a.y);
    e.rowsLeft = CeilDiv16(b.y) - e.y;
    if (e.rowsLeft <= 0) {
        e.rowsLeft = 0;
        return true;
    }
    const std::int32_t dx = WrapSub(b.x, a.x), dy = WrapSub(b.y, a.y);
    const std::int32_t denominator = WrapMul(16, dy);
    if (denominator <= 0) return false;
    const std::int32_t rowOffset = WrapSub(WrapMul(16, e.y), a.y);
    std::int32_t n = WrapMul(a.x, dy);
    n = WrapAdd(n, WrapMul(dx, rowOffset));
    n = WrapAdd(n, WrapSub(denominator, 1));
    FloorDivMod(n, denominator, e.x, e.error);
    FloorDivMod(WrapMul(16, dx), denominator, e.xStep, e.errorStep);
    e.errorDenominator = denominator;
    const std::int32_t colOffset = WrapSub(WrapMul(16, e.x), a.x);
    for (int k = 0; k < S::kCount; ++k) {
        const int s = S::kSlots[k];
        std::int32_t v = aVals[s];
        v = WrapAdd(v, WrapMul(g.dx[s], colOffset) >> 4);
        v = WrapAdd(v, WrapMul(g.dy[s], rowOffset) >> 4);
        e.values[s] = v;
        e.steps[s] = WrapAdd(g.dy[s], WrapMul(e.xStep, g.dx[s]));
    }
    return true;
}

// One row down; the left edge carries its values along.
template <class S, bool WithValues>
inline void StepEdge(Edge& e) {
    ++e.y;
    --e.rowsLeft;
    e.x = WrapAdd(e.x, e.xStep);
    std::uint32_t error = static_cast<std::uint32_t>(e.error) + static_cast<std::uint32_t>(e.errorStep);
    const bool carry = error >= static_cast<std::uint32_t>(e.errorDenominator);
    if (carry) {
        e.x = WrapAdd(e.x, 1);
        error -= static_cast<std::uint32_t>(e.errorDenominator);
    }
    e.error = static_cast<std::int32_t>(error);
    if constexpr (WithValues) {
        for (int k = 0; k < S::kCount; ++k) {
            const int s = S::kSlots[k];
            e.values[s] = WrapAdd(e.values[s], e.steps[s]);
            if (carry) e.values[s] = WrapAdd(e.values[s], e.gradients->dx[s]);
        }
    }
}

// k rows down at once: exactly what k single steps give.
template <class S, bool WithValues>
inline void AdvanceEdge(Edge& e, std::int32_t k) {
    const std::int64_t total = static_cast<std::int64_t>(e.error) + static_cast<std::int64_t>(k) * e.errorStep;
    const std::int64_t carries = total / e.errorDenominator;
    e.error = static_cast<std::int32_t>(total % e.errorDenominator);
    e.y += k;
    e.rowsLeft -= k;
    e.x = WrapAdd(WrapAdd(e.x, WrapMul(k, e.xStep)), static_cast<std::int32_t>(carries));
    if constexpr (WithValues) {
        const std::int32_t c = static_cast<std::int32_t>(carries);
        for (int n = 0; n < S::kCount; ++n) {
            const int s = S::kSlots[n];
            e.values[s] = WrapAdd(e.values[s], WrapAdd(WrapMul(k, e.steps[s]), WrapMul(c, e.gradients->dx[s])));
        }
    }
}

}  // namespace swr
