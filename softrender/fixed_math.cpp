// Fixed-point routines of the software renderer: reciprocals, square roots,
// sine and cosine, floored division.  See fixed_math.h for the formats.
#include "softrender/fixed_math.h"

#include <bit>

#include "runtime/numeric_convert.h"

namespace swr {

Fixed gTwoPi = 411774;
Fixed gOneOverTwoPi = 10430;

void InitTrigConstants() {
    // Both truncated: 2 pi x 65536 and 65536 / (2 pi).
    gTwoPi = 411774;
    gOneOverTwoPi = 10430;
}

namespace {

// Set up with the render context, before main.
const bool g_trigReady = (InitTrigConstants(), true);

Fixed SineOfTurnFraction(Fixed angle, std::int32_t phase) {
    std::int64_t a = angle;
    while (a < 0) a += gTwoPi;
    // The angle in 1/65536 turns, then in 1/4096 turns; bits 10 and 11 give
    // the quarter.
    std::int32_t u = static_cast<std::int32_t>((a * gOneOverTwoPi) >> 16) + phase;
    std::int32_t v = u >> 4;
    int k = v & 0x3FF;
    if (v & 0x400) k = 1023 - k;
    Fixed r = kSineTable[k];
    return (v & 0x800) ? -r : r;
}

}  // namespace

Fixed FloatToFixed(float value) { return conv::ToInt(static_cast<double>(value * 65536.0f)); }

int CountLeadingZeros(std::uint32_t value) { return std::countl_zero(value); }

Fixed FixedInvSqrt(Fixed x) {
    // Negative values have no root; they answer like 0.
    if (x <= 0) return kFixedMax;
    if (x == kFixedOne) return kFixedOne;
    const std::uint32_t ux = static_cast<std::uint32_t>(x);
    const int z = CountLeadingZeros(ux);
    const std::int64_t s0 = static_cast<std::int64_t>(kInvSqrtSeed[detail::SeedIndex(ux, z)]) << 1;
    const int e = z - 16;
    std::int64_t s = e > 0 ? s0 << ((e >> 1) + (e & 1)) : s0 >> ((-e) >> 1);
    if (e & 1) s = (s * 46340) >> 16;  // 65536 / sqrt(2)
    for (int step = 0; step < 3; ++step) {
        std::int64_t p = (static_cast<std::int64_t>(x) * s) >> 16;
        std::int64_t q = (s * p) >> 16;
        s = ((s >> 1) * (0x30000 - q)) >> 16;
    }
    return static_cast<Fixed>(s);
}

Fixed FixedSqrt(Fixed x) {
    std::int64_t y = (static_cast<std::int64_t>(x) + 0x10000) >> 1;
    for (int step = 0; step < 6; ++step) {
        // x / y as x times 1/y; both scaled down together while y is large, so
        // the reciprocal keeps its precision and the product its range.
        std::int64_t xs = x, ys = y;
        while (ys >= (256LL << 16) || ys <= -(256LL << 16)) {
            xs >>= 8;
            ys >>= 8;
        }
        std::int64_t q = (xs * FixedReciprocal(static_cast<Fixed>(ys))) >> 16;
        y = (y + q) >> 1;
    }
    return static_cast<Fixed>(y);
}

Fixed FixedSin(Fixed angle) { return SineOfTurnFraction(angle, 0); }
Fixed FixedCos(Fixed angle) { return SineOfTurnFraction(angle, 0x4000); }

std::int32_t FloorDivMod(std::int32_t n, std::int32_t d, std::int32_t& quotient, std::int32_t& remainder) {
    if (d == 0) {
        quotient = 0;
        remainder = n;
        return 0;
    }
    std::int64_t q = static_cast<std::int64_t>(n) / d;
    std::int64_t r = static_cast<std::int64_t>(n) % d;
    if (r != 0 && ((r < 0) != (d < 0))) {
        q -= 1;
        r += d;
    }
    quotient = static_cast<std::int32_t>(q);
    remainder = static_cast<std::int32_t>(r);
    return quotient;
}

}  // namespace swr
