// The geometry of a font sprite: how many glyphs and glyph rows it holds, the
// glyph size in pixels and a cell's size in texture coordinates.  Derived from
// the sprite's picture and texture sizes on every use; shared by the screen
// text and the text placed in the 3D scene.
#pragma once

#include <cstdint>

struct SpriteInfo;

struct FontGeometry {
    int glyphs = 128;  // 128 for a wide picture, 256 for a tall one
    int rows = 8;
    int cw = 0, gh = 0;    // glyph width and height in pixels
    float du = 0, dv = 0;  // a cell in texture coordinates
    // The texture rectangle of the glyph of byte c (taken modulo the count).
    void Cell(unsigned char c, float& s0, float& s1, float& t0, float& t1) const;
};

FontGeometry FontGeometryOf(const SpriteInfo& font);

// The number of bytes of a text that are drawn (its length, cut so that four
// vertices a glyph fit a 32-bit count); 0 for a null text.
std::int32_t GlyphCountToDraw(const char* text);
