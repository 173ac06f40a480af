// The software bodies of the screen role (see screen_device.h): they work on
// the back buffer alone, so a screen without drawing hardware needs nothing
// more, and a screen with some overrides only what that hardware does.
#include "platform/screen_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform_roles.h"

namespace {

// Mixes one channel in place under its mask. The two weighted parts are shifted down separately,
// and the bits that fall below the channel are masked off. With a = -128, a red source of 0xF800
// and a destination of 0: (0xF800 * 128) >> 8 = 0x7C00, which masks to 0x7800. The weights -a and
// 256 + a sum to 256, so the result stays within the mask.
std::uint32_t MixChannel(std::uint32_t src, std::uint32_t dst, std::uint32_t mask, int a) {
    const std::uint32_t c = (((src & mask) * static_cast<std::uint32_t>(-a)) >> 8) +
                            (((dst & mask) * static_cast<std::uint32_t>(256 + a)) >> 8);
    return c & mask;
}

// Adds a/256 of the source channel to the destination channel. A sum beyond the mask has run into
// the next channel or above 16 bits, so it saturates to the full mask. For green at full strength
// on both sides with a = 255: 0x07E0 + 0x07D8 = 0x0FB8 > 0x07E0, which gives 0x07E0.
std::uint32_t AddChannel(std::uint32_t src, std::uint32_t dst, std::uint32_t mask, int a) {
    const std::uint32_t t = (dst & mask) + (((src & mask) * static_cast<std::uint32_t>(a)) >> 8);
    return t > mask ? mask : (t & mask);
}

}  // namespace

// The three masks pick out red (5 bits), green (6) and blue (5), so each channel is weighted
// without carrying into its neighbour.
std::uint16_t MixPixel565(std::uint16_t source, std::uint16_t destination, int a) {
    return static_cast<std::uint16_t>(MixChannel(source, destination, 0xF800, a) |
                                      MixChannel(source, destination, 0x07E0, a) |
                                      MixChannel(source, destination, 0x001F, a));
}

std::uint16_t AddPixel565(std::uint16_t source, std::uint16_t destination, int a) {
    return static_cast<std::uint16_t>(AddChannel(source, destination, 0xF800, a) |
                                      AddChannel(source, destination, 0x07E0, a) |
                                      AddChannel(source, destination, 0x001F, a));
}

void ScreenDevice::WritePixelPlain(std::uint16_t* pixel, std::uint16_t colour) { *pixel = colour; }

// The writer is a plain function pointer with no object, so the blend value is read from the
// program's one screen.
void ScreenDevice::WritePixelBlend(std::uint16_t* pixel, std::uint16_t colour) {
    *pixel = MixPixel565(colour, *pixel, Screen().blendValue);
}

void ScreenDevice::WritePixelAdd(std::uint16_t* pixel, std::uint16_t colour) {
    *pixel = AddPixel565(colour, *pixel, Screen().blendValue);
}

void ScreenDevice::SetBlendMode(std::int16_t value) {
    // The value is clamped before the writer is chosen: 300 becomes 255 (adding) and -1000 becomes
    // -255 (mixing).
    blendValue = std::clamp<int>(value, -255, 255);
    if (blendValue == 0)
        pixelWriter = &ScreenDevice::WritePixelPlain;
    else if (blendValue > 0)
        pixelWriter = &ScreenDevice::WritePixelAdd;
    else
        pixelWriter = &ScreenDevice::WritePixelBlend;
}

void ScreenDevice::ClearBackBuffer() {
    // Each RGB565 pixel takes two bytes, and all bits zero is black. A screen with no buffer or no
    // size is left alone.
    if (backBuffer && width > 0 && height > 0)
        std::memset(backBuffer, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
}

// Works in 64 bits so that negating a size of INT_MIN or adding the origin cannot overflow.
bool ScreenDevice::ClipFill(int x, int y, int w, int h, int& left, int& top, int& columns, int& rows) const {
    if (!backBuffer || w == 0 || h == 0) return false;
    // A negative size covers the run that ends before the start.
    const auto mirror = [](std::int64_t& start, std::int64_t& length) {
        // x = 10, w = -4 becomes start 6, length 4: columns 6 to 9, ending at 10 exclusive.
        if (length < 0) {
            start += length;
            length = -length;
        }
    };
    // A run starting before 0 loses what lies there.
    const auto cutAtZero = [](std::int64_t& start, std::int64_t& length) {
        // x = -3, w = 5 becomes start 0, length 2. A length that falls to 0 or below is rejected
        // at the end.
        if (start < 0) {
            length += start;
            start = 0;
        }
    };
    std::int64_t X = x, Y = y, W = w, H = h;
    mirror(X, W);
    mirror(Y, H);
    cutAtZero(X, W);
    cutAtZero(Y, H);
    // The clip rectangle starts at the origin, so cutting at 0 before adding the origin clips the
    // left and top edges, and the next two lines clip the right and bottom. With originX 100,
    // clipWidth 50, X 40 and W 20: l = 140 and W = min(20, 150 - 140) = 10.
    std::int64_t l = X + originX, t = Y + originY;
    W = std::min<std::int64_t>(W, static_cast<std::int64_t>(originX) + clipWidth - l);
    H = std::min<std::int64_t>(H, static_cast<std::int64_t>(originY) + clipHeight - t);
    // The origin and clip size are fields anyone may set: whatever they hold,
    // nothing is written outside the screen.
    cutAtZero(l, W);
    cutAtZero(t, H);
    // Finally the screen's own right and bottom edges limit the size.
    W = std::min<std::int64_t>(W, width - l);
    H = std::min<std::int64_t>(H, height - t);
    if (W <= 0 || H <= 0) return false;
    left = static_cast<int>(l);
    top = static_cast<int>(t);
    columns = static_cast<int>(W);
    rows = static_cast<int>(H);
    return true;
}

void ScreenDevice::FillThroughWriter(int left, int top, int columns, int rows, std::uint16_t colour) {
    for (int row = top; row < top + rows; ++row) {
        std::uint16_t* line = backBuffer + static_cast<std::size_t>(row) * width;
        // Every pixel goes through the current writer, so the blend mode applies to fills.
        for (int column = left; column < left + columns; ++column) WritePixel(line + column, colour);
    }
}

void ScreenDevice::FillRect(int x, int y, int w, int h, std::uint16_t colour) {
    int left = 0, top = 0, columns = 0, rows = 0;
    if (ClipFill(x, y, w, h, left, top, columns, rows)) FillThroughWriter(left, top, columns, rows, colour);
}

// Unlike FillRect, the line is not clipped to the clip rectangle; each point is checked against
// the screen alone.
void ScreenDevice::PlotLine(int x1, int y1, int x2, int y2, std::uint16_t colour) {
    if (!backBuffer) return;
    // 64 bits throughout: differences of far-apart coordinates overflow 32.
    const std::int64_t ox = originX, oy = originY;
    // A line whose bounding box misses the screen is rejected before any stepping.
    if (std::max<std::int64_t>(x1, x2) + ox < 0 || std::min<std::int64_t>(x1, x2) + ox >= width ||
        std::max<std::int64_t>(y1, y2) + oy < 0 || std::min<std::int64_t>(y1, y2) + oy >= height)
        return;  // wholly off screen
    auto plot = [&](std::int64_t x, std::int64_t y) {
        const std::int64_t px = x + ox, py = y + oy;
        if (px >= 0 && px < width && py >= 0 && py < height) WritePixel(&backBuffer[py * width + px], colour);
    };
    std::int64_t x = x1, y = y1;
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(x2) - x1);
    const std::int64_t dy = std::abs(static_cast<std::int64_t>(y2) - y1);
    const std::int64_t sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const std::int64_t sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    // Step along the longer axis (y on a tie; a single point when both are 0);
    // the error term decides when the other coordinate follows.
    const bool xMajor = dx > dy;
    const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    std::int64_t& along = xMajor ? x : y;
    std::int64_t& across = xMajor ? y : x;
    const std::int64_t alongStep = xMajor ? sx : sy, acrossStep = xMajor ? sy : sx;
    // For (0,0) to (4,2): dx 4, dy 2, e starts at 0, and the points are (0,0), (1,0), (2,1),
    // (3,1), (4,2), with e alternating between 4 and 0. On a tie, e starts positive, so every step
    // also moves across and the line is a diagonal.
    std::int64_t e = 2 * minor - major;
    // The loop runs major + 1 times, so both end points are plotted.
    for (std::int64_t i = 0; i <= major; ++i) {
        plot(x, y);
        along += alongStep;
        if (e > 0) {
            across += acrossStep;
            e += 2 * minor - 2 * major;
        } else {
            e += 2 * minor;
        }
    }
}

void ScreenDevice::CopyRect(const std::uint16_t* pixels, int pitchBytes, int sx, int sy, int dx, int dy, int w,
                            int h, std::int32_t key) {
    if (!backBuffer || !pixels || w <= 0 || h <= 0) return;
    // pitchBytes counts bytes; halving it gives the row distance in 16-bit pixels.
    const std::size_t pitch = static_cast<std::size_t>(pitchBytes) / 2;
    for (int r = 0; r < h; ++r) {
        const std::uint16_t* src = pixels + static_cast<std::size_t>(sy + r) * pitch + sx;
        std::uint16_t* dst = backBuffer + static_cast<std::size_t>(dy + r) * width + dx;
        // The key is compared as a 32-bit value before it is cut to 16 bits. So a key of 0xFFFF
        // skips white pixels, while kNoKey copies each row whole with memcpy.
        if (key == kNoKey) {
            std::memcpy(dst, src, static_cast<std::size_t>(w) * 2);
            continue;
        }
        const auto skip = static_cast<std::uint16_t>(key);
        for (int c = 0; c < w; ++c)
            if (src[c] != skip) dst[c] = src[c];
    }
}

// The back-buffer clear of the software-drawing programs.
void ClearScreenBackBuffer() { Screen().ClearBackBuffer(); }
