// Values many tests use: numbers that are not finite, and 16-bit (5-6-5)
// colours.  Test sources of one program are compiled together in batches, so
// what several of them need is defined here once.
#pragma once

#include <cstdint>
#include <limits>

namespace testsupport {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

inline constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;
// The default sprite key (magenta) as a 5-6-5 pixel.
inline constexpr std::uint16_t kKey = 0xF810;

}  // namespace testsupport
