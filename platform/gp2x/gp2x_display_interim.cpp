// Interim screen device: two frame buffers in ordinary memory and the pixel
// writers.  Replaced by the handheld layer's display.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gp2x/gp2x_display.h"
#include "platform/gp2x/upper_memory.h"
#include "softrender/render_context.h"

// This file defines gDisplay and these members again, so only one of the two display files can be
// linked into a program.
Gp2xDisplay gDisplay;

namespace {
// Two fixed 320 x 240 buffers. Open and Flip only point frontBuffer and backBuffer at them, and
// nothing is shown on hardware.
std::uint16_t gBuffers[2][320 * 240];
}

void Gp2xDisplay::Open(int, int w, int h, std::uint8_t) {
    InitUpperMemory();
    width = clipWidth = w;
    height = clipHeight = h;
    originX = originY = 0;
    frontBuffer = gBuffers[0];
    backBuffer = gBuffers[1];
    ClearBackBuffer();
    depthBuffer = static_cast<std::uint16_t*>(UpperMalloc(static_cast<std::uint32_t>(w * h * 2)));
    swr::BindRenderTarget(backBuffer, depthBuffer, w, h);
}

// Only the pointers change; the renderer is rebound and the blend state is reset, as in the
// hardware Flip.
void Gp2xDisplay::Flip() {
    std::swap(frontBuffer, backBuffer);
    swr::SetRenderBuffers(backBuffer, depthBuffer);
    pixelWriter = WritePixelPlain;
    blendValue = 0;
}

void Gp2xDisplay::ClearBackBuffer() { std::memset(backBuffer, 0, 320 * 240 * 2); }

void Gp2xDisplay::FillRect(int x, int y, int w, int h, std::uint16_t colour) {
    // A negative size is first flipped to start at its far corner, so x = 10 and w = -4 become x =
    // 6 and w = 4. The left and top edges are cut at 0 before the origin is added, so the clip
    // rectangle starts at the origin. The right and bottom edges are cut at originX + clipWidth
    // and originY + clipHeight.
    if (width == 0 || height == 0) return;
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    int left = x + originX, top = y + originY;
    if (left + w > originX + clipWidth) w = originX + clipWidth - left;
    if (top + h > originY + clipHeight) h = originY + clipHeight - top;
    if (w <= 0 || h <= 0) return;
    for (int r = top; r < top + h; ++r)
        for (int c = left; c < left + w; ++c) {
            if (blendValue == 0)
                backBuffer[r * width + c] = colour;
            else
                pixelWriter(&backBuffer[r * width + c], colour);
        }
}

// The line is drawn with integer error terms along the longer axis, including both ends. Each
// point is offset by the origin and checked against the screen, not the clip. For (0,0) to (4,2)
// the points are (0,0), (1,0), (2,1), (3,1) and (4,2).
void Gp2xDisplay::PlotLine(int x1, int y1, int x2, int y2, std::uint16_t colour) {
    auto plot = [&](int x, int y) {
        int px = x + originX, py = y + originY;
        if (px >= 0 && px < width && py >= 0 && py < height) pixelWriter(&backBuffer[py * width + px], colour);
    };
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // Each of sx and sy is -1, 0 or +1, the sign of the step.
    int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    int x = x1, y = y1;
    if (dx > dy) {
        int e = 2 * dy - dx;
        for (int i = 0; i <= dx; ++i) {
            plot(x, y);
            x += sx;
            if (e > 0) y += sy, e += 2 * dy - 2 * dx;
            else e += 2 * dy;
        }
    } else {
        int e = 2 * dx - dy;
        for (int i = 0; i <= dy; ++i) {
            plot(x, y);
            y += sy;
            if (e > 0) x += sx, e += 2 * dx - 2 * dy;
            else e += 2 * dx;
        }
    }
}

void Gp2xDisplay::SetBlendMode(std::int16_t v) {
    // The value is clamped to -255..255. The writer is chosen by sign: 0 is plain, positive adds
    // and negative blends.
    blendValue = v < -255 ? -255 : v > 255 ? 255 : v;
    pixelWriter = v == 0 ? WritePixelPlain : v > 0 ? WritePixelAdd : WritePixelBlend;
}

void Gp2xDisplay::WritePixelPlain(std::uint16_t* p, std::uint16_t c) { *p = c; }

void Gp2xDisplay::WritePixelBlend(std::uint16_t* p, std::uint16_t c) {
    // As unsigned, 0u - a is the negated blend value k, and 256u + a is 256 - k. Each channel
    // becomes src*k/256 + dst*(256-k)/256; at -128 that is half of each. The channel stays in
    // place under its mask, and the products fit in 32 bits.
    std::uint32_t a = static_cast<std::uint32_t>(gDisplay.blendValue), out = 0;
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
        out |= ((((c & m) * (0u - a)) >> 8) + (((*p & m) * (256u + a)) >> 8)) & m;
    *p = static_cast<std::uint16_t>(out);
}

void Gp2xDisplay::WritePixelAdd(std::uint16_t* p, std::uint16_t c) {
    std::uint32_t a = static_cast<std::uint32_t>(gDisplay.blendValue), out = 0;
    for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) {
        // The scaled source is added to the destination, and the channel saturates at its mask.
        // Adding full red to full red stays 0xF800 instead of carrying into nothing.
        std::uint32_t t = (*p & m) + (((c & m) * a) >> 8);
        out |= t > m ? m : (t & m);
    }
    *p = static_cast<std::uint16_t>(out);
}
