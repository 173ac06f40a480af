// OpenGLRevovavi on the desktop: texture binding and the drawing of sprites,
// animation frames, background slots and polygons.
//
// Every sprite is a texture whose picture sits in its lower left corner, its
// bottom row first, so texture coordinates come from width / texWidth and
// height / texHeight.  A sprite is one four-corner polygon in the viewport's
// pixel space (y down); it is modulated by the current colour (white with the
// blend alpha) and texels of alpha 0 are dropped by the alpha test.  Polygons
// and texts go through client arrays in one draw call.
//
// Sprite numbers outside the table draw nothing.  A frame size that leaves no
// frame in a row of the picture draws nothing; with both sizes negative a
// stretched sprite is drawn turned by half a turn.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "gfx2d/polygon_batch.h"
#include "gfx2d/sprite_frames.h"
#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/opengl_revovavi.h"

// Polygon batch shared by the whole context. BindSpriteTexture and BlitBackground set
// textureSprite, and DrawVertexArray, AddPolygonVertex and FlushPolygon read it to decide whether
// texture coordinates are sent; a negative value means untextured. BeginPolygon empties vertices,
// AddPolygonVertex fills it and FlushPolygon draws it.
PolygonBatch gPolygonBatch;

namespace {

GLint FilterOf(std::uint8_t smooth) { return smooth ? GL_LINEAR : GL_NEAREST; }

// The texture rectangle of an animation frame; false when nothing is drawn.
struct FrameCoords {
    // fw and fh are the frame size in pixels; s0 to s1 and t0 to t1 are its texture coordinate
    // range.
    float fw, fh, s0, s1, t0, t1;
};

// Refuses a zero frame width or height and any frame AnimFrameCell rejects. Because the picture is
// stored bottom row first, frame row 0 lies at the top of the used part of the texture. For
// example, with texture 128 by 64, picture height 64 and frames 32 by 16, frame column 1, row 1
// gives s 0.25 to 0.5 and t (64 - 32) / 64 = 0.5 to 0.75.
bool FrameCoordsOf(const SpriteInfo& r, int frame, FrameCoords& f) {
    if (r.frameWidth == 0 || r.frameHeight == 0) return false;
    std::int64_t column = 0, row = 0;
    if (!AnimFrameCell(r, frame, column, row)) return false;
    f.fw = r.frameWidth;
    f.fh = r.frameHeight;
    const float ds = f.fw / r.texWidth, dt = f.fh / r.texHeight;
    f.s0 = static_cast<float>(column) * ds;
    f.s1 = f.s0 + ds;
    f.t0 = static_cast<float>(static_cast<double>(r.height) - static_cast<double>(r.frameHeight) * (row + 1)) /
           r.texHeight;
    f.t1 = f.t0 + dt;
    return true;
}

}  // namespace

// Records a as the batch's texture sprite. mipmapped picks the sprite's mipmapped texture. A table
// given maps sprite numbers straight to texture names, and a number outside it gives name 0.
void OpenGLRevovavi::BindSpriteTexture(int a, int b, int mipmapped, const GrowArray<std::int32_t>* table) {
    gPolygonBatch.textureSprite = a;
    boundSprite = a;
    boundSecond = b;
    boundMipmapped = mipmapped != 0 ? 1 : 0;
    auto name = [&](int s) -> GLuint {
        if (table) return s >= 0 && s < table->count ? static_cast<GLuint>(table->items[s]) : 0;
        const SpriteInfo* r = Info(s);
        return r ? (mipmapped ? r->mipTexture : r->texture) : 0;
    };
    // With only one texture unit, b is ignored. A negative a turns texturing off and colour
    // material on.
    if (!gGl.glActiveTextureARB) {
        if (a < 0) {
            glDisable(GL_TEXTURE_2D);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            glBindTexture(GL_TEXTURE_2D, name(a));
            glEnable(GL_TEXTURE_2D);
        }
        return;
    }
    // Unit 1 gets a's texture only when both a and b are non-negative, and is turned off
    // otherwise.
    gGl.glActiveTextureARB(GL_TEXTURE1_ARB);
    if (a >= 0 && b >= 0) {
        glBindTexture(GL_TEXTURE_2D, name(a));
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    // Unit 0 is selected last, so later binds and texture parameter calls, such as
    // ApplyTextureFilter, act on it. It holds b when b is given, else a.
    gGl.glActiveTextureARB(GL_TEXTURE0_ARB);
    if (a < 0) {
        glDisable(GL_TEXTURE_2D);
    } else {
        glBindTexture(GL_TEXTURE_2D, name(b >= 0 ? b : a));
        glEnable(GL_TEXTURE_2D);
    }
}

// Acts on the texture currently bound to the active unit, so it must follow the bind. The setting
// stays with that texture object.
void OpenGLRevovavi::ApplyTextureFilter() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterOf(smoothFiltering));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterOf(smoothFiltering));
}

// Each corner is x, y, s, t, drawn in array order as one quad, so the order of the corners sets
// the winding.
void OpenGLRevovavi::DrawTexturedRect(const float (&c)[4][4]) {
    glBegin(GL_QUADS);
    for (const auto& corner : c) {
        glTexCoord2f(corner[2], corner[3]);
        glVertex2f(corner[0], corner[1]);
    }
    glEnd();
}

// Sends texture coordinates only when the batch's texture sprite is non-negative. An empty array
// returns before touching client state, and the result is always 0.
int OpenGLRevovavi::DrawVertexArray(int mode) {
    if (vertices.count == 0) return 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(TexVertex), &vertices.items[0].x);
    const bool textured = gPolygonBatch.textureSprite >= 0;
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexVertex), &vertices.items[0].u);
    }
    glDrawArrays(static_cast<GLenum>(mode), 0, vertices.count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return 0;
}

// The position is rounded up to whole pixels. The top screen edge takes tmax because the picture
// is bottom row first. For example, a 48-wide picture in a 64-wide texture gives smax 0.75.
void OpenGLRevovavi::BlitSprite(int sprite, float x, float y) {
    const SpriteInfo* r = Info(sprite);
    if (!r) return;
    BindSpriteTexture(sprite, -1, 0);
    ApplyTextureFilter();
    const float X = std::ceil(x), Y = std::ceil(y), w = r->width, h = r->height;
    const float smax = w / r->texWidth, tmax = h / r->texHeight;
    DrawTexturedRect({{X + w, Y, smax, tmax}, {X, Y, 0, tmax}, {X, Y + h, 0, 0}, {X + w, Y + h, smax, 0}});
}

// Position and size are rounded up. A negative width or height flips the rectangle across its
// origin.
void OpenGLRevovavi::BlitSpriteScaled(int sprite, float x, float y, float w, float h) {
    const SpriteInfo* r = Info(sprite);
    if (!r) return;
    BindSpriteTexture(sprite, -1, 0);
    ApplyTextureFilter();
    const float X = std::ceil(x), Y = std::ceil(y), W = std::ceil(w), H = std::ceil(h);
    const float smax = static_cast<float>(r->width) / r->texWidth, tmax = static_cast<float>(r->height) / r->texHeight;
    // A mirrored rectangle winds the other way; mirrored both ways it is the
    // sprite turned half a turn, which winds as drawn.
    const bool mirrored = (W < 0.0f) != (H < 0.0f);
    if (mirrored) glFrontFace(GL_CW);
    DrawTexturedRect({{X, Y + H, 0, 0}, {X + W, Y + H, smax, 0}, {X + W, Y, smax, tmax}, {X, Y, 0, tmax}});
    // Afterwards the front face is set to GL_CCW whatever it was before the call.
    if (mirrored) glFrontFace(GL_CCW);
}

// Texture coordinates are inset by half a texel on each side, so linear filtering does not pull in
// texels beyond the picture. The quad is centred at x plus half the width, rounded down (33 gives
// 16).
void OpenGLRevovavi::BlitSpriteRotZoom(int sprite, float x, float y, float angle, float zoom) {
    const SpriteInfo* r = Info(sprite);
    if (!r) return;
    BindSpriteTexture(sprite, -1, 0);
    ApplyTextureFilter();
    const int w = r->width, h = r->height;
    const float s0 = 0.5f / r->texWidth, s1 = (w - 0.5f) / r->texWidth;
    const float t0 = 0.5f / r->texHeight, t1 = (h - 0.5f) / r->texHeight;
    const float hw = w * zoom * 0.5f, hh = h * zoom * 0.5f;
    // The push and pop keep the translation and rotation from outlasting this one quad.
    glPushMatrix();
    glTranslatef(x + static_cast<float>(w >> 1), y + static_cast<float>(h >> 1), 0.0f);
    // Rotating about -z in this y-down pixel space turns a positive angle counter-clockwise on
    // screen, the same way as BlitAnimFrameRotZoom.
    glRotatef(angle, 0.0f, 0.0f, -1.0f);
    DrawTexturedRect({{-hw, hh, s0, t0}, {hw, hh, s1, t0}, {hw, -hh, s1, t1}, {-hw, -hh, s0, t1}});
    glPopMatrix();
}

// Both sizes are stored as 16-bit values, so sizes outside -32768 to 32767 do not keep their
// value.
void OpenGLRevovavi::SetAnimFrameSize(int sprite, int frameWidth, int frameHeight) {
    if (SpriteInfo* r = Info(sprite)) {
        r->frameWidth = static_cast<std::int16_t>(frameWidth);
        r->frameHeight = static_cast<std::int16_t>(frameHeight);
    }
}

// The top edge takes t1, the frame's upper texture row, because the picture is bottom row first.
void OpenGLRevovavi::BlitAnimFrame(int sprite, int frame, float x, float y) {
    const SpriteInfo* r = Info(sprite);
    FrameCoords f;
    if (!r || !FrameCoordsOf(*r, frame, f)) return;
    BindSpriteTexture(sprite, -1, 0);
    ApplyTextureFilter();
    const float X = std::ceil(x), Y = std::ceil(y);
    DrawTexturedRect({{X + f.fw, Y, f.s1, f.t1}, {X, Y, f.s0, f.t1}, {X, Y + f.fh, f.s0, f.t0},
                      {X + f.fw, Y + f.fh, f.s1, f.t0}});
}

// The angle is taken in degrees; 0.0174533 is pi / 180. Each corner is rotated about the frame's
// centre on the CPU and rounded up to a whole pixel. The centre uses integer halves of the frame
// size.
void OpenGLRevovavi::BlitAnimFrameRotZoom(int sprite, int frame, float x, float y, float angle, float zoom) {
    const SpriteInfo* r = Info(sprite);
    FrameCoords f;
    if (!r || !FrameCoordsOf(*r, frame, f)) return;
    BindSpriteTexture(sprite, -1, 0);
    ApplyTextureFilter();
    const float hw = f.fw * zoom * 0.5f, hh = f.fh * zoom * 0.5f;
    const float cx = x + static_cast<float>(r->frameWidth / 2), cy = y + static_cast<float>(r->frameHeight / 2);
    const float rad = angle * 0.0174533f, sinr = std::sin(rad), cosr = std::cos(rad);
    auto corner = [&](float dx, float dy, float s, float t) -> std::array<float, 4> {
        return {std::ceil(cx + cosr * dx + sinr * dy), std::ceil(cy - sinr * dx + cosr * dy), s, t};
    };
    const auto a = corner(-hw, -hh, f.s0, f.t1), b = corner(-hw, hh, f.s0, f.t0), c = corner(hw, hh, f.s1, f.t0),
               d = corner(hw, -hh, f.s1, f.t1);
    DrawTexturedRect({{a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, {c[0], c[1], c[2], c[3]},
                      {d[0], d[1], d[2], d[3]}});
}

void OpenGLRevovavi::BlitAnimFrameScaled(int sprite, int frame, float x, float y, float w, float h) {
    const SpriteInfo* r = Info(sprite);
    FrameCoords f;
    if (!r || !FrameCoordsOf(*r, frame, f)) return;
    BindSpriteTexture(sprite, -1, 0);
    ApplyTextureFilter();
    const float X = std::ceil(x), Y = std::ceil(y), W = std::ceil(w), H = std::ceil(h);
    // The far edges reach a tenth of a pixel further.
    DrawTexturedRect({{X, Y, f.s0, f.t1}, {X, Y + H + 0.1f, f.s0, f.t0}, {X + W + 0.1f, Y + H + 0.1f, f.s1, f.t0},
                      {X + W + 0.1f, Y, f.s1, f.t1}});
}

// Slots out of range or with no columns draw nothing. At most 8 by 8 tiles are drawn. Tiles stack
// down each column by their own heights, and each column advances by the width of its first tile.
void OpenGLRevovavi::BlitBackground(int slot) {
    if (slot < 0 || slot >= kBackgroundCount) return;
    const BackgroundSlot& b = backgrounds[slot];
    if (b.columns == 0) return;
    // Alpha testing is off for the tiles, so texels of alpha 0 are drawn too; it is turned back on
    // at the end.
    glDisable(GL_ALPHA_TEST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unit 1 is turned off so that a second texture from an earlier bind cannot modulate the
    // tiles.
    if (gGl.glActiveTextureARB) {
        gGl.glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        gGl.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glEnable(GL_TEXTURE_2D);
    gPolygonBatch.textureSprite = 0;
    float x = 0.0f;
    for (int i = 0; i < b.columns && i < 8; ++i) {
        float y = 0.0f;
        for (int j = 0; j < b.rows && j < 8; ++j) {
            const float tw = static_cast<float>(b.tileWidths[i][j]), th = static_cast<float>(b.tileHeights[i][j]);
            // A tile with no texture width or height gets a coordinate range of 0 instead of a
            // division by zero.
            const float smax = b.texWidths[i][j] > 0 ? tw / b.texWidths[i][j] : 0.0f;
            const float tmax = b.texHeights[i][j] > 0 ? th / b.texHeights[i][j] : 0.0f;
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(b.tileTextures[i][j]));
            DrawTexturedRect({{x, y + th, 0, 0}, {x + tw, y + th, smax, 0}, {x + tw, y, smax, tmax}, {x, y, 0, tmax}});
            y += th;
        }
        x += static_cast<float>(b.tileWidths[i][0]);
    }
    glEnable(GL_ALPHA_TEST);
    // Texturing is turned off here: with one texture unit, colour material is turned on as well.
    BindSpriteTexture(-1, -1, 0);
    ApplyTextureFilter();
}

void OpenGLRevovavi::SetColourKey(std::uint32_t colour) {
    // One key serves both sprites and fonts.
    spriteKey = colour;
    fontKey = colour;
}

// A negative sprite starts an untextured polygon. The batch is emptied here, not by FlushPolygon.
void OpenGLRevovavi::BeginPolygon(int sprite) {
    BindSpriteTexture(sprite, -1, 0);
    gPolygonBatch.vertices.Reserve(8);
    gPolygonBatch.vertices.count = 0;
}

// A textured polygon passes the sprite's texture width, texture height and picture height,
// together with the colour key and blend alpha. An untextured one passes no texture.
void OpenGLRevovavi::AddPolygonVertex(int x, int y, float u, float v, std::uint32_t colour) {
    PolygonTexture texture{};
    const SpriteInfo* r = gPolygonBatch.textureSprite >= 0 ? Info(gPolygonBatch.textureSprite) : nullptr;
    if (r) texture = {static_cast<float>(r->texWidth), static_cast<float>(r->texHeight), static_cast<float>(r->height)};
    AppendPolygonVertex(x, y, u, v, colour, r ? &texture : nullptr, spriteKey, alpha);
}

// Draws the batch as one triangle fan, so vertices must be added in fan order around the first
// one, with colours blended smoothly between vertices. An empty batch only changes state.
// Afterwards the state sprites expect is restored: flat shading, texturing on and white with the
// blend alpha.
void OpenGLRevovavi::FlushPolygon() {
    GrowArray<PolygonVertex>& batch = gPolygonBatch.vertices;
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    if (batch.count > 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof(PolygonVertex), &batch.items[0].x);
        if (gPolygonBatch.textureSprite >= 0) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, sizeof(PolygonVertex), &batch.items[0].u);
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, sizeof(PolygonVertex), &batch.items[0].r);
        ApplyTextureFilter();
        glDrawArrays(GL_TRIANGLE_FAN, 0, batch.count);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    glShadeModel(GL_FLAT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glDisable(GL_DITHER);
    glDisable(GL_COLOR_MATERIAL);
}
