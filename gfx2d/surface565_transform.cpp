// Surface565: rotation with the polynomial sine, and the copies and builders that
// make new surfaces from old ones (copy, whole-screen capture, transpose, the
// marker picture).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx2d/surface565.h"
#include "platform/screen_device.h"
#include "runtime/numeric_convert.h"

// Reduces the angle to 0..360, folds the upper half onto -180..0 (the sine of 180 - a equals that
// of a), converts to radians and applies a parabola plus a correction term. For 90 degrees x is
// about 1.5708, the parabola gives 2.0 - 1.0 = 1.0, the correction adds 0.225 * 0, and the result
// is 65536.
std::int32_t Surface565::FastSine(float angle) {
    float a = angle;
    // Huge angles would make the loops below run for ever (subtracting 360 no
    // longer changes them); reduce them first.  Ordinary angles take the loops.
    if (!std::isfinite(a)) return 0;
    if (std::fabs(a) >= 36000.0f) a = std::fmod(a, 360.0f);
    while (a > 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    if (a > 180.0f) a = 180.0f - a;
    const float x = a / 57.296f;
    float y = 1.2732446f * x + (-0.40528795f * x) * std::fabs(x);
    y = y + 0.225f * (y * std::fabs(y) - y);
    return conv::ToInt(static_cast<double>(y * 65536.0f));
}

void Surface565::RotateInto(float angle, Surface565& target) const {
    // The square is about the square root of two times the longer side, so the turned corners
    // still fit: 100 x 50 gives 142.
    const std::int64_t side = static_cast<std::int64_t>(std::max(width, height)) * 142 / 100;
    target.Release();
    if (side == 0 || !pixels) return;
    if (!target.AllocateBuffers(side, side)) return;  // the target stays empty
    // Flags start clear and are set only for rows that receive a key pixel.
    std::fill(target.rowFlags, target.rowFlags + side, static_cast<std::uint8_t>(0));
    target.width = target.height = static_cast<std::int32_t>(side);
    target.key = key;
    target.keyUsed = 0;
    // The cosine is taken as the sine 90 degrees on; both are 16.16, so each product is shifted
    // back by 16.
    const std::int64_t s = FastSine(angle), c = FastSine(angle + 90.0f);
    const std::int64_t h = side >> 1;
    for (std::int64_t x = 0; x < side; ++x) {
        for (std::int64_t y = 0; y < side; ++y) {
            const std::int64_t u = x - h, v = y - h;
            // Each target pixel is mapped back into the source by the inverse rotation about both
            // centres; target points that land outside the source get the key, which makes the
            // corners transparent.
            const std::int64_t srcX = ((u * c) >> 16) - ((v * s) >> 16) + width / 2;
            const std::int64_t srcY = ((u * s) >> 16) + ((v * c) >> 16) + height / 2;
            std::uint16_t p = key;
            if (srcX >= 0 && srcX < width && srcY >= 0 && srcY < height) p = pixels[srcY * width + srcX];
            target.pixels[y * side + x] = p;
            if (p == key) {
                target.rowFlags[y] = 1;
                target.keyUsed = 1;
            }
        }
    }
}

void Surface565::CopyFrom(const Surface565& other) {
    Release();
    if (!other.pixels) return;
    // On failure the report is made and the surface stays empty, as Release left it.
    if (!AllocateBuffers(other.width, other.height)) {
        FailOutOfMemory();
        return;
    }
    width = other.width;
    height = other.height;
    keyUsed = other.keyUsed;
    std::memcpy(pixels, other.pixels, static_cast<std::size_t>(width) * height * 2);
    std::memcpy(rowFlags, other.rowFlags, static_cast<std::size_t>(height));
}

void Surface565::CaptureWholeScreen() {
    Release();
    const ScreenDevice& screen = Screen();
    if (!screen.backBuffer) return;
    if (!AllocateBuffers(screen.width, screen.height)) {
        FailOutOfMemory();
        return;
    }
    width = screen.width;
    height = screen.height;
    std::memcpy(pixels, screen.backBuffer, static_cast<std::size_t>(width) * height * 2);
    // The screen copy has no transparent pixels, so every row flag is clear.
    std::memset(rowFlags, 0, static_cast<std::size_t>(height));
    keyUsed = 0;
}

// Builds the turned picture in a temporary, so the surface is untouched if memory is short; the
// pixel at column i, row j moves to column j, row i.
void Surface565::Transpose() {
    if (!pixels) return;
    Surface565 turned;
    if (!turned.AllocateBuffers(height, width)) {
        FailOutOfMemory();
        return;
    }
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            turned.pixels[static_cast<std::size_t>(i) * height + j] = pixels[i + static_cast<std::size_t>(j) * width];
    // The row flags are rebuilt for the new rows, so a blended blit of the
    // turned picture still finds its transparent rows.
    for (int row = 0; row < width; ++row) {
        const std::uint16_t* p = turned.pixels + static_cast<std::size_t>(row) * height;
        turned.rowFlags[row] = keyUsed && std::find(p, p + height, key) != p + height ? 1 : 0;
    }
    // The old buffers pass to turned, whose destructor releases them when the method returns.
    std::swap(pixels, turned.pixels);
    std::swap(rowFlags, turned.rowFlags);
    std::swap(width, height);
}

void Surface565::MakeMarker() {
    RgbaImage image;
    if (!image.Resize(14, 14)) return;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[2] = 255;
            p[3] = 255;
        }
    // Sets all four bytes to 255 on three pixels of each of rows 4 to 9: on row 4 the pixels at
    // columns 4, 10 and 11.
    for (int i = 4; i <= 9; ++i)
        for (int x : {i, 14 - i, 15 - i}) std::memset(image.Pixel(x, i), 255, 4);
    CreateFromImage(image, 0xFFFFFFFFu);
}
