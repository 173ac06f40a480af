// The pocket device's screen: choosing the display, the buffers, and the copy
// to the display (see wince_display.h).
#include "platform/wince/wince_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/wince/wince_gdi.h"
#include "host/wince/wince_panel.h"
#include "host/wince/wince_system.h"
#include "host/wince/wince_windows.h"
#include "platform/surface_memory.h"
#include "platform/wince/shell_libraries.h"
#include "platform/wince/wince_file.h"
#include "runtime/engine_log.h"
#include "softrender/render_context.h"

namespace {

// Twelve characters hold a sign, ten digits and the terminator for any 32-bit value.
void LogNumber(std::int32_t value) {
    char text[12];
    LogLine(IntToText(value, text, 10));
}

// Pitches of 16-bit copies, rounded down to even byte counts.
std::int64_t Even(std::int32_t pitch) { return static_cast<std::int64_t>(pitch) & ~std::int64_t{1}; }

// Copying through memcpy lets a 16-bit pixel land at an address of any alignment.
void Store16(std::uint8_t* at, std::uint16_t v) { std::memcpy(at, &v, 2); }

// A buffer of black pixels (or depth 0), or null.
std::uint16_t* NewBuffer(std::int64_t pixels) {
    // A size of zero or less gives null, which Open treats as failure. calloc zeroes the memory,
    // which gives black pixels and a depth of 0.
    if (pixels <= 0) return nullptr;
    return static_cast<std::uint16_t*>(std::calloc(static_cast<std::size_t>(pixels), 2));
}

}  // namespace

// The top 2 bits of red, 3 of green and 2 of blue are packed into bits 5–6, 2–4 and 0–1. White
// 0xFFFF gives (3<<5)|(7<<2)|3 = 127, so bit 7 is never set.
std::uint8_t PaletteIndex332(std::uint16_t c) {
    const unsigned r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    return static_cast<std::uint8_t>(((r5 >> 3) << 5) | ((g6 >> 3) << 2) | (b5 >> 3));
}

// A width or height below 1 selects the whole buffer. Otherwise a negative origin is clamped to 0
// and the clip keeps what lies past the origin: width 240, x 200 and w 100 give clipWidth 40.
void WinCeDisplay::SetViewport(int x, int y, int w, int h) {
    if (w < 1 || h < 1) {
        originX = originY = 0;
        clipWidth = width;
        clipHeight = height;
        return;
    }
    originX = x < 0 ? 0 : x;
    originY = y < 0 ? 0 : y;
    clipWidth = static_cast<int>(std::min<std::int64_t>(w, std::int64_t{width} - originX));
    clipHeight = static_cast<int>(std::min<std::int64_t>(h, std::int64_t{height} - originY));
}

void WinCeDisplay::Open(wce::HWND win, std::uint16_t w, std::uint16_t h, std::uint8_t landscapeGame) {
    // The previous buffers are freed and any Game API display is closed first, so Open can run
    // again.
    ReleaseBuffers();
    landscape = landscapeGame;
    window = win;
    width = w;
    height = h;
    // The viewport is reset here against the requested size, then reset again once the final width
    // and height are known.
    SetViewport(0, 0, 0, 0);
    frameAddress = nullptr;
    turnOffset = 0;

    wce::RawFrameBufferInfo raw;
    const wce::HDC dc = wce::GetDC(0);
    const int found = wce::ExtEscape(dc, wce::GETRAWFRAMEBUFFER, 0, nullptr, static_cast<int>(sizeof raw),
                                     reinterpret_cast<char*>(&raw));
    wce::ReleaseDC(0, dc);
    // The raw frame buffer is used only when its size matches the requested one in either
    // orientation. Otherwise the Game API is tried.
    if (found > 0 && raw.pFramePointer) {
        xPitch = raw.cxStride;
        yPitch = raw.cyStride;
        bitsPerPixel = raw.wBPP;
        width = raw.cxPixels;
        height = raw.cyPixels;
        if ((width == w && height == h) || (width == h && height == w)) {
            LogLine("Using GETRAWFRAMEBUFFER");
            frameAddress = static_cast<std::uint8_t*>(raw.pFramePointer);
        }
    }
    if (!frameAddress) {
        LogLine("Trying GAPI");
        // The Game API path needs both entries and a successful open. Failing any of these returns
        // before any buffer is made.
        if (!gShellEntries.GXOpenDisplay || !gShellEntries.GXGetDisplayProperties ||
            !gShellEntries.GXOpenDisplay(window, wce::GX_FULLSCREEN)) {
            LogLine("Cannot open Display!?");
            return;
        }
        usingGameApi = true;
        LogLine("Using GAPI");
        const wce::GXDisplayProperties props = gShellEntries.GXGetDisplayProperties();
        bitsPerPixel = static_cast<std::int16_t>(props.cBPP);
        // An 8-bit display gets the palette that PaletteIndex332 indexes into.
        if (bitsPerPixel == 8) BuildPalette332();
        xPitch = props.cbxPitch;
        yPitch = props.cbyPitch;
        width = static_cast<int>(props.cxWidth);
        height = static_cast<int>(props.cyHeight);
    }
    nativeWidth = width;
    nativeHeight = height;
    nativeYPitch = yPitch;
    if (width > height) {
        // Worked in portrait, its top along the display's right edge: x runs
        // down the display's rows, y leftwards from the last column.  A
        // landscape game, turned the other way by the copy, stands upright.
        LogLine("landscape device");
        // turnOffset is the byte offset of the display's last column. On a 320 by 240 display with
        // xPitch 2 it is 638, and yPitch becomes -2 so that worked y steps leftwards from there.
        turnOffset = Even(xPitch) * (static_cast<std::int64_t>(width) - 1);
        const int oldWidth = width, oldXPitch = xPitch, oldYPitch = yPitch;
        width = height;
        height = oldWidth;
        xPitch = oldYPitch;
        yPitch = -oldXPitch;
    }
    // A landscape game swaps the back buffer's sides to its own shape, while the pitches stay in
    // the display's portrait sense and the copy does the turning.
    if (w > h) std::swap(width, height);
    LogLine("Screen W,H,bpp");
    LogNumber(width);
    LogNumber(height);
    LogNumber(bitsPerPixel);
    LogLine("Pitch X,Y");
    LogNumber(xPitch);
    LogNumber(yPitch);

    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    backBuffer = NewBuffer(pixels);
    char16_t oem[100] = {};
    // h38 is 1 only when the OEM info query succeeds and its characters 12 to 14 read "H38".
    h38 = wce::SystemParametersInfoW(wce::SPI_GETOEMINFO, sizeof oem, oem, 0) && oem[12] == u'H' &&
                  oem[13] == u'3' && oem[14] == u'8'
              ? 1
              : 0;
    std::printf("BackBuffer is %p (virtual)\n", static_cast<void*>(backBuffer));
    depthBuffer = NewBuffer(pixels);
    if (!backBuffer || !depthBuffer) {
        // Nothing to draw into is no display at all.
        LogLine("Cannot open Display!?");
        // This also closes a Game API display opened above.
        ReleaseBuffers();
        return;
    }
    SetViewport(0, 0, 0, 0);
    // The render target is bound only after both buffers exist and with the final width and
    // height.
    swr::BindRenderTarget(backBuffer, depthBuffer, width, height);
}

void WinCeDisplay::FreeBuffers() {
    std::free(backBuffer);
    std::free(depthBuffer);
    backBuffer = nullptr;
    depthBuffer = nullptr;
}

void WinCeDisplay::ReleaseBuffers() {
    // The display is closed only on the path where Open set usingGameApi.
    if (usingGameApi && gShellEntries.GXCloseDisplay) gShellEntries.GXCloseDisplay();
    usingGameApi = false;
    FreeBuffers();
}

void WinCeDisplay::BuildPalette332() {
    // The palette is made once and kept. Each later call only selects and realizes it on the
    // screen's DC.
    if (bitsPerPixel == 8 && !palette) {
        wce::LOGPALETTE logical;
        logical.palVersion = 0x300;
        logical.palNumEntries = 256;
        for (int i = 0; i < 256; ++i) {
            // Entry 127 gives red 0xC0, green 0xE0 and blue 0xC0, matching white's index from
            // PaletteIndex332.
            logical.palPalEntry[i].peRed = static_cast<std::uint8_t>((i & 0x60) << 1);
            logical.palPalEntry[i].peGreen = static_cast<std::uint8_t>((i & 0x1C) << 3);
            logical.palPalEntry[i].peBlue = static_cast<std::uint8_t>((i & 0x03) << 6);
            logical.palPalEntry[i].peFlags = 0;
        }
        palette = wce::CreatePalette(&logical);
    }
    if (!palette) return;
    const wce::HDC dc = wce::GetDC(0);
    wce::SelectPalette(dc, palette, 0);
    wce::RealizePalette(dc);
    wce::ReleaseDC(0, dc);
}

std::uint8_t* WinCeDisplay::BeginCopy() {
    // A raw frame buffer is written directly. The Game API instead needs GXBeginDraw on each
    // frame, and a null result skips that frame's copy.
    std::uint8_t* base = frameAddress;
    if (!base) {
        if (!gShellEntries.GXBeginDraw) return nullptr;
        base = static_cast<std::uint8_t*>(gShellEntries.GXBeginDraw());
        if (!base) return nullptr;
    }
    return base + turnOffset;
}

void WinCeDisplay::FinishCopy() {
    // FinishCopy pairs with BeginCopy: the raw path scans the panel out, and the Game API path
    // ends the draw.
    if (frameAddress)
        wcehost::PanelScanOut();
    else if (gShellEntries.GXEndDraw)
        gShellEntries.GXEndDraw();
}

void WinCeDisplay::GapiBlitFast(const std::uint16_t* source, std::uint8_t landscapeGame) {
    // The unrolled loops below assume 240 by 320 worked pixels. Any other size or depth takes
    // GapiBlit.
    const bool fixedSize = (width == 240 && height == 320) || (width == 320 && height == 240);
    const bool grey = bitsPerPixel == 4 && !landscapeGame;
    if (!fixedSize || (bitsPerPixel != 16 && !grey)) {
        GapiBlit(source, landscapeGame);
        return;
    }
    if (grey && (nativeWidth != 320 || nativeHeight != 240)) {
        // The grey rows hold 320 pixels: only a display of that shape has them.
        GapiBlit(source, landscapeGame);
        return;
    }
    std::uint8_t* dst = BeginCopy();
    if (!dst) return;
    const std::int64_t xp = Even(xPitch), yp = Even(yPitch);
    if (landscapeGame) {
        // Eight source rows at a time: each source column then gives eight
        // neighbouring display pixels, and the rows are read in order.
        for (int y0 = 0; y0 < 240; y0 += 8) {
            const std::uint16_t* rows = source + y0 * 320;
            for (int x = 0; x < 320; ++x) {
                // Game column x lands on display row 319 - x. Eight source rows, eight xp steps
                // apart, fill neighbouring pixels of that row.
                std::uint8_t* out = dst + (319 - x) * yp + y0 * xp;
                for (int k = 0; k < 8; ++k, out += xp) Store16(out, rows[k * 320 + x]);
            }
        }
    } else if (grey) {
        // Rows of the display in its own orientation, from its first pixel.
        std::uint8_t* row = dst - turnOffset;
        // Display row r takes source column r. Byte k packs source row 319 - 2k into its high
        // nibble and row 318 - 2k into its low nibble, and each level is (R5 + G6 + B5) >> 3, so
        // white gives 125 >> 3 = 15.
        for (int r = 0; r < 240; ++r, row += nativeYPitch) {
            for (int k = 0; k < 160; ++k) {
                auto level = [&](int sourceRow) {
                    const std::uint16_t c = source[sourceRow * 240 + r];
                    return ((c >> 11) + ((c >> 5) & 0x3F) + (c & 0x1F)) >> 3;
                };
                row[k] = static_cast<std::uint8_t>((level(319 - 2 * k) << 4) | level(318 - 2 * k));
            }
        }
    } else if (xp == 2 && yp == 480) {
        // With 2-byte pixels and 480-byte rows, the whole frame of 240 by 320 pixels is one
        // 153600-byte copy.
        std::memcpy(dst, source, 153600);
    } else if (xp == 2) {
        // Padded rows are copied one 480-byte row at a time.
        for (int y = 0; y < 320; ++y) std::memcpy(dst + y * yp, source + y * 240, 480);
    } else {
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) Store16(dst + x * xp + y * yp, source[y * 240 + x]);
    }
    FinishCopy();
}

void WinCeDisplay::GapiBlit(const std::uint16_t* source, std::uint8_t landscapeGame) {
    // Only 16- and 8-bit depths are drawn. Any other depth is logged once through depthLogged_ and
    // then skipped silently.
    if (bitsPerPixel != 16 && bitsPerPixel != 8) {
        if (!depthLogged_) {
            LogLine("Display depth not supported:");
            LogNumber(bitsPerPixel);
            depthLogged_ = true;
        }
        return;
    }
    std::uint8_t* dst = BeginCopy();
    if (!dst) return;
    const bool wide = bitsPerPixel == 16;
    // 8-bit pitches are not rounded, since each pixel is one byte.
    const std::int64_t xp = wide ? Even(xPitch) : xPitch, yp = wide ? Even(yPitch) : yPitch;
    const std::int64_t W = width, H = height;
    auto put = [&](std::uint8_t* at, std::uint16_t colour) {
        if (wide)
            Store16(at, colour);
        else
            *at = PaletteIndex332(colour);
    };
    if (!landscapeGame) {
        for (std::int64_t y = 0; y < H; ++y)
            for (std::int64_t x = 0; x < W; ++x) put(dst + x * xp + y * yp, source[y * W + x]);
    } else {
        // Display row i takes game column W - 1 - i, which turns a landscape game by a quarter.
        for (std::int64_t i = 0; i < W; ++i)
            for (std::int64_t k = 0; k < H; ++k) put(dst + k * xp + i * yp, source[k * W + (W - 1 - i)]);
    }
    FinishCopy();
}

// The window opened the display already; the context keeps the size it asks
// for.
bool WinCeDisplay::OpenForContext(int&, int&) { return HasBuffers(); }

// After the copy, Flip rebinds both buffers and restores the plain pixel writer and a blend value
// of 0 for the next frame.
void WinCeDisplay::Flip() {
    if (!HasBuffers()) return;
    GapiBlitFast(backBuffer, landscape);
    swr::SetRenderBuffers(backBuffer, depthBuffer);
    pixelWriter = &ScreenDevice::WritePixelPlain;
    blendValue = 0;
}

// Drawing is skipped while there are no buffers, which is the case after a failed Open.
void WinCeDisplay::ClearBackBuffer() {
    if (HasBuffers()) ScreenDevice::ClearBackBuffer();
}

void WinCeDisplay::FillRect(int x, int y, int w, int h, std::uint16_t colour) {
    if (HasBuffers()) ScreenDevice::FillRect(x, y, w, h, colour);
}

void WinCeDisplay::PlotLine(int x1, int y1, int x2, int y2, std::uint16_t colour) {
    if (HasBuffers()) ScreenDevice::PlotLine(x1, y1, x2, y2, colour);
}

void WinCeDisplay::FrameWaitStep() {
    // Messages are pumped only once Open has been given a window.
    if (window) DispatchWindowMessages(window);
}

// PeekMessageW with PM_REMOVE drains every pending message for that window without blocking.
void WinCeDisplay::DispatchWindowMessages(std::uintptr_t of) {
    wce::MSG message;
    while (wce::PeekMessageW(&message, static_cast<wce::HWND>(of), 0, 0, PM_REMOVE)) wce::DispatchMessageW(&message);
}

ScreenDevice& Screen() { return gWinCeDisplay; }

// A size of 0 returns null without calling malloc.
void* SurfaceAlloc(std::uint32_t size) { return size ? std::malloc(size) : nullptr; }
void SurfaceFree(void* p) { std::free(p); }
