// OpenGLRevovavi on the desktop: text.  A font is one sprite (font n is
// sprite 65504 + n) cut into 16 glyph columns and 8 rows, or 16 rows when the
// picture is taller than wide; glyph g is cell (g & 15, g >> 4) from the top
// left.  A text becomes one array of four-corner polygons drawn in a single
// call, modulated by the current colour.  Bytes are taken unsigned, so bytes
// above 127 wrap into a 128-glyph font.
#include "platform/win32/gl/font_geometry.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "platform/win32/gl/opengl_revovavi.h"

FontGeometry FontGeometryOf(const SpriteInfo& r) {
    FontGeometry f;
    const bool wide = r.width >= r.height;
    f.glyphs = wide ? 128 : 256;
    f.rows = wide ? 8 : 16;
    f.cw = r.width >> 4;
    f.gh = wide ? r.height >> 3 : r.height >> 4;
    f.du = (static_cast<float>(r.width) / r.texWidth) * 0.0625f;
    f.dv = (static_cast<float>(r.height) / r.texHeight) * (wide ? 0.125f : 0.0625f);
    return f;
}

void FontGeometry::Cell(unsigned char c, float& s0, float& s1, float& t0, float& t1) const {
    const int g = c % glyphs;
    s0 = static_cast<float>(g & 15) * du;
    s1 = s0 + du;
    t0 = static_cast<float>(rows - 1 - (g >> 4)) * dv;
    t1 = t0 + dv;
}

std::int32_t GlyphCountToDraw(const char* text) {
    const std::size_t len = text ? std::strlen(text) : 0;
    // Four vertices a glyph must fit the vertex array's 32-bit count.
    constexpr std::size_t kMost = INT32_MAX / 4;
    return static_cast<std::int32_t>(len < kMost ? len : kMost);
}

void OpenGLRevovavi::PrintText(int slot, const char* text, float x, float y, float z) {
    const std::int32_t len = GlyphCountToDraw(text);
    if (len == 0 || slot < 0 || slot >= kFontCount) return;
    const int font = kFirstFontSprite + slot;
    BindSpriteTexture(font, -1, 0);
    const FontGeometry f = FontGeometryOf(sprites[font]);
    float X = std::ceil(x);
    const float Y = std::ceil(y);
    vertices.Reserve(4 * len);
    vertices.count = 4 * len;
    TexVertex* v = vertices.items;
    const float cw = static_cast<float>(f.cw), gh = static_cast<float>(f.gh);
    for (std::int32_t i = 0; i < len; ++i, v += 4) {
        float s0, s1, t0, t1;
        f.Cell(static_cast<unsigned char>(text[i]), s0, s1, t0, t1);
        v[0] = {X, Y + gh, z, s0, t0};
        v[1] = {X + cw, Y + gh, z, s1, t0};
        v[2] = {X + cw, Y, z, s1, t1};
        v[3] = {X, Y, z, s0, t1};
        X += cw;
    }
    DrawVertexArray(GL_QUADS);
}
