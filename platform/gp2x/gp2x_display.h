// The handheld's screen device: two RGB565 frame buffers, the drawing origin and
// clip size, the blend value with its pixel writer, and the depth buffer.
#pragma once

#include <cstdint>

class Gp2xDisplay {
public:
    using PixelWriter = void (*)(std::uint16_t* pixel, std::uint16_t colour);

    void Open(int opaque, int width, int height, std::uint8_t rotate);
    void Flip();
    void ClearBackBuffer();
    void FillRect(int x, int y, int w, int h, std::uint16_t colour);
    void PlotLine(int x1, int y1, int x2, int y2, std::uint16_t colour);
    void SetBlendMode(std::int16_t value);
    static void WritePixelPlain(std::uint16_t* pixel, std::uint16_t colour);
    static void WritePixelBlend(std::uint16_t* pixel, std::uint16_t colour);
    static void WritePixelAdd(std::uint16_t* pixel, std::uint16_t colour);

    int blendValue = 0;
    std::uint16_t* frontBuffer = nullptr;
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    int clipWidth = 0, clipHeight = 0;
    std::uint16_t* backBuffer = nullptr;
    std::uint16_t* depthBuffer = nullptr;
    PixelWriter pixelWriter = WritePixelPlain;
};

extern Gp2xDisplay gDisplay;
