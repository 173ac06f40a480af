// BitmapFont: cutting a font picture into glyph surfaces and printing with them.
#include "gfx2d/bitmap_font.h"

#include <cstdint>

#include "gfx2d/image_files.h"

void BitmapFont::Release() {
    for (int i = 0; i < glyphCount; ++i) glyphs[i].Release();
    glyphWidth = glyphHeight = 0;
}

int BitmapFont::BuildFromImage(const RgbaImage& image, std::uint32_t key) {
    Release();
    const auto w = static_cast<std::int16_t>(image.width), h = static_cast<std::int16_t>(image.height);
    const int gw = w / 16;
    int gh;
    // Taller than wide means 16 rows of 256 glyphs, otherwise 8 rows of 128; for example, a 128 x
    // 64 picture gives 8 x 8 glyphs.
    if (w < h) {
        glyphCount = 256;
        gh = h / 16;
    } else {
        glyphCount = 128;
        gh = h / 8;
    }
    for (int i = 0; i < glyphCount; ++i) {
        const int column = i % 16, row = i / 16;
        // The inclusive pixel bounds of the glyph's cell, counted left to right and then top to
        // bottom.
        Surface565::ClipRect rect{column * gw, column * gw + gw - 1, row * gh, row * gh + gh - 1};
        glyphs[i].CreateFromImage(image, key, &rect);
    }
    glyphWidth = static_cast<std::int16_t>(gw);
    glyphHeight = static_cast<std::int16_t>(gh);
    return 1;
}

int BitmapFont::LoadFile(const char* fileName, std::uint32_t key) {
    Release();
    RgbaImage image;
    // Release already ran, so a failed load leaves glyphWidth 0, and Print then draws nothing.
    if (!LoadImageFile(image, fileName, key)) return 0;
    return BuildFromImage(image, key);
}

void BitmapFont::Print(const char* text, int x, int y) const {
    if (glyphWidth <= 0) return;
    // The pen position is kept in 64 bits, so printing stops before it would pass the int range.
    std::int64_t at = x;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && at <= INT32_MAX; ++c) {
        glyphs[*c % glyphCount].Blit(static_cast<int>(at), y, 0, 0, glyphWidth, glyphHeight);
        at += glyphWidth;
    }
}
