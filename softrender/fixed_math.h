// Fixed-point arithmetic of the software renderer.
//
// The renderer runs on processors without floating-point hardware, so every
// number inside the pipeline is an integer: 16.16 values (`Fixed`), 28.4 screen
// coordinates, 8.24 clip parameters and 32-bit depths.  Floats appear only at the
// public entry points and are converted once, by truncation.  Products are
// formed in 64 bits and shifted right arithmetically, so they round toward minus
// infinity; nothing rounds to nearest.  Reciprocals come from a small seed table
// and Newton steps, sine and cosine from one table read, so no division happens
// per vertex or per pixel.
#pragma once

#include <bit>
#include <cstdint>

namespace swr {

// 16.16: 1.0 is 0x10000.
using Fixed = std::int32_t;

inline constexpr Fixed kFixedOne = 0x10000;
// Returned for 1/0 and for reciprocals too large for 16.16.
inline constexpr Fixed kFixedMax = 0x7FFFFFFF;

// Angle constants in 16.16 radians, set before main by InitTrigConstants (they
// start out with the same values, so code that runs earlier sees them too).
extern Fixed gTwoPi;        // 411774
extern Fixed gOneOverTwoPi; // 10430
void InitTrigConstants();

// Seed and sine tables (read-only).
extern const std::uint16_t kReciprocalSeed[8];   // floor(32768 / (1 + i/8))
extern const std::uint16_t kInvSqrtSeed[8];      // floor(65536 / sqrt(2 + i/4))
extern const std::uint16_t kSineTable[1024];     // one quarter turn, 65534 at most

// A float times 65536.0 in single precision, truncated toward zero (saturating,
// NaN gives 0).
Fixed FloatToFixed(float value);
inline constexpr Fixed IntToFixed(std::int32_t value) {
    return static_cast<Fixed>(static_cast<std::uint32_t>(value) << 16);
}

// 32-bit wrapping arithmetic: the sums, differences and products that wrap on
// the fixed-point hardware are done in unsigned types.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// (a * b) >> 16 on the signed 64-bit product, keeping the low 32 bits.
inline constexpr Fixed FixedMul(Fixed a, Fixed b) {
    return static_cast<Fixed>((static_cast<std::int64_t>(a) * b) >> 16);
}

// Leading zero bits of a non-zero 32-bit value.
int CountLeadingZeros(std::uint32_t value);

namespace detail {

// The index of a seed entry: the three bits below the leading one bit of m
// (0 when m has fewer than three bits below it).
inline unsigned SeedIndex(std::uint32_t m, int leadingZeros) {
    return leadingZeros > 28 ? 0u : (m >> (28 - leadingZeros)) & 7u;
}

// The seed read from the table and refined by two Newton steps, each
// t = 2 - m s and s = s t, with t carried in fractionBits bits (16 or 24).
// Inline: the perspective spans take a reciprocal every 16 pixels.
inline Fixed ReciprocalByNewton(Fixed x, int fractionBits) {
    const bool negative = x < 0;
    const std::uint32_t m = negative ? 0u - static_cast<std::uint32_t>(x) : static_cast<std::uint32_t>(x);
    if (m < 4) return (negative && m != 0) ? -kFixedMax : kFixedMax;
    const int z = std::countl_zero(m);
    // The seed 2^(z+1) / (1 + i/8) in 16.16: the reciprocal to about three bits.
    const std::int64_t seed = static_cast<std::int64_t>(kReciprocalSeed[SeedIndex(m, z)]) << 2;
    std::int64_t s = z <= 16 ? seed >> (16 - z) : seed << (z - 16);
    const std::int64_t two = std::int64_t{2} << fractionBits;
    for (int step = 0; step < 2; ++step) {
        const std::int64_t t = two - ((static_cast<std::int64_t>(m) * s) >> (32 - fractionBits));
        s = (s * t) >> fractionBits;
    }
    const Fixed r = static_cast<Fixed>(s);
    return negative ? -r : r;
}

}  // namespace detail

// 1/x.  0 gives 0x7FFFFFFF; magnitudes below 4 (1/16384), whose reciprocal does
// not fit 16.16, saturate to 0x7FFFFFFF with the sign of x.
inline Fixed FixedReciprocal(Fixed x) { return detail::ReciprocalByNewton(x, 16); }
// 1/x with the Newton correction carried in 8.24; same scale and limits.
inline Fixed FixedReciprocalPrecise(Fixed x) { return detail::ReciprocalByNewton(x, 24); }
// 1/sqrt(x) for x > 0; 0 gives 0x7FFFFFFF, 1.0 gives exactly 1.0.
Fixed FixedInvSqrt(Fixed x);
// sqrt(x) by Heron steps on FixedReciprocal.
Fixed FixedSqrt(Fixed x);
// Sine and cosine of an angle in 16.16 radians, -65534..65534.
Fixed FixedSin(Fixed angle);
Fixed FixedCos(Fixed angle);

// Floored division: quotient = floor(n / d), remainder = n - d * quotient
// (0 <= remainder < d for d > 0).  Returns the quotient.  A zero divisor gives
// quotient 0 and remainder n.
std::int32_t FloorDivMod(std::int32_t n, std::int32_t d, std::int32_t& quotient, std::int32_t& remainder);

}  // namespace swr
