// The records that carry values across a primitive: the projected vertex, the
// per-triangle gradients and the edge walker.  One slot layout serves the
// triangle rows, the perspective spans, the lines and the points:
//
//   slot 0      1/w (perspective path only)
//   slot 1      z, the 32-bit depth value (depth-tested variants)
//   slots 2..9  the varyings in vertex order: u, v, r, g, b, light
//
// All running values are 32-bit and wrap on overflow; the helpers below do the
// wrapping additions and products in unsigned arithmetic so that no input, how
// ever large, reaches signed overflow.
#pragma once

#include <cstdint>

#include "softrender/fixed_math.h"

namespace swr {

inline constexpr int kMaxVaryings = 8;
inline constexpr int kSlotCount = 10;
inline constexpr int kSlotW = 0;
inline constexpr int kSlotZ = 1;
inline constexpr int kSlotVarying = 2;

// Change of every slot per pixel to the right (dx) and per row down (dy).
struct Gradients {
    std::int32_t dx[kSlotCount];
    std::int32_t dy[kSlotCount];
};

// One edge of a triangle, walked downward row by row.  x is the first pixel
// column whose sample point lies at or right of the edge on row y; values hold
// the slots at pixel (x, y) and steps their change per row without the carry
// pixel (dy + xStep * dx).
struct Edge {
    std::int32_t x;
    std::int32_t xStep;
    std::int32_t errorStep;
    std::int32_t errorDenominator;
    std::int32_t error;
    std::int32_t y;
    std::int32_t rowsLeft;
    std::int32_t values[kSlotCount];
    std::int32_t steps[kSlotCount];
    const Gradients* gradients;
};
using TriangleEdge = Edge;

// The reciprocal of a triangle's doubled area with 32 fraction bits: the
// precise reciprocal, whose Newton steps carry the correction in 8.24.
inline std::int32_t AreaReciprocal(std::int32_t area) { return FixedReciprocalPrecise(area); }

}  // namespace swr
