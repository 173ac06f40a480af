// OpenGLRevovavi: pictures in sprites and background slots, their drawing
// (plain, stretched, rotated and zoomed, as animation frames) and collision.
// The pixel work belongs to Surface565; this unit decides which rectangles,
// sizes and keys are passed, and keeps the sprite records in step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gfx2d/image_files.h"
#include "gfx2d/opengl_revovavi.h"
#include "platform/screen_device.h"
#include "runtime/numeric_convert.h"

namespace {
int Trunc(double v) { return conv::ToInt(v); }
// x + w for corners, saturating instead of overflowing.
int SaturatingAdd(int a, int b) { return conv::ToInt(static_cast<double>(a) + b); }
}  // namespace

// The record and surface are emptied first, so a failed or empty load leaves the sprite with no
// picture and returns 0.
int OpenGLRevovavi::LoadSpriteImage(int sprite, const char* fileName, std::uint32_t key, bool) {
    if (!Info(sprite)) return 0;
    ResetSpriteRecord(sprite);
    sprites[sprite].Release();
    RgbaImage image;
    if (!LoadImageFile(image, fileName, key) || image.width == 0 || image.height == 0) return 0;
    sprites[sprite].CreateFromImage(image, key);
    SpriteInfo& r = spriteTable[sprite];
    // The texture size is set equal to the picture size; sizes up to kMaxImageSide fit the 16-bit
    // fields.
    r.width = r.textureWidth = static_cast<std::int16_t>(image.width);
    r.height = r.textureHeight = static_cast<std::int16_t>(image.height);
    return 1;
}

// Unlike sprites, a failed load returns before touching the slot, so its previous picture stays.
int OpenGLRevovavi::LoadBackgroundImage(int slot, const char* fileName) {
    if (!Background(slot)) return 0;
    RgbaImage image;
    if (!LoadImageFile(image, fileName, kNoColourKey)) return 0;
    backgrounds[slot].CreateFromImage(image, kNoColourKey);
    return 1;
}

void OpenGLRevovavi::ReleaseSprite(int sprite) {
    if (!Info(sprite)) return;
    ResetSpriteRecord(sprite);
    sprites[sprite].Release();
}

void OpenGLRevovavi::ReleaseBackground(int slot) {
    if (Surface565* b = Background(slot)) b->Release();
}

// The surface captures between the corners (x, y) and (x + w, y + h) using the current colour key,
// while the record takes w and h as passed, cut to 16 bits.
int OpenGLRevovavi::CaptureSprite(int sprite, int x, int y, int w, int h) {
    if (!Info(sprite)) return 0;
    sprites[sprite].CaptureScreen(x, y, SaturatingAdd(x, w), SaturatingAdd(y, h), spriteColourKey);
    SpriteInfo& r = spriteTable[sprite];
    r.width = r.textureWidth = static_cast<std::int16_t>(w);
    r.height = r.textureHeight = static_cast<std::int16_t>(h);
    return 1;
}

void OpenGLRevovavi::CaptureBackground(int slot) {
    if (Surface565* b = Background(slot)) b->CaptureScreen(0, 0, Screen().width, Screen().height, spriteColourKey);
}

void OpenGLRevovavi::BlitSprite(int sprite, float x, float y) {
    if (Surface565* s = Sprite(sprite)) s->Blit(Trunc(x), Trunc(y), 0, 0, s->width, s->height);
}

// BlitScaled orders the corners, so a negative size stretches back from x: x = 10, w = -5 gives
// corners 10 and 5.
void OpenGLRevovavi::BlitSpriteScaled(int sprite, float x, float y, float w, float h) {
    if (Surface565* s = Sprite(sprite)) s->BlitScaled(Trunc(x), Trunc(y), Trunc(x + w), Trunc(y + h));
}

// The rotated copy is a temporary; zoom 1 shifts it by half its growth, so rw = 46 for w = 32
// draws it 7 pixels left of x.
void OpenGLRevovavi::BlitSpriteRotZoom(int sprite, float x, float y, float angle, float zoom) {
    Surface565* s = Sprite(sprite);
    if (!s || !s->HasPixels()) return;
    Surface565 rotated;
    s->RotateInto(angle, rotated);
    const int w = s->width, h = s->height, rw = rotated.width, rh = rotated.height;
    if (zoom == 1.0f) {
        rotated.Blit(SaturatingAdd(Trunc(x), -((rw - w) / 2)), SaturatingAdd(Trunc(y), -((rh - h) / 2)), 0, 0, rw,
                     rh);
        return;
    }
    // A negative zoom acts like its size; the picture stays centred where the
    // unrotated sprite's centre lies when drawn at (x, y).
    const float zw = std::fabs(zoom * static_cast<float>(rw)), zh = std::fabs(zoom * static_cast<float>(rh));
    // Zoom 2 on a 32-wide sprite that rotation does not widen gives zw = 64 and x1 = x − 16,
    // keeping the centre fixed.
    const int x1 = Trunc((zw - static_cast<float>(w)) * -0.5f + x);
    const int y1 = Trunc((zh - static_cast<float>(h)) * -0.5f + y);
    rotated.BlitScaled(x1, y1, SaturatingAdd(x1, Trunc(zw)), SaturatingAdd(y1, Trunc(zh)));
}

// A frame width of 0 means no frames: frame blits draw nothing and animation collision uses the
// whole picture.
void OpenGLRevovavi::SetAnimFrameSize(int sprite, int frameWidth, int frameHeight) {
    if (SpriteInfo* r = Info(sprite)) {
        r->frameWidth = static_cast<std::int16_t>(frameWidth);
        r->frameHeight = static_cast<std::int16_t>(frameHeight);
    }
}

// The sprite number is not checked here; callers check Info first. Example: picture 64 wide,
// frames 16 × 16, frame 5: 4 per row, column 1, row 1, so sx = 16 and sy = 16.
bool OpenGLRevovavi::FrameRect(int sprite, int frame, int& sx, int& sy, int& fw, int& fh) {
    const SpriteInfo& r = spriteTable[sprite];
    fw = r.frameWidth;
    fh = r.frameHeight;
    std::int64_t column = 0, row = 0;
    if (!AnimFrameCell(r, frame, column, row)) return false;
    sx = static_cast<int>(column * fw);  // within the picture's width
    // Clamped to half the int range so the SaturatingAdd of fh by callers stays meaningful.
    sy = static_cast<int>(std::clamp<std::int64_t>(row * fh, INT32_MIN / 2, INT32_MAX / 2));
    return true;
}

void OpenGLRevovavi::BlitAnimFrame(int sprite, int frame, float x, float y) {
    if (!Info(sprite)) return;
    int sx, sy, fw, fh;
    // A zero frame height draws nothing; the source is the frame's rectangle in the picture.
    if (!FrameRect(sprite, frame, sx, sy, fw, fh) || fh == 0) return;
    sprites[sprite].Blit(Trunc(x), Trunc(y), sx, sy, SaturatingAdd(sx, fw), SaturatingAdd(sy, fh));
}

void OpenGLRevovavi::BlitBackground(int slot) {
    if (Surface565* b = Background(slot)) b->Blit(0, 0, 0, 0, b->width, b->height);
}

// A sprite number with no surface reports 0 × 0.
void OpenGLRevovavi::QuerySpriteSize(int sprite, int& width, int& height) {
    const Surface565* s = Sprite(sprite);
    width = s ? s->width : 0;
    height = s ? s->height : 0;
}

// One key serves sprites and fonts; in this unit it is read by captures, not by file loads, which
// take their own key.
void OpenGLRevovavi::SetColourKey(std::uint32_t colour) {
    spriteColourKey = colour;
    fontColourKey = colour;
}

std::int8_t OpenGLRevovavi::TestSpriteCollision(int a, int b, int xa, int ya, int xb, int yb) {
    if (!Sprite(a) || !Sprite(b)) return 0;
    return static_cast<std::int8_t>(sprites[a].TestCollision(xa, ya, sprites[b], xb, yb));
}

// Each side uses its frame rectangle (x, y, width, height) when it has a frame width, otherwise
// the whole picture; a frame that fits no row means no collision.
std::int8_t OpenGLRevovavi::TestAnimCollision(int a, int frameA, int xa, int ya, int b, int frameB, int xb, int yb) {
    if (!Info(a) || !Info(b)) return 0;
    int rect[2][4];
    const int sprite[2] = {a, b}, frame[2] = {frameA, frameB};
    for (int i = 0; i < 2; ++i) {
        const SpriteInfo& r = spriteTable[sprite[i]];
        int* q = rect[i];
        if (r.frameWidth != 0) {
            if (!FrameRect(sprite[i], frame[i], q[0], q[1], q[2], q[3])) return 0;
        } else {
            q[0] = 0;
            q[1] = 0;
            q[2] = r.width;
            q[3] = r.height;
        }
    }
    return static_cast<std::int8_t>(sprites[a].TestCollisionRect(xa, ya, rect[0][0], rect[0][1], rect[0][2],
                                                                 rect[0][3], sprites[b], xb, yb, rect[1][0],
                                                                 rect[1][1], rect[1][2], rect[1][3]));
}

// Draws nothing.
void OpenGLRevovavi::BlitSprite3D(int, float, float, float, float) {}
