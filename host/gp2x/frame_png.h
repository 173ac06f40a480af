// Saving a frame of the simulated screen as a PNG file (8-bit RGB; each RGB565
// channel is widened with zero low bits, so 0xF800 becomes 248, 0, 0).
#pragma once

#include <cstdint>

namespace gp2xhost {

// width x height RGB565 pixels, rows top to bottom, pitch pixels apart.
bool WriteRgb565Png(const char* path, const std::uint16_t* pixels, int width, int height, int pitch);

}  // namespace gp2xhost
