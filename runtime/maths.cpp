// Maths commands and the ISAAC generator.
#include "runtime/maths.h"

#include <algorithm>
#include <cmath>

#include "runtime/numeric_convert.h"

IsaacState gIsaac;

namespace {

constexpr double kRad = 0.017453292519943295;  // pi / 180
constexpr double kDeg = 57.29577951308232;     // 180 / pi

inline void Mix(std::uint32_t h[8]) {
    h[0] ^= h[1] << 11; h[3] += h[0]; h[1] += h[2];
    h[1] ^= h[2] >> 2;  h[4] += h[1]; h[2] += h[3];
    h[2] ^= h[3] << 8;  h[5] += h[2]; h[3] += h[4];
    h[3] ^= h[4] >> 16; h[6] += h[3]; h[4] += h[5];
    h[4] ^= h[5] << 10; h[7] += h[4]; h[5] += h[6];
    h[5] ^= h[6] >> 4;  h[0] += h[5]; h[6] += h[7];
    h[6] ^= h[7] << 8;  h[1] += h[6]; h[7] += h[0];
    h[7] ^= h[0] >> 9;  h[2] += h[7]; h[0] += h[1];
}

}  // namespace

std::uint32_t IsaacGenerate() {
    IsaacState& s = gIsaac;
    s.c = s.c + 1;
    s.b = s.b + s.c;
    for (int i = 0; i < 256; ++i) {
        std::uint32_t x = s.memory[i];
        switch (i & 3) {
            case 0: s.a ^= s.a << 13; break;
            case 1: s.a ^= s.a >> 6; break;
            case 2: s.a ^= s.a << 2; break;
            default: s.a ^= s.a >> 16; break;
        }
        s.a = s.a + s.memory[(i + 128) & 255];
        std::uint32_t y = s.memory[(x >> 2) & 255] + s.a + s.b;
        s.memory[i] = y;
        s.b = s.memory[(y >> 10) & 255] + x;
        s.results[i] = s.b;
    }
    return s.results[0];
}

std::uint32_t IsaacSeed(std::uint32_t seed) {
    IsaacState& s = gIsaac;
    s.a = s.b = s.c = 0;
    std::uint32_t h[8];
    std::fill(h, h + 8, 0x9E3779B9u);
    for (int i = 0; i < 256; i += 8) {
        h[0] += seed;
        Mix(h);
        std::copy(h, h + 8, s.memory + i);
    }
    for (int k = 0; k < 4; ++k) Mix(h);
    for (int i = 0; i < 256; i += 8) {
        for (int k = 0; k < 8; ++k) h[k] += s.results[i + k];
        Mix(h);
        std::copy(h, h + 8, s.memory + i);
    }
    for (int i = 0; i < 256; i += 8) {
        for (int k = 0; k < 8; ++k) h[k] += s.memory[i + k];
        Mix(h);
        std::copy(h, h + 8, s.memory + i);
    }
    IsaacGenerate();
    s.resultCount = 256;
    return s.results[0];
}

BasicNumber CmdRandom(BasicNumber n) {
    if (n <= 0) return 0;
    // NaN is not <= 0: it runs its round like any other call (so the sequence
    // of later calls is the same), and as unsigned it is 0, so it answers 0.
    std::uint32_t r = IsaacGenerate();
    // n as unsigned plus one, in 64 bits: 2^32 - 1 and above give the whole word.
    std::uint64_t m = static_cast<std::uint64_t>(conv::ToUInt(static_cast<double>(n))) + 1;
    return static_cast<BasicNumber>(static_cast<std::uint64_t>(r) % m);
}

BasicNumber CmdModulo(BasicNumber a, BasicNumber b) {
    std::int64_t d = conv::ToInt(static_cast<double>(b));
    if (d == 0) return 0;
    std::int64_t q = conv::ToInt(static_cast<double>(a));
    return static_cast<BasicNumber>(q % d);  // 64 bits: INT_MIN mod -1 is 0
}

BasicNumber CmdSin(BasicNumber x) { return static_cast<BasicNumber>(std::sin(static_cast<double>(x) * kRad)); }
BasicNumber CmdCos(BasicNumber x) { return static_cast<BasicNumber>(std::cos(static_cast<double>(x) * kRad)); }
BasicNumber CmdTan(BasicNumber x) { return static_cast<BasicNumber>(std::tan(static_cast<double>(x) * kRad)); }
BasicNumber CmdAtan(BasicNumber x) { return static_cast<BasicNumber>(std::atan(static_cast<double>(x)) * kDeg); }

BasicNumber CmdAsin(BasicNumber x) {
    if (x >= 1) return 90;
    if (x <= -1) return -90;
    return static_cast<BasicNumber>(std::asin(static_cast<double>(x)) * kDeg);
}

BasicNumber CmdAcos(BasicNumber x) {
    if (x >= 1) return 0;
    if (x <= -1) return 180;
    return static_cast<BasicNumber>(std::acos(static_cast<double>(x)) * kDeg);
}

BasicNumber CmdSqr(BasicNumber x) { return static_cast<BasicNumber>(std::sqrt(static_cast<double>(x))); }
BasicNumber CmdPow(BasicNumber x, BasicNumber y) {
    return static_cast<BasicNumber>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
BasicNumber CmdAbs(BasicNumber x) { return x < 0 ? -x : x; }

BasicNumber CmdBoxCollision(BasicNumber x1, BasicNumber y1, BasicNumber w1, BasicNumber h1,
                            BasicNumber x2, BasicNumber y2, BasicNumber w2, BasicNumber h2) {
    // std::min and std::max are not symmetric when one side is NaN, so a NaN end
    // (a NaN argument, or an infinite one whose span end is inf - inf) would
    // answer by the order of the rectangles: NaN anywhere never meets.
    auto meets = [](BasicNumber p1, BasicNumber s1, BasicNumber p2, BasicNumber s2) {
        const BasicNumber e1 = p1 + s1, e2 = p2 + s2;
        if (std::isnan(p1) || std::isnan(e1) || std::isnan(p2) || std::isnan(e2)) return false;
        BasicNumber lo1 = std::min(p1, e1), hi1 = std::max(p1, e1);
        BasicNumber lo2 = std::min(p2, e2), hi2 = std::max(p2, e2);
        return std::max(lo1, lo2) <= std::min(hi1, hi2);
    };
    return (meets(x1, w1, x2, w2) && meets(y1, h1, y2, h2)) ? 1 : 0;
}
