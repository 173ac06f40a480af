// WinCeDisplay: the pocket device's screen.  All drawing goes into an RGB565
// back buffer on the heap (and the software renderer's depth buffer beside
// it); once per frame the back buffer is copied to the display, turned by a
// quarter when the game is wider than tall and the display is not.
//
// The display is found once, when the window opens it: the raw frame buffer
// that the display driver reports, when its size is the game's (either way
// round), else the Game API (GX.dll).  A display that is natively wider than
// tall is worked in portrait: its turn is kept as a byte offset from the
// display's first pixel and negative and exchanged pitches, applied to the
// address each copy gets.  Without a display, or without room for the two
// buffers, the screen has no buffers, and nothing draws, flips or clears.
//
// The copy (GapiBlitFast) takes fixed loops for exactly a 240 x 320 back buffer
// or a 320 x 240 one: one block when the display's rows follow each other,
// rows or pixels at the display's pitches otherwise, a 4-bit grey path for the
// display of that kind; everything else goes through GapiBlit, which honours
// the display's depth: 16-bit pixels as they are, 8-bit ones as the index of
// the palette built for such displays (2 bits of red, 3 of green, 2 of blue),
// and no copy (logged once) for other depths.
#pragma once

#include <cstdint>

#include "host/wince/wince_types.h"
#include "platform/screen_device.h"

class WinCeDisplay final : public ScreenDevice {
public:
    WinCeDisplay() = default;
    ~WinCeDisplay() override { ReleaseBuffers(); }

    // Chooses the display, sets pitches and sizes, makes the buffers and binds
    // them to the software renderer; without a display (or buffers) the screen
    // stays without buffers.
    void Open(wce::HWND window, std::uint16_t w, std::uint16_t h, std::uint8_t landscapeGame);
    // Closes the Game API's display when it was opened; frees both buffers.
    void ReleaseBuffers();
    // The viewport, clipped to the back buffer (w or h below 1: all of it).
    void SetViewport(int x, int y, int w, int h);
    // The palette of 8-bit displays, made when the display has 8 bits and
    // realised on the screen.
    void BuildPalette332();

    // The copy to the display.
    void GapiBlitFast(const std::uint16_t* source, std::uint8_t landscapeGame);
    void GapiBlit(const std::uint16_t* source, std::uint8_t landscapeGame);

    // The screen role.
    bool OpenForContext(int& width, int& height) override;
    void Flip() override;
    void ClearBackBuffer() override;
    void FillRect(int x, int y, int w, int h, std::uint16_t colour) override;
    void PlotLine(int x1, int y1, int x2, int y2, std::uint16_t colour) override;
    // The wait step and the context's pump dispatch a window's messages
    // (PeekMessageW, DispatchMessageW) until none is left; the screen records
    // the program's screen modes in the context.
    void FrameWaitStep() override;
    void DispatchWindowMessages(std::uintptr_t window) override;
    bool StoresScreenMode() const override { return true; }

    bool HasBuffers() const { return backBuffer && depthBuffer; }

    wce::HWND window = 0;
    std::uint8_t landscape = 1;
    std::uint8_t* frameAddress = nullptr;  // the raw frame buffer's first pixel, or null (Game API)
    std::int32_t xPitch = 0;
    std::int32_t yPitch = 0;
    std::int32_t bitsPerPixel = 0;
    std::uint8_t h38 = 0;
    wce::HPALETTE palette = 0;

    bool usingGameApi = false;
    std::int64_t turnOffset = 0;  // bytes from the display's first pixel to the worked one
    std::int32_t nativeWidth = 0, nativeHeight = 0, nativeYPitch = 0;

private:
    // Where this frame's copy goes (the display's first pixel with the turn
    // applied), or null; Finish ends the copy.
    std::uint8_t* BeginCopy();
    void FinishCopy();
    void FreeBuffers();
    bool depthLogged_ = false;
};

// The program's one screen.
extern WinCeDisplay gWinCeDisplay;

// The 8-bit index of an RGB565 colour in the palette of 8-bit displays.
std::uint8_t PaletteIndex332(std::uint16_t colour);
