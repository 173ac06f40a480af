// RgbaImage storage: the one place that allocates a picture's block, so the size
// checks guard every reader.
#include "gfx2d/rgba_image.h"

#include <cstdlib>
#include <cstring>

// The sides are tested before the product, so the product is at most 8192 × 8192 and cannot
// overflow; 4096 × 4096 still fails, being 16M pixels against the 8M limit.
bool ImageSizeAccepted(std::int64_t w, std::int64_t h) {
    return w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

bool RgbaImage::Resize(int newWidth, int newHeight) {
    if (!ImageSizeAccepted(newWidth, newHeight)) {
        Clear();
        return false;
    }
    // At most 8M pixels × 4 bytes, so capacity fits 32 bits.
    std::int64_t n = static_cast<std::int64_t>(newWidth) * newHeight * 4;
    // A smaller request keeps the larger block, but the memset below still zeroes only the n bytes
    // in use.
    if (capacity < n) {
        std::free(data);
        data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(n)));
        if (!data) {
            // The old block is already freed, so data stays null here.
            width = height = capacity = 0;
            return false;
        }
        capacity = static_cast<std::int32_t>(n);
    }
    width = newWidth;
    height = newHeight;
    std::memset(data, 0, static_cast<std::size_t>(n));
    return true;
}

void RgbaImage::Clear() {
    std::free(data);
    data = nullptr;
    width = height = capacity = 0;
}
