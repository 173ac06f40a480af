// The screen role: what the shared 2D drawing of the software-drawing programs
// needs of a platform's screen.
//
// A ScreenDevice holds the state that the graphics context and Surface565 read
// and write directly on every drawing call: the back buffer being drawn (RGB565,
// width x height, rows width pixels apart), the depth buffer the software
// renderer uses, the drawing origin and clip size that the viewport sets, and
// the blend value with its pixel writer.  The writer is a plain function
// pointer, so a blended pixel costs one direct call and no virtual dispatch.
//
// Everything a platform does its own way is one virtual call per primitive:
// opening the screen for the graphics context, the page flip or copy to the
// display, clearing, filling, lines, the blend mode, rectangle copies from a
// picture, and the step that runs while the frame limiter waits.  The base gives
// software bodies that work on the back buffer alone; a platform overrides what
// its hardware does faster (the handheld's blitter) or differently.
//
// Each program has exactly one screen, reached through Screen().
#pragma once

#include <cstdint>

class ScreenDevice {
public:
    // Writes one pixel; the blend value is read from the program's screen.
    using PixelWriter = void (*)(std::uint16_t* pixel, std::uint16_t colour);
    // The key argument of CopyRect when no source pixel is to be skipped.
    static constexpr std::int32_t kNoKey = -1;

    ScreenDevice() = default;
    virtual ~ScreenDevice() = default;
    ScreenDevice(const ScreenDevice&) = delete;
    ScreenDevice& operator=(const ScreenDevice&) = delete;

    // Opens the screen for the graphics context at the size it asks for:
    // buffers made, the renderer bound to them.  A screen that has only one
    // size opens that one and answers it in width and height, so the context
    // records the size that is drawn; other screens leave them as asked.
    // False when there is nothing to draw into.
    virtual bool OpenForContext(int& width, int& height) = 0;
    // Shows the finished back buffer; the next frame is drawn into the back
    // buffer that results.  Blend value 0 and the plain writer afterwards.
    virtual void Flip() = 0;
    // The whole back buffer becomes black.
    virtual void ClearBackBuffer();
    // Relative to the origin and clipped to the clip rectangle and the screen;
    // a negative size covers the rectangle that ends at (x, y) exclusive.
    virtual void FillRect(int x, int y, int w, int h, std::uint16_t colour);
    // Relative to the origin; points outside the screen (not the clip
    // rectangle) are skipped.  A tie between the axes steps along y.
    virtual void PlotLine(int x1, int y1, int x2, int y2, std::uint16_t colour);
    // Blend value := value clamped to -255..255; the writer follows its sign:
    // 0 plain, positive adding, negative mixing.
    virtual void SetBlendMode(std::int16_t value);
    // Copies the w x h rectangle at (sx, sy) of a picture (pitchBytes per row)
    // to (dx, dy) of the back buffer, origin not applied; with a key, source
    // pixels equal to it are skipped.  No clipping: callers clip.
    virtual void CopyRect(const std::uint16_t* pixels, int pitchBytes, int sx, int sy, int dx, int dy, int w, int h,
                          std::int32_t key);
    // Called on every pass of the frame limiter's wait.
    virtual void FrameWaitStep() {}
    // The graphics context's message pump: dispatches every pending message
    // of the window (0: of any window of the thread).  Nothing where the
    // program has no windows.
    virtual void DispatchWindowMessages(std::uintptr_t window) { (void)window; }
    // Whether the graphics context records the screen modes the program asks
    // for (the display never changes with them).
    virtual bool StoresScreenMode() const { return false; }

    // The three writers; the adding and mixing ones read Screen().blendValue.
    static void WritePixelPlain(std::uint16_t* pixel, std::uint16_t colour);
    static void WritePixelBlend(std::uint16_t* pixel, std::uint16_t colour);
    static void WritePixelAdd(std::uint16_t* pixel, std::uint16_t colour);
    // Through the current writer.
    void WritePixel(std::uint16_t* pixel, std::uint16_t colour) const { pixelWriter(pixel, colour); }

    int blendValue = 0;
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    int clipWidth = 0, clipHeight = 0;
    std::uint16_t* backBuffer = nullptr;
    std::uint16_t* depthBuffer = nullptr;
    PixelWriter pixelWriter = &ScreenDevice::WritePixelPlain;

protected:
    // The rectangle FillRect covers, in back-buffer pixels; false when it is
    // empty.
    bool ClipFill(int x, int y, int w, int h, int& left, int& top, int& columns, int& rows) const;
    // Every pixel of an already clipped rectangle through the writer, row by
    // row from the top.
    void FillThroughWriter(int left, int top, int columns, int rows, std::uint16_t colour);
};

// The program's one screen.
ScreenDevice& Screen();

// The writers' arithmetic on RGB565 values, each channel in place under its
// mask with unsigned 32-bit products.  Mixing (a < 0) keeps -a/256 of the
// source and (256 + a)/256 of the destination; adding (a > 0) adds a/256 of the
// source and saturates each channel.
std::uint16_t MixPixel565(std::uint16_t source, std::uint16_t destination, int a);
std::uint16_t AddPixel565(std::uint16_t source, std::uint16_t destination, int a);
