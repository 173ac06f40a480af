// RgbaImage: a decoded picture in memory, 4 bytes R, G, B, A per pixel, top row
// first.  Every picture that enters the engine passes through one: the BMP and
// PNG readers fill it, and sprites, backgrounds, off-screen targets and font
// glyphs are cut from it into RGB565 surfaces.
#pragma once

#include <cstdint>

// Pictures larger than these are refused before anything is allocated: a
// surface of the largest accepted picture still fits the handheld's memory.
inline constexpr int kMaxImageSide = 8192;
inline constexpr std::int64_t kMaxImagePixels = 8 * 1024 * 1024;

// The colour key meaning "no transparent colour"; real keys are 0xBBGGRR.
inline constexpr std::uint32_t kNoColourKey = 0xFFFFFFFFu;

class RgbaImage {
public:
    RgbaImage() = default;
    ~RgbaImage() { Clear(); }
    RgbaImage(const RgbaImage&) = delete;
    RgbaImage& operator=(const RgbaImage&) = delete;

    // Makes the picture width x height with every byte 0.  The block is reused
    // when it is large enough, else replaced without copying.  A size outside
    // 1..kMaxImageSide per side or above kMaxImagePixels, or a failed
    // allocation, empties the picture and returns false.
    bool Resize(int newWidth, int newHeight);
    // Frees the block: width, height and capacity 0.
    void Clear();

    std::uint8_t* Pixel(int x, int y) { return data + (static_cast<std::int64_t>(y) * width + x) * 4; }
    const std::uint8_t* Pixel(int x, int y) const {
        return data + (static_cast<std::int64_t>(y) * width + x) * 4;
    }

    // Decodes a PNG file (png_read.cpp); key: a 0xBBGGRR colour that becomes
    // transparent in RGB pictures, or kNoColourKey.  1 loaded, 0 not (empty).
    int LoadPngImage(const char* fileName, std::uint32_t key);
    // Draws the built-in font picture: 128 x 64, 16 x 8 cells of 8 x 8 pixels.
    void BuildBuiltinFontImage();

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t* data = nullptr;
    std::int32_t capacity = 0;
};

// True when width x height is a picture size the engine accepts.
bool ImageSizeAccepted(std::int64_t width, std::int64_t height);
