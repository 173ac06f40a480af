// Interim blitter: the copies done by the processor.  Replaced by the handheld
// layer's blitter.
#include "platform/gp2x/gp2x_blitter.h"
#include "platform/gp2x/gp2x_display.h"

void* UpperPhysicalToVirtual(std::uint32_t physical);

namespace {
void Copy(std::uint32_t source, int sx, int sy, int pitch, int dx, int dy, int w, int h, bool keyed,
          std::uint16_t key) {
    // Mapped once per call; each source row is then reached by a byte offset from this base.
    auto* base = static_cast<const std::uint8_t*>(UpperPhysicalToVirtual(source));
    for (int r = 0; r < h; ++r) {
        // The row offset counts bytes and sx counts 16-bit pixels: sy 3, pitch 640 and sx 5 start
        // 1920 + 10 = 1930 bytes into the mapping.
        auto* src = reinterpret_cast<const std::uint16_t*>(base + (sy + r) * pitch) + sx;
        // Destination rows step by gDisplay.width pixels, not by a byte pitch.
        std::uint16_t* dst = gDisplay.backBuffer + (dy + r) * gDisplay.width + dx;
        // A plain copy passes keyed false, so it writes every pixel of the row.
        for (int c = 0; c < w; ++c)
            if (!keyed || src[c] != key) dst[c] = src[c];
    }
}
}  // namespace

void BlitterCopy(std::uint32_t source, int sx, int sy, int pitch, int dx, int dy, int w, int h) {
    Copy(source, sx, sy, pitch, dx, dy, w, h, false, 0);
}

void BlitterCopyKeyed(std::uint32_t source, int sx, int sy, int pitch, int dx, int dy, int w, int h,
                      std::uint16_t key) {
    Copy(source, sx, sy, pitch, dx, dy, w, h, true, key);
}
