// The simulated blitter: runs the operation that its command words describe,
// on the simulated upper memory.
//
// Words by byte offset: 0x00 destination control (bit 4: start at the odd
// pixel of the aligned word), 0x04 destination address, 0x08 destination
// stride, 0x0C source control (bit 4 likewise), 0x10 source address, 0x14
// source stride, 0x24 foreground colour, 0x2C size (height << 16 | width),
// 0x30 control (raster operation in bits 0-7, mode in bits 8-11 with bit 11
// asking to skip source pixels equal to the key in bits 16-31).  Pixels are 16
// bits.  The raster operations the platform layer uses are 0xF0 (pattern: the
// foreground colour), 0xCC (source) and 0xAA (destination: nothing changes).
//
// Every row an operation touches must lie inside the simulated memory; an
// operation that would reach outside is refused as a whole and reported on
// standard error, so no mistake of the caller can write elsewhere.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/gp2x/machine_state.h"

namespace gp2xhost {

namespace {

enum : unsigned {
    kDestinationControl = 0x00 / 4,
    kDestinationAddress = 0x04 / 4,
    kDestinationStride = 0x08 / 4,
    kSourceControl = 0x0C / 4,
    kSourceAddress = 0x10 / 4,
    kSourceStride = 0x14 / 4,
    kForeground = 0x24 / 4,
    kSize = 0x2C / 4,
    kControl = 0x30 / 4,
};

constexpr std::uint32_t kOddPixelBit = 0x10;
constexpr std::uint32_t kTransparentMode = 0x800;
constexpr unsigned kRopPattern = 0xF0;
constexpr unsigned kRopSource = 0xCC;
constexpr unsigned kRopDestination = 0xAA;

std::uint32_t Word(const MachineState& m, unsigned index) {
    std::uint32_t v;
    std::memcpy(&v, m.blitterRegisters + index * 4, sizeof v);
    return v;
}

// The first pixel of a rectangle: the aligned address plus one pixel when the
// control word says the rectangle starts at the word's second pixel.
std::uint64_t StartOf(std::uint32_t address, std::uint32_t control) {
    return static_cast<std::uint64_t>(address) + ((control & kOddPixelBit) ? 2 : 0);
}

// The simulated memory of a rectangle of rows, or null when any of it lies
// outside.
std::uint8_t* RowsAt(std::uint64_t start, std::uint32_t stride, std::uint32_t width, std::uint32_t height) {
    std::uint64_t extent = static_cast<std::uint64_t>(height - 1) * stride + static_cast<std::uint64_t>(width) * 2;
    return UpperMemoryAt(start, extent);
}

bool Refuse(const char* what, std::uint64_t address) {
    std::fprintf(stderr, "simulated blitter: %s at 0x%08llX outside memory, operation refused\n", what,
                 static_cast<unsigned long long>(address));
    return false;
}

}  // namespace

bool RunBlitterOperation(MachineState& m) {
    const std::uint32_t control = Word(m, kControl);
    const unsigned rop = control & 0xFF;
    const std::uint32_t size = Word(m, kSize);
    const std::uint32_t width = size & 0xFFFF, height = size >> 16;
    if (rop == kRopDestination) return true;  // leaves the destination as it is
    if (rop != kRopPattern && rop != kRopSource) {
        std::fprintf(stderr, "simulated blitter: raster operation 0x%02X not supported, operation refused\n", rop);
        return false;
    }
    if (width == 0 || height == 0) return true;

    const std::uint64_t dstStart = StartOf(Word(m, kDestinationAddress), Word(m, kDestinationControl));
    const std::uint32_t dstStride = Word(m, kDestinationStride);
    std::uint8_t* dst = RowsAt(dstStart, dstStride, width, height);
    if (!dst) return Refuse("destination", dstStart);

    // Pixels are 16-bit and every start is even, so rows are filled and copied
    // as 16-bit words, which the compiler turns into wide stores.
    if (rop == kRopPattern) {
        const auto colour = static_cast<std::uint16_t>(Word(m, kForeground));
        // Rows that follow each other without a gap (the whole screen) are one
        // fill; a colour of two equal bytes is a byte fill.
        std::uint64_t rows = height, pixels = width;
        if (dstStride == static_cast<std::uint64_t>(width) * 2) {
            pixels *= rows;
            rows = 1;
        }
        for (std::uint64_t row = 0; row < rows; ++row) {
            std::uint8_t* p = dst + row * dstStride;
            if ((colour >> 8) == (colour & 0xFF))
                std::memset(p, colour & 0xFF, pixels * 2);
            else
                std::fill_n(reinterpret_cast<std::uint16_t*>(p), pixels, colour);
        }
        return true;
    }

    const std::uint64_t srcStart = StartOf(Word(m, kSourceAddress), Word(m, kSourceControl));
    const std::uint32_t srcStride = Word(m, kSourceStride);
    const std::uint8_t* src = RowsAt(srcStart, srcStride, width, height);
    if (!src) return Refuse("source", srcStart);
    const bool keyed = (control & kTransparentMode) != 0;
    const auto key = static_cast<std::uint16_t>(control >> 16);
    for (std::uint32_t row = 0; row < height; ++row) {
        std::uint8_t* d = dst + static_cast<std::uint64_t>(row) * dstStride;
        const std::uint8_t* s = src + static_cast<std::uint64_t>(row) * srcStride;
        if (!keyed) {
            std::memmove(d, s, static_cast<std::size_t>(width) * 2);
            continue;
        }
        auto* to = reinterpret_cast<std::uint16_t*>(d);
        const auto* from = reinterpret_cast<const std::uint16_t*>(s);
        if (d + static_cast<std::size_t>(width) * 2 <= s || s + static_cast<std::size_t>(width) * 2 <= d) {
            // Apart: every destination pixel is written, with its own value
            // where the source has the key, so the loop has no branch.
            for (std::uint32_t x = 0; x < width; ++x) to[x] = from[x] != key ? from[x] : to[x];
        } else {
            for (std::uint32_t x = 0; x < width; ++x)
                if (from[x] != key) to[x] = from[x];
        }
    }
    return true;
}

}  // namespace gp2xhost
