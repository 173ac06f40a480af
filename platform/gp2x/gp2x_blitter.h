// The handheld's 2D blitter: rectangle copies from upper memory into the back
// buffer, optionally skipping one transparent colour.
#pragma once

#include <cstdint>

void BlitterCopy(std::uint32_t source, int sx, int sy, int pitch, int dx, int dy, int w, int h);
void BlitterCopyKeyed(std::uint32_t source, int sx, int sy, int pitch, int dx, int dy, int w, int h,
                      std::uint16_t key);
