// Saving a frame as a PNG file (8-bit RGB).  The frames of a simulated RGB565
// screen have each channel widened with zero low bits, so 0xF800 becomes
// 248, 0, 0; frames read back from OpenGL are written as they are.
#pragma once

#include <cstdint>
#include <string>

namespace hostcommon {

// One RGB565 pixel as 8-bit channels, low bits 0.
inline void Rgb565ToRgb(std::uint16_t p, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    r = static_cast<std::uint8_t>((p >> 11) << 3);
    g = static_cast<std::uint8_t>(((p >> 5) & 0x3F) << 2);
    b = static_cast<std::uint8_t>((p & 0x1F) << 3);
}

// width x height RGB565 pixels, rows top to bottom, pitch pixels apart.  On
// failure reason says why, as the system or the PNG encoder put it (for
// example "No space left on device").
bool WriteRgb565Png(const char* path, const std::uint16_t* pixels, int width, int height, int pitch,
                    std::string& reason);
// width x height pixels of 8-bit R, G, B, rows top to bottom without padding;
// a failure's reason as above.
bool WriteRgbPng(const char* path, const std::uint8_t* rgb, int width, int height, std::string& reason);

}  // namespace hostcommon
