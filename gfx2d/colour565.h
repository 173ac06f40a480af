// Colour conversions of the software-drawing builds: 0xBBGGRR at the command
// boundary (red in the low byte), RGB565 in surfaces and frame buffers.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t ColourTo565(std::uint32_t bbggrr) {
    const std::uint32_t r = bbggrr & 0xFF, g = (bbggrr >> 8) & 0xFF, b = (bbggrr >> 16) & 0xFF;
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline constexpr std::uint16_t Rgb8To565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Back to 0xBBGGRR; the low bits of each channel are 0.
inline constexpr std::uint32_t Colour565ToBgr(std::uint16_t c) {
    const std::uint32_t r = (c >> 11) << 3, g = ((c >> 5) & 0x3F) << 2, b = (c & 0x1F) << 3;
    return r | (g << 8) | (b << 16);
}
