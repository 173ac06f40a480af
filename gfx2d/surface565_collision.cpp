// Surface565: pixel-exact collision.  Two boxes are tested first; where they
// overlap, points are visited in four interleaved passes (even and odd column
// and row offsets), so a coarse sample of the whole overlap comes before the
// rest and a hit is usually found early.  Surfaces without pixels never
// collide, and source rectangles are clipped to their pictures first.
#include <algorithm>

#include "gfx2d/surface565.h"

namespace {

// A source rectangle of a surface and where it is drawn, in 64 bits.
struct Placed {
    const Surface565* surface;
    std::int64_t x, y, w, h;       // the drawn box
    std::int64_t originX, originY;  // where the picture's pixel (0, 0) lands
};

// Cuts the source rectangle (sx, sy, w, h) drawn at (x, y) to the picture.
Placed Place(const Surface565& s, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::int64_t w,
             std::int64_t h) {
    Placed p{&s, x, y, w, h, x - sx, y - sy};
    if (sx < 0) {
        p.x -= sx;
        p.w += sx;
        sx = 0;
    }
    if (sy < 0) {
        p.y -= sy;
        p.h += sy;
        sy = 0;
    }
    p.w = std::min(p.w, s.width - sx);
    p.h = std::min(p.h, s.height - sy);
    return p;
}

bool Opaque(const Placed& p, std::int64_t x, std::int64_t y) {
    const Surface565& s = *p.surface;
    return s.pixels[(y - p.originY) * s.width + (x - p.originX)] != s.key;
}

int Collide(const Placed& a, const Placed& b) {
    if (!a.surface->HasPixels() || !b.surface->HasPixels()) return 0;
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return 0;
    const std::int64_t left = std::max(a.x, b.x), right = std::min(a.x + a.w, b.x + b.w);
    if (left > right) return 0;
    const std::int64_t top = std::max(a.y, b.y), bottom = std::min(a.y + a.h, b.y + b.h);
    if (top > bottom) return 0;
    const bool aKeyed = a.surface->keyUsed != 0, bKeyed = b.surface->keyUsed != 0;
    if (!aKeyed && !bKeyed) return 1;  // two solid boxes that meet
    for (int pass = 0; pass < 4; ++pass) {
        const std::int64_t startX = left + (pass >> 1), startY = top + (pass & 1);
        for (std::int64_t x = startX; x < right; x += 2)
            for (std::int64_t y = startY; y < bottom; y += 2)
                // A keyed first picture compares both pixels with their keys (an
                // unkeyed picture's key is 0xFFFF); otherwise only b's matter.
                if (aKeyed ? Opaque(a, x, y) && Opaque(b, x, y) : Opaque(b, x, y)) return 1;
    }
    return 0;
}

}  // namespace

int Surface565::TestCollision(int ax, int ay, const Surface565& b, int bx, int by) const {
    return Collide(Place(*this, ax, ay, 0, 0, width, height), Place(b, bx, by, 0, 0, b.width, b.height));
}

int Surface565::TestCollisionRect(int ax, int ay, int asx, int asy, int aw, int ah, const Surface565& b, int bx,
                                  int by, int bsx, int bsy, int bw, int bh) const {
    return Collide(Place(*this, ax, ay, asx, asy, aw, ah), Place(b, bx, by, bsx, bsy, bw, bh));
}
