// The handheld's 2D blitter: fills and copies rectangles of 16-bit pixels
// between physical addresses, optionally skipping one transparent colour.
//
// Each operation writes its command words, waits until the blitter is idle,
// starts it, waits for it to finish and then runs the completion operation, so
// the CPU may touch the back buffer as soon as a function returns.  The words
// and their order are the hardware's format.  Destinations of fills and copies
// lie in the display's back buffer (stride 640 bytes); no operation clips: the
// callers do.
#pragma once

#include <cstdint>

// Blitter word offsets.
namespace blitreg {
inline constexpr std::uint32_t kDestinationControl = 0x00;
inline constexpr std::uint32_t kDestinationAddress = 0x04;
inline constexpr std::uint32_t kDestinationStride = 0x08;
inline constexpr std::uint32_t kSourceControl = 0x0C;
inline constexpr std::uint32_t kSourceAddress = 0x10;
inline constexpr std::uint32_t kSourceStride = 0x14;
inline constexpr std::uint32_t kPatternControl = 0x20;
inline constexpr std::uint32_t kForeground = 0x24;
inline constexpr std::uint32_t kBackground = 0x28;
inline constexpr std::uint32_t kSize = 0x2C;
inline constexpr std::uint32_t kControl = 0x30;
inline constexpr std::uint32_t kStatus = 0x34;
}  // namespace blitreg

// Copies the w x h rectangle at (sx, sy) of the picture at sourcePhysical
// (sourcePitch bytes per row) to (dx, dy) of the back buffer.
void BlitterCopy(std::uint32_t sourcePhysical, int sx, int sy, int sourcePitch, int dx, int dy, int w, int h);
// The same, leaving the destination where the source pixel equals key.
void BlitterCopyKeyed(std::uint32_t sourcePhysical, int sx, int sy, int sourcePitch, int dx, int dy, int w, int h,
                      std::uint16_t key);
// Fills w x h pixels at (x, y) of the back buffer with colour.
void BlitterFill(int x, int y, int w, int h, std::uint16_t colour);
// The whole 320 x 240 back buffer becomes 0.
void BlitterClear();
// The operation the display runs once when it opens.
void BlitterStartUp();
// Waits until the blitter is idle.
void BlitterWaitIdle();
// Waits for idle and runs the completion operation on its own.
void BlitterComplete();
