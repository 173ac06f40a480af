// Surface565: the picture type of the software-drawing builds, an RGB565 pixel
// buffer with one transparent colour (the key).  Sprites, background slots,
// off-screen targets and font glyphs are surfaces.  A surface is built from a
// decoded picture or captured from the screen and drawn into the back buffer of
// the program's screen (platform/screen_device.h): by the screen's rectangle
// copy when no blend value is set (the blitter on the handheld), else pixel by
// pixel through the screen's pixel writer.  Both buffers come from the
// surface memory of the platform (platform/surface_memory.h).
//
// Positions given to the drawing operations are relative to the screen's
// drawing origin and clipped to its clip rectangle; source rectangles are
// clipped to the picture on every side, so no operation reads or writes outside
// its buffers whatever numbers it is given.
#pragma once

#include <cstdint>

#include "gfx2d/rgba_image.h"

class Surface565 {
public:
    // An inclusive rectangle of a picture: columns x1..x2, rows y1..y2.
    struct ClipRect {
        int x1, x2, y1, y2;
    };

    Surface565() = default;
    ~Surface565() { Release(); }
    Surface565(const Surface565&) = delete;
    Surface565& operator=(const Surface565&) = delete;

    // Returns both buffers; the key stays.
    void Release();

    // The picture (or the part of it in rect, whose far edges are lowered to the
    // picture) with the key 0xBBGGRR; pixels of alpha 0 become the key.  A
    // picture without them gets the key 0xFFFF.
    void CreateFromImage(const RgbaImage& image, std::uint32_t key, ClipRect* rect = nullptr);
    // Decodes a BMP or PNG file with the key and builds the surface from it.
    // 1 built, 0 not.
    int LoadFile(const char* fileName, std::uint32_t key, ClipRect* rect = nullptr);

    // The source rectangle (sx1, sy1) up to but not including (sx2, sy2), with
    // (sx1, sy1) drawn at (x, y).
    void Blit(int x, int y, int sx1, int sy1, int sx2, int sy2) const;
    // The whole picture stretched onto the rectangle between the two corners.
    void BlitScaled(int x1, int y1, int x2, int y2) const;
    // The picture at the top left of the back buffer, without origin or clip.
    void CopyToScreen() const;
    // The surface becomes a copy of the back-buffer rectangle (x1, y1)..(x2, y2).
    void CaptureScreen(int x1, int y1, int x2, int y2, std::uint32_t key);
    // target becomes this picture turned by the angle (degrees) in a square.
    void RotateInto(float angle, Surface565& target) const;

    // Pixel-exact overlap of this surface at (ax, ay) and b at (bx, by).
    int TestCollision(int ax, int ay, const Surface565& b, int bx, int by) const;
    // The same for the aw x ah rectangle at (asx, asy) of this surface drawn at
    // (ax, ay) and the bw x bh rectangle at (bsx, bsy) of b drawn at (bx, by).
    int TestCollisionRect(int ax, int ay, int asx, int asy, int aw, int ah, const Surface565& b, int bx, int by,
                          int bsx, int bsy, int bw, int bh) const;

    void CopyFrom(const Surface565& other);
    void CaptureWholeScreen();
    void Transpose();
    void MakeMarker();

    // The sine of an angle in degrees, 16.16, from a polynomial.
    static std::int32_t FastSine(float angle);

    bool HasPixels() const { return pixels != nullptr; }

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t key = 0xF810;
    std::uint8_t keyUsed = 0;
    std::uint16_t* pixels = nullptr;
    std::uint8_t* rowFlags = nullptr;

private:
    // Both buffers for a w x h picture; false (nothing held) when the size is
    // not accepted or surface memory is short.
    bool AllocateBuffers(std::int64_t w, std::int64_t h);
    // The "Out of memory" report of a failed build.
    void FailOutOfMemory();
};
