// What the tests of the desktop's OpenGL drawing share: textures and the back
// buffer read back as RGBA bytes, and pictures written as files.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx2d/image_files.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/platform_win32/desktop_test_support.h"

namespace gltest {

using gfxtest::WritePngFile;

// A texture level as R, G, B, A bytes, rows in texture order (bottom first).
struct TexelBlock {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* At(int column, int row) const {
        return &bytes[(static_cast<std::size_t>(row) * width + column) * 4];
    }
    std::uint32_t Rgba(int column, int row) const {
        const std::uint8_t* p = At(column, row);
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    }
};

inline TexelBlock ReadTexture(GLuint name, int level = 0) {
    TexelBlock t;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &t.height);
    t.bytes.assign(static_cast<std::size_t>(t.width) * t.height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!t.bytes.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, t.bytes.data());
    return t;
}

// The back buffer's pixel at window pixel (x, y from the top) as 0xRRGGBB.
inline std::uint32_t ScreenRgb(int x, int y) {
    std::uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, desktoptest::Context().screenHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// A picture in memory from rgba(x, y) = 0xRRGGBBAA.
inline void FillPicture(RgbaImage& picture, int w, int h, const std::function<std::uint32_t(int, int)>& rgba) {
    picture.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = rgba(x, y);
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(c >> 24);
            p[1] = static_cast<std::uint8_t>(c >> 16);
            p[2] = static_cast<std::uint8_t>(c >> 8);
            p[3] = static_cast<std::uint8_t>(c);
        }
}

}  // namespace gltest
