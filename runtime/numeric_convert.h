// Conversions of BASIC numbers to the integer and float types the commands work
// in.  Every float-to-integer conversion of the engine goes through these: they
// truncate toward zero, saturate at the limits of the target type and take NaN
// to 0, so no input can reach the undefined behaviour of a plain cast.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace conv {

// Truncate toward zero into int32, saturating; NaN gives 0.
// (The one test of the common case fails for NaN too; the game converts its
// numbers this way many times a frame.)
inline std::int32_t ToInt(double v) noexcept {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(v);
    if (std::isnan(v)) return 0;
    return v > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
}

// Truncate toward zero into uint32; values below 1 and NaN give 0, values of
// 2^32 and above give 0xFFFFFFFF.
inline std::uint32_t ToUInt(double v) noexcept {
    if (!(v >= 1.0)) return 0;  // also NaN
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

// Truncate toward zero into int64, saturating; NaN gives 0.
inline std::int64_t ToInt64(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// As ToUInt, except that a negative number keeps the low 32 bits of its
// two's complement after truncation toward zero: -1 gives 0xFFFFFFFF, -0.5
// gives 0, and anything at or below -2^63 gives 0.
inline std::uint32_t ToUIntKeepingNegativeBits(double v) noexcept {
    if (v < 0.0) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ToInt64(v)));
    return ToUInt(v);
}

// Truncate toward zero into int16, saturating; NaN gives 0.
inline std::int16_t ToInt16(double v) noexcept {
    std::int32_t i = ToInt(v);
    if (i > 32767) return 32767;
    if (i < -32768) return -32768;
    return static_cast<std::int16_t>(i);
}

// Round to the nearest 32-bit float (infinities and NaN pass through).
inline float ToFloat(double v) noexcept { return static_cast<float>(v); }

// 1 when the number is not 0.0, else 0 (NaN counts as not 0, as a compare does).
inline int ToBool(double v) noexcept { return v != 0.0 ? 1 : 0; }

}  // namespace conv
