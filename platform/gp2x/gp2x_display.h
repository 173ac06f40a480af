// The handheld's screen device.
//
// Two RGB565 frame buffers of 320 x 240 pixels at fixed physical addresses: one
// is on screen (the front buffer) while everything is drawn into the other
// (the back buffer), and a page flip swaps them at the vertical blank by
// writing the display start address.  The device also keeps the drawing origin
// and clip size that the graphics context's viewport sets, the blend value
// with its pixel writer, and the depth buffer that the software renderer uses.
// Registers are reached through the mapped register block (mmsp2_registers.h);
// plain fills and the clear go to the blitter, blended fills walk the pixels.
//
// One static instance, gDisplay, lives for the whole program; its destructor
// puts the registers back at exit.
#pragma once

#include <cstdint>

class Gp2xDisplay {
public:
    using PixelWriter = void (Gp2xDisplay::*)(std::uint16_t* pixel, std::uint16_t colour);

    Gp2xDisplay() = default;
    ~Gp2xDisplay();
    Gp2xDisplay(const Gp2xDisplay&) = delete;
    Gp2xDisplay& operator=(const Gp2xDisplay&) = delete;

    // Maps the hardware, shows the first frame buffer, clears the second as the
    // back buffer, allocates the depth buffer and binds the renderer to them.
    // Sizes beyond the 320 x 240 frame buffers are cut to them.
    void Open(int opaque, int width, int height, std::uint8_t rotate);
    // Shows the back buffer at the next vertical blank; the old front buffer
    // becomes the back buffer; blend value 0, plain writer.
    void Flip();
    void ClearBackBuffer();
    // Relative to the origin, clipped to the clip rectangle and the screen.
    void FillRect(int x, int y, int w, int h, std::uint16_t colour);
    // Relative to the origin; points outside the screen are skipped.
    void PlotLine(int x1, int y1, int x2, int y2, std::uint16_t colour);
    // Clamped to -255..255: 0 copies, positive adds, negative mixes.
    void SetBlendMode(std::int16_t value);

    void WritePixelPlain(std::uint16_t* pixel, std::uint16_t colour);
    void WritePixelBlend(std::uint16_t* pixel, std::uint16_t colour);
    void WritePixelAdd(std::uint16_t* pixel, std::uint16_t colour);
    // Through the current writer.
    void WritePixel(std::uint16_t* pixel, std::uint16_t colour) { (this->*pixelWriter)(pixel, colour); }

    // Width and height, exchanged when the rotation flag is set.
    void QuerySize(int& w, int& h) const;
    // Puts the registers back and releases the depth buffer and the upper
    // memory (at exit); nothing when the display was never opened.
    void Shutdown();

    // Not used by the engine.
    void FlipWithoutRebind();       // the page flip without rebinding the renderer
    void ShowFirstBuffer();         // makes the first frame buffer the front one
    void FillRectUnclipped(int x, int y, int w, int h, std::uint16_t colour);  // no origin; cut to the screen
    void ReleaseBuffers();          // the depth buffer goes back
    // Turns a width x height picture a quarter turn counter-clockwise in place.
    void RotatePicture(std::uint16_t* pixels);

    bool IsOpen() const { return opened_; }

    int opaque = 0;
    std::uint8_t rotate = 1;
    int blendValue = 0;
    std::uint16_t* frontBuffer = nullptr;
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    int clipWidth = 0, clipHeight = 0;
    std::uint16_t* backBuffer = nullptr;
    std::uint16_t* depthBuffer = nullptr;
    PixelWriter pixelWriter = &Gp2xDisplay::WritePixelPlain;

private:
    bool opened_ = false;
};

extern Gp2xDisplay gDisplay;

// Physical addresses of the two frame buffers as they are now (the blitter
// draws into the back one).
extern std::uint32_t gBackPhysical;
extern std::uint32_t gFrontPhysical;

// Sets the CPU clock from MHz (register 0x0910); 200 gives 0x4904.
void SetCpuClock(unsigned mhz);
