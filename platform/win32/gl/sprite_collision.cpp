// OpenGLRevovavi on the desktop: pixel-exact collision of sprites and of
// animation frames.
//
// The pictures live only as textures, so each sprite keeps a mask: its
// texture's alpha read back once, one byte per texel, bottom row first (picture
// row y is mask row height - 1 - y).  A pixel is solid when its alpha is not
// 0.  Two boxes that only touch never collide, as the masks are always read.
//
// Every mask read is checked against the picture, so frames outside it
// (negative ones included) count as not solid; a frame size that leaves no
// frame in a row never collides.  The scan is limited to where both pictures
// lie, which changes no answer and keeps wild frame sizes cheap.
#include <GL/gl.h>

#include <algorithm>

#include "gfx2d/sprite_frames.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/texture_upload.h"

void OpenGLRevovavi::FetchSpriteAlpha(int sprite) {
    const SpriteInfo* r = Info(sprite);
    if (!r || masks[sprite] || r->texture == 0 || r->texWidth <= 0 || r->texHeight <= 0) return;
    glBindTexture(GL_TEXTURE_2D, r->texture);
    auto* mask = new std::uint8_t[static_cast<std::size_t>(r->texWidth) * r->texHeight]();
    masks[sprite] = mask;
    SetTightPackRows();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, mask);
}

namespace {

// Whether picture pixel (x, y) of the sprite is solid.
bool Solid(const SpriteInfo& r, const std::uint8_t* mask, std::int64_t x, std::int64_t y) {
    if (!mask || x < 0 || y < 0 || x >= r.width || y >= r.height) return false;
    const std::int64_t row = r.height - 1 - y;
    if (x >= r.texWidth || row >= r.texHeight) return false;
    return mask[row * r.texWidth + x] != 0;
}

}  // namespace

bool OpenGLRevovavi::TestPixelOverlap(int a, std::int64_t oxa, std::int64_t oya, int b, std::int64_t oxb,
                                      std::int64_t oyb, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                      std::int64_t y1) {
    const SpriteInfo* ra = Info(a);
    const SpriteInfo* rb = Info(b);
    if (!ra || !rb) return false;
    FetchSpriteAlpha(a);
    FetchSpriteAlpha(b);
    const std::uint8_t* ma = masks[a];
    const std::uint8_t* mb = masks[b];
    if (!ma || !mb) return false;
    x0 = std::max({x0, oxa, oxb});
    y0 = std::max({y0, oya, oyb});
    x1 = std::min({x1, oxa + ra->width, oxb + rb->width});
    y1 = std::min({y1, oya + ra->height, oyb + rb->height});
    // Every second pixel of every second row first, then the rest.
    for (int pass = 0; pass < 4; ++pass)
        for (std::int64_t y = y0 + (pass >> 1); y < y1; y += 2)
            for (std::int64_t x = x0 + (pass & 1); x < x1; x += 2)
                if (Solid(*ra, ma, x - oxa, y - oya) && Solid(*rb, mb, x - oxb, y - oyb)) return true;
    return false;
}

std::int8_t OpenGLRevovavi::TestSpriteCollision(int a, int b, int ax, int ay, int bx, int by) {
    const SpriteInfo* ra = Info(a);
    const SpriteInfo* rb = Info(b);
    if (!ra || !rb) return 0;
    const std::int64_t x0 = std::max(ax, bx), x1 = std::min(std::int64_t{ax} + ra->width, std::int64_t{bx} + rb->width);
    if (x0 > x1) return 0;
    const std::int64_t y0 = std::max(ay, by),
                       y1 = std::min(std::int64_t{ay} + ra->height, std::int64_t{by} + rb->height);
    if (y0 > y1) return 0;
    return TestPixelOverlap(a, ax, ay, b, bx, by, x0, y0, x1, y1) ? 1 : 0;
}

std::int8_t OpenGLRevovavi::TestAnimCollision(int a, int frameA, int ax, int ay, int b, int frameB, int bx, int by) {
    const int sprite[2] = {a, b}, frame[2] = {frameA, frameB};
    std::int64_t fx[2], fy[2], w[2], h[2];
    for (int i = 0; i < 2; ++i) {
        const SpriteInfo* r = Info(sprite[i]);
        if (!r) return 0;
        if (r->frameWidth != 0) {
            std::int64_t column = 0, row = 0;
            if (!AnimFrameCell(*r, frame[i], column, row)) return 0;
            fx[i] = column * r->frameWidth;
            fy[i] = row * r->frameHeight;
            w[i] = r->frameWidth;
            h[i] = r->frameHeight;
        } else {
            fx[i] = fy[i] = 0;
            w[i] = r->width;
            h[i] = r->height;
        }
    }
    const std::int64_t x0 = std::max(ax, bx), x1 = std::min(ax + w[0], bx + w[1]);
    if (x0 > x1) return 0;
    const std::int64_t y0 = std::max(ay, by), y1 = std::min(ay + h[0], by + h[1]);
    if (y0 > y1) return 0;
    return TestPixelOverlap(a, ax - fx[0], ay - fy[0], b, bx - fx[1], by - fy[1], x0, y0, x1, y1) ? 1 : 0;
}
