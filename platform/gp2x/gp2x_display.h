// The handheld's screen device.
//
// Two RGB565 frame buffers of 320 x 240 pixels at fixed physical addresses: one
// is on screen (the front buffer) while everything is drawn into the other
// (the back buffer), and a page flip swaps them at the vertical blank by
// writing the display start address.  The device also keeps the drawing origin
// and clip size that the graphics context's viewport sets, the blend value
// with its pixel writer, and the depth buffer that the software renderer uses.
// Registers are reached through the mapped register block (mmsp2_registers.h);
// plain fills, the clear and picture copies go to the blitter, blended fills
// walk the pixels.  It is the handheld's body of the screen role
// (platform/screen_device.h), whose fields and pixel writers it inherits.
//
// One static instance, gDisplay, lives for the whole program; its destructor
// puts the registers back at exit.
#pragma once

#include <cstdint>

#include "platform/screen_device.h"

class Gp2xDisplay final : public ScreenDevice {
public:
    Gp2xDisplay() = default;
    ~Gp2xDisplay() override;

    // Maps the hardware, shows the first frame buffer, clears the second as the
    // back buffer, allocates the depth buffer and binds the renderer to them.
    // The screen is always the frame buffers' 320 x 240, whatever size is
    // asked for.
    void Open(int opaque, int width, int height, std::uint8_t rotate);
    // Open (0, width, height, 0); width and height become the screen's
    // 320 x 240.  True when the display could be opened.
    bool OpenForContext(int& width, int& height) override;
    // Shows the back buffer at the next vertical blank; the old front buffer
    // becomes the back buffer; blend value 0, plain writer.
    void Flip() override;
    // Through the blitter's clear operation.
    void ClearBackBuffer() override;
    // Relative to the origin, clipped to the clip rectangle and the screen;
    // plain fills go to the blitter, blended ones through the pixel writer.
    void FillRect(int x, int y, int w, int h, std::uint16_t colour) override;
    // The blitter's copy (or keyed copy) from the picture's physical address:
    // the picture must lie in upper memory.
    void CopyRect(const std::uint16_t* pixels, int pitchBytes, int sx, int sy, int dx, int dy, int w, int h,
                  std::int32_t key) override;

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
    std::uint16_t* frontBuffer = nullptr;

private:
    bool opened_ = false;
};

// The handheld's screen; Screen() answers it.
extern Gp2xDisplay gDisplay;

// Physical addresses of the two frame buffers as they are now (the blitter
// draws into the back one).
extern std::uint32_t gBackPhysical;
extern std::uint32_t gFrontPhysical;

// Sets the CPU clock from MHz (register 0x0910); 200 gives 0x4904.
void SetCpuClock(unsigned mhz);
