// Values of the fixed-point routines: the worked examples, the tables, and
// accuracy sweeps against double precision.
#include "softrender/fixed_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using namespace swr;

// Fixed is 16.16, so dividing by 65536 gives the real value; for example, 0x18000 becomes 1.5.
double ToDouble(Fixed v) { return static_cast<double>(v) / 65536.0; }

TEST(FixedMath, Conversions) {
    // 1.5 * 65536 = 98304 = 0x18000. Results under one unit truncate to 0 from either side,
    // out-of-range floats clamp to the int limits, and NaN gives 0.
    EXPECT_EQ(FloatToFixed(1.5f), 0x18000);
    EXPECT_EQ(FloatToFixed(-1.5f), -0x18000);
    EXPECT_EQ(FloatToFixed(0.4f / 65536.0f), 0);    // truncated toward zero
    EXPECT_EQ(FloatToFixed(-0.4f / 65536.0f), 0);
    EXPECT_EQ(FloatToFixed(1e10f), INT_MAX);          // saturated
    EXPECT_EQ(FloatToFixed(-1e10f), INT_MIN);
    EXPECT_EQ(FloatToFixed(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(IntToFixed(3), 0x30000);
    EXPECT_EQ(IntToFixed(-2), -0x20000);
}

TEST(FixedMath, MultiplicationRoundsTowardMinusInfinity) {
    EXPECT_EQ(FixedMul(0x18000, 0x20000), 0x30000);
    // The raw product 1 shifted right by 16 is 0, while -1 shifted arithmetically stays -1: the
    // rounding is a floor, not a truncation.
    EXPECT_EQ(FixedMul(1, 1), 0);
    EXPECT_EQ(FixedMul(-1, 1), -1);
    // 0x7FFF * 2 = 0xFFFE needs a seventeenth integer bit, so the result wraps to the low 32 bits.
    EXPECT_EQ(FixedMul(0x7FFF0000, 0x20000), static_cast<Fixed>(0xFFFE0000u));  // low 32 bits kept
}

TEST(FixedMath, LeadingZeros) {
    const struct {
        std::uint32_t value;
        int zeros;
    } cases[] = {{1, 31}, {0x8000, 16}, {0xFFFF, 16}, {0x10000, 15}, {0x12345678, 3}, {0x80000000u, 0}};
    for (const auto& c : cases) EXPECT_EQ(CountLeadingZeros(c.value), c.zeros) << c.value;
}

TEST(FixedMath, Tables) {
    for (int i = 0; i < 8; ++i) {
        // Seeds for i = 0..7: for example, 262144 / 8 = 32768 for i = 0. The square-root seed is
        // floored.
        EXPECT_EQ(kReciprocalSeed[i], 262144 / (8 + i)) << i;  // 32768 / (1 + i/8)
        EXPECT_EQ(kInvSqrtSeed[i], static_cast<int>(std::floor(65536.0 / std::sqrt(2.0 + i / 4.0)))) << i;
    }
    const std::uint16_t first[] = {0, 100, 201, 301, 402, 503, 603, 704};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(kSineTable[k], first[k]);
    const std::uint16_t last[] = {65533, 65534, 65534, 65534, 65534};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(kSineTable[1019 + k], last[k]);
    // Every entry lies within one unit of 65535 sin(k pi / 2046) and never above it, and the
    // entries never decrease. The literal rows pin the first eight and the last five entries.
    for (int k = 0; k < 1023; ++k) {
        double exact = 65535.0 * std::sin(k * M_PI / 2046.0);
        EXPECT_NEAR(kSineTable[k], exact, 1.0) << k;
        EXPECT_LE(kSineTable[k], exact) << k;
        if (k > 0) {
            EXPECT_GE(kSineTable[k], kSineTable[k - 1]) << k;
        }
    }
    // About 2 pi * 65536 (411774.9) and 65536 / (2 pi) (10430.4), both truncated.
    EXPECT_EQ(gTwoPi, 411774);
    EXPECT_EQ(gOneOverTwoPi, 10430);
}

TEST(FixedMath, ReciprocalExamples) {
    const struct {
        Fixed x, reciprocal;
    } cases[] = {
        {0x10000, 0x10000}, {0x20000, 0x8000}, {-0x10000, -0x10000}, {0, 0x7FFFFFFF}, {0x30000, 21845},
        {4, 0x40000000},                                   // 1/16384 still fits
        {3, 0x7FFFFFFF}, {1, 0x7FFFFFFF}, {-2, -0x7FFFFFFF},  // too large for 16.16: saturated
        {INT_MIN, -2},                                     // -32768 -> -1/32768
    };
    // 0x30000 (3.0) gives floor(65536 / 3) = 21845. Zero, and inputs whose reciprocal passes
    // 32768.0, give 0x7FFFFFFF with the input's sign. INT_MIN, which is -32768.0, gives -1/32768 =
    // -2.
    for (const auto& c : cases) EXPECT_EQ(FixedReciprocal(c.x), c.reciprocal) << c.x;
}

TEST(FixedMath, ReciprocalsAreCloseToTheTrueValue) {
    // x grows by about a seventh per step, so the sweep spans 64 up to 2^30 in a few hundred
    // steps. Both variants must stay within 0.1% plus one unit and be exactly odd-symmetric.
    for (Fixed x = 64; x < 0x40000000; x += x / 7 + 13) {
        double exact = 65536.0 * 65536.0 / x;
        EXPECT_NEAR(ToDouble(FixedReciprocal(x)) * 65536.0, exact, exact * 1e-3 + 1.0) << x;
        EXPECT_NEAR(ToDouble(FixedReciprocalPrecise(x)) * 65536.0, exact, exact * 1e-3 + 1.0) << x;
        EXPECT_EQ(FixedReciprocal(-x), -FixedReciprocal(x)) << x;
        EXPECT_EQ(FixedReciprocalPrecise(-x), -FixedReciprocalPrecise(x)) << x;
    }
    EXPECT_EQ(FixedReciprocalPrecise(0), 0x7FFFFFFF);
    EXPECT_EQ(FixedReciprocalPrecise(-3), -0x7FFFFFFF);
}

TEST(FixedMath, InverseSquareRoot) {
    // 4.0 gives one unit under 0.5 (32767, not 32768), and 2.0 gives about 65536 / sqrt 2. Zero
    // and negative inputs saturate to the maximum.
    EXPECT_EQ(FixedInvSqrt(0x40000), 32767);
    EXPECT_EQ(FixedInvSqrt(0x20000), 46341);
    EXPECT_EQ(FixedInvSqrt(0x10000), 0x10000);
    EXPECT_EQ(FixedInvSqrt(0), 0x7FFFFFFF);
    EXPECT_EQ(FixedInvSqrt(-5), 0x7FFFFFFF);
    for (std::int64_t x = 256; x <= INT_MAX; x += x / 5 + 7) {
        double exact = 65536.0 / std::sqrt(x / 65536.0);
        EXPECT_NEAR(FixedInvSqrt(static_cast<Fixed>(x)), exact, exact * 2e-3 + 2.0) << x;
    }
}

TEST(FixedMath, SquareRoot) {
    // Six Heron steps from (x + 1) / 2 settle for moderate values only.
    const double values[] = {0.25, 1.0, 2.0, 4.0, 10.0, 100.0, 200.0};
    for (double v : values) {
        Fixed r = FixedSqrt(static_cast<Fixed>(v * 65536.0));
        EXPECT_NEAR(ToDouble(r), std::sqrt(v), std::sqrt(v) * 2e-3) << v;
    }
    // Large values keep the product in range: the steps still head for the root.
    Fixed big = FixedSqrt(INT_MAX);
    EXPECT_GT(big, 0);
    EXPECT_LT(ToDouble(big), 32768.0);
}

TEST(FixedMath, SineAndCosine) {
    EXPECT_EQ(FixedSin(0), 0);
    // The peak is 65534, not 65536, for both sine and cosine. Shifting an angle by gTwoPi gives
    // the same value.
    EXPECT_EQ(FixedSin(102944), 65534);  // a quarter turn
    EXPECT_EQ(FixedCos(0), 65534);
    EXPECT_EQ(FixedSin(-102944), -65534);
    for (Fixed a = -400000; a < 0; a += 4099) EXPECT_EQ(FixedSin(a), FixedSin(a + gTwoPi)) << a;
    // One table step is 1/4096 turn, about 100 units where the slope is steepest.
    for (Fixed a = -500000; a < 500000; a += 997) {
        double radians = ToDouble(a);
        EXPECT_NEAR(FixedSin(a), 65536.0 * std::sin(radians), 150.0) << a;
        EXPECT_NEAR(FixedCos(a), 65536.0 * std::cos(radians), 150.0) << a;
    }
    for (Fixed a : {INT_MIN, INT_MIN + 1, -1, INT_MAX}) {
        // Extreme angles still give values within plus or minus 65534.
        EXPECT_LE(std::abs(FixedSin(a)), 65534) << a;
        EXPECT_LE(std::abs(FixedCos(a)), 65534) << a;
    }
}

TEST(FixedMath, FloorDivMod) {
    const struct {
        std::int32_t n, d, q, r;
    } cases[] = {
        {-7, 2, -4, 1}, {7, 2, 3, 1}, {-8, 2, -4, 0}, {0, 5, 0, 0}, {-1, 16, -1, 15},
        {INT_MAX, 1, INT_MAX, 0}, {INT_MIN, 3, -715827883, 1}, {INT_MIN, 0x40000000, -2, 0},
        {5, 0, 0, 5}, {-9, 0, 0, -9},  // no divisor: quotient 0, remainder n
    };
    // The quotient is floored and the remainder is non-negative for a positive divisor: -7 / 2
    // gives -4 rem 1. For INT_MIN / 3, -715827882.67 floors to -715827883, leaving 1. Presetting q
    // and r to 99 shows that the zero-divisor path also writes both.
    for (const auto& c : cases) {
        std::int32_t q = 99, r = 99;
        EXPECT_EQ(FloorDivMod(c.n, c.d, q, r), c.q) << c.n << "/" << c.d;
        EXPECT_EQ(q, c.q) << c.n << "/" << c.d;
        EXPECT_EQ(r, c.r) << c.n << "/" << c.d;
    }
}

}  // namespace
