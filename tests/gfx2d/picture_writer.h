// Pictures for the 2D tests and test programs, written as 24-bit BMP files by
// the engine's own writer, or with alpha as PNG files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gfx2d/image_files.h"

namespace gfxtest {

// colour(x, y) is 0xBBGGRR.  True when the file was written.
inline bool WriteBmpFile(const std::string& path, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
        }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const int written = WriteBmp24(f, bgr.data(), w, h);
    return std::fclose(f) == 0 && written == 1;
}

// rgba(x, y) is 0xRRGGBBAA.  True when the file was written.
inline bool WritePngFile(const std::string& path, int w, int h, const std::function<std::uint32_t(int, int)>& rgba) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = rgba(x, y);
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(c >> 8);
            p[1] = static_cast<std::uint8_t>(c >> 16);
            p[2] = static_cast<std::uint8_t>(c >> 24);
            p[3] = static_cast<std::uint8_t>(c);
        }
    return SavePngFile(path.c_str(), bgra.data(), w, h) == 1;
}

}  // namespace gfxtest
