// BitmapFont: fixed-size glyph pictures cut from one image, 16 glyphs per row
// and 8 rows (16 when the picture is taller than wide).  The graphics context
// holds 32 of them; text is one surface blit per character, so it follows the
// drawing origin, the clip rectangle and the blend value like any picture.
#pragma once

#include <cstdint>

#include "gfx2d/rgba_image.h"
#include "gfx2d/surface565.h"

class BitmapFont {
public:
    // Cuts the picture into glyphs; pixels of alpha 0 become transparent
    // pixels of the key colour (0xBBGGRR).  Always 1.
    int BuildFromImage(const RgbaImage& image, std::uint32_t key = 0);
    // Decodes a BMP or PNG in which the key colour is transparent and cuts it
    // with that same key, so that only pixels of the key colour are cut out.
    // 1 loaded; 0 not, the font then empty.
    int LoadFile(const char* fileName, std::uint32_t key);
    // Draws the text with its first glyph at (x, y); byte c draws glyph
    // c mod glyph count.
    void Print(const char* text, int x, int y) const;
    // Releases the glyphs; the glyph count stays.
    void Release();

    std::int16_t glyphWidth = 0;
    std::int16_t glyphHeight = 0;
    Surface565 glyphs[256];
    std::int32_t glyphCount = 128;
};

// The built-in font: one 5 x 6 bitmap per character code 32..127, bit
// (row x 5 + column) with row 0 at the top.
extern const std::uint32_t kBuiltinGlyphs[96];
