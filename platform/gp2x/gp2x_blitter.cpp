// The blitter operations (see gp2x_blitter.h).
//
// A rectangle starts on a 4-byte boundary; bit 4 of a control word tells the
// blitter to begin at the word's second pixel.  That bit is taken from the real
// start address, row offset included: a source row of odd length makes every
// other row start mid-word even when x is even.
#include "platform/gp2x/gp2x_blitter.h"

#include "platform/gp2x/gp2x_display.h"
#include "platform/gp2x/mmsp2_registers.h"

namespace {

// Bytes per back-buffer row: 320 pixels of 2 bytes.
constexpr std::uint32_t kScreenStride = 640;
constexpr std::uint32_t kFirstFrameBuffer = 0x03101000;
constexpr std::uint32_t kSixteenBitPixels = 0x20;
constexpr std::uint32_t kOddPixelBit = 0x10;

// Bit 1 of a byte address is set when the pixel is the second halfword of its 4-byte word.
std::uint32_t OddPixelBit(std::uint32_t address) { return (address & 2u) ? kOddPixelBit : 0u; }

std::uint32_t SizeWord(int w, int h) {
    // Height goes in the upper 16 bits and width in the lower; a width above 0xFFFF keeps only its
    // low bits.
    return (static_cast<std::uint32_t>(h) << 16) | (static_cast<std::uint32_t>(w) & 0xFFFFu);
}

// Address of pixel (x, y) of the back buffer.
std::uint32_t BackBufferAddress(int x, int y) {
    // For example, pixel (3, 2) lies at gBackPhysical + 1280 + 6.
    return gBackPhysical + static_cast<std::uint32_t>(y) * kScreenStride + static_cast<std::uint32_t>(x) * 2u;
}

void WriteDestination(int x, int y) {
    std::uint32_t address = BackBufferAddress(x, y);
    // The address goes out rounded down to a 4-byte boundary and the control word carries the
    // half-word step: an address 6 above a boundary goes out as boundary plus 4, with the
    // odd-pixel bit set.
    WriteBlitterWord(blitreg::kDestinationAddress, address & ~3u);
    WriteBlitterWord(blitreg::kDestinationControl, kSixteenBitPixels | OddPixelBit(address));
    WriteBlitterWord(blitreg::kDestinationStride, kScreenStride);
}

void Start() {
    // Writing 1 to the status word starts the operation; the wait then spins until bit 0 reads
    // clear, so Start returns only once the blitter has finished.
    WriteBlitterWord(blitreg::kStatus, 1);
    BlitterWaitIdle();
}

void RunCompletion() {
    // The completion writes its own destination, source, pattern, colour, size and control words,
    // so each operation must set its words afresh before it starts.
    WriteBlitterWord(blitreg::kDestinationControl, 0x60);
    WriteBlitterWord(blitreg::kDestinationAddress, kFirstFrameBuffer);
    WriteBlitterWord(blitreg::kDestinationStride, 4);
    WriteBlitterWord(blitreg::kSourceControl, 0x120);
    WriteBlitterWord(blitreg::kPatternControl, 0x30);
    WriteBlitterWord(blitreg::kForeground, 0xFFFFFFFFu);
    WriteBlitterWord(blitreg::kBackground, 0xFFFFFFFFu);
    WriteBlitterWord(blitreg::kSize, 0x00010020);
    WriteBlitterWord(blitreg::kControl, 0x7AA);
    Start();
}

// The words are written; wait, start, wait, complete.
void Run() {
    BlitterWaitIdle();
    Start();
    RunCompletion();
}

void Copy(std::uint32_t source, int sx, int sy, int pitch, int dx, int dy, int w, int h, std::uint32_t control) {
    // Without the register mapping every blitter function returns at once and draws nothing.
    if (!gBlitterRegisters) return;
    // The pitch counts bytes and sx counts pixels: with sx 0, sy 1 and a pitch of 34 from a
    // 4-aligned source, start is source + 34, sent as source + 32 with the odd-pixel bit set.
    std::uint32_t start = source + static_cast<std::uint32_t>(sy) * static_cast<std::uint32_t>(pitch) +
                          static_cast<std::uint32_t>(sx) * 2u;
    WriteDestination(dx, dy);
    WriteBlitterWord(blitreg::kSourceAddress, start & ~3u);
    WriteBlitterWord(blitreg::kSourceStride, static_cast<std::uint32_t>(pitch));
    WriteBlitterWord(blitreg::kPatternControl, 0);
    WriteBlitterWord(blitreg::kSourceControl, 0x1A0 | OddPixelBit(start));
    // The control word comes from the caller and selects a plain or a keyed copy.
    WriteBlitterWord(blitreg::kControl, control);
    WriteBlitterWord(blitreg::kSize, SizeWord(w, h));
    Run();
}

}  // namespace

void BlitterWaitIdle() {
    if (!gBlitterRegisters) return;
    // Polls bit 0 with no time limit.
    while (ReadBlitterWord(blitreg::kStatus) & 1u) {
    }
}

void BlitterComplete() {
    if (!gBlitterRegisters) return;
    BlitterWaitIdle();
    // The same completion that Run performs, here without an operation before it.
    RunCompletion();
}

void BlitterCopy(std::uint32_t sourcePhysical, int sx, int sy, int sourcePitch, int dx, int dy, int w, int h) {
    Copy(sourcePhysical, sx, sy, sourcePitch, dx, dy, w, h, 0x7CC);
}

void BlitterCopyKeyed(std::uint32_t sourcePhysical, int sx, int sy, int sourcePitch, int dx, int dy, int w, int h,
                      std::uint16_t key) {
    // The key sits in the upper 16 bits of the control word and the operation code in the lower
    // 16.
    Copy(sourcePhysical, sx, sy, sourcePitch, dx, dy, w, h, (static_cast<std::uint32_t>(key) << 16) | 0xFCC);
}

void BlitterFill(int x, int y, int w, int h, std::uint16_t colour) {
    if (!gBlitterRegisters) return;
    WriteDestination(x, y);
    WriteBlitterWord(blitreg::kSourceControl, 0);
    WriteBlitterWord(blitreg::kPatternControl, 0x30);
    // The 16-bit colour goes into both colour words, zero-extended to 32 bits.
    WriteBlitterWord(blitreg::kForeground, colour);
    WriteBlitterWord(blitreg::kBackground, colour);
    WriteBlitterWord(blitreg::kSize, SizeWord(w, h));
    WriteBlitterWord(blitreg::kControl, 0x7F0);
    Run();
}

void BlitterClear() {
    if (!gBlitterRegisters) return;
    // Starts at pixel (0, 0), so no rounding or odd-pixel bit is needed.
    WriteBlitterWord(blitreg::kDestinationAddress, gBackPhysical);
    WriteBlitterWord(blitreg::kDestinationControl, kSixteenBitPixels);
    WriteBlitterWord(blitreg::kDestinationStride, kScreenStride);
    WriteBlitterWord(blitreg::kPatternControl, 0x30);
    WriteBlitterWord(blitreg::kForeground, 0);
    WriteBlitterWord(blitreg::kBackground, 0);
    // In SizeWord's layout this is height 240 and width 320, the whole back buffer.
    WriteBlitterWord(blitreg::kSize, 0x00F00140);
    WriteBlitterWord(blitreg::kControl, 0x3F0);
    Run();
}

void BlitterStartUp() {
    // Ends with Start, which waits for the operation, but unlike Run it runs no completion
    // afterwards.
    if (!gBlitterRegisters) return;
    WriteBlitterWord(blitreg::kDestinationControl, 0x60);
    WriteBlitterWord(blitreg::kDestinationAddress, kFirstFrameBuffer);
    WriteBlitterWord(blitreg::kSourceControl, 0x100);
    WriteBlitterWord(blitreg::kPatternControl, 0);
    WriteBlitterWord(blitreg::kSize, 0x00010008);
    WriteBlitterWord(blitreg::kControl, 0x3AA);
    Start();
}
