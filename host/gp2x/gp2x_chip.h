// Register access on the simulated system chip.
//
// The platform code computes register addresses exactly as on the hardware
// (the mapped block plus the register's byte offset) and reads and writes them
// through these four functions, so the simulated chip can answer:
//   - every register reads back what was last written to it;
//   - bit 4 of register 0x1182, the vertical blank, comes and goes: each read
//     shows it the other way round, so a wait for its edge ends;
//   - a write of the high half of the display start address (0x2914, low half
//     in 0x2912) shows the frame buffer it points to (gp2x_presentation.h);
//   - a write of 1 to the blitter's status word (0x34) runs the operation its
//     command words describe; the busy bit then reads 1 once and 0 after.
// Addresses outside the two register blocks are plain memory accesses.
#pragma once

#include <cstdint>
#include <vector>

namespace gp2xhost {

// Register offsets the simulation reacts to.
inline constexpr std::uint32_t kVerticalBlankRegister = 0x1182;
inline constexpr std::uint16_t kVerticalBlankBit = 0x10;
inline constexpr std::uint32_t kDisplayStartLowRegister = 0x2912;
inline constexpr std::uint32_t kDisplayStartHighRegister = 0x2914;
inline constexpr std::uint32_t kBlitterStatusWord = 0x34;

namespace detail {
// The three registers whose accesses the simulation reacts to, by address,
// and whether a trace is being recorded.  Every register access of the
// platform code (dozens per blitter operation) is tested against them inline
// and is otherwise a plain load or store; only the rare ones call into the
// simulation.  The addresses are 0 until the machine is made.
struct IoWatch {
    std::uintptr_t verticalBlank = 0;
    std::uintptr_t displayStartHigh = 0;
    std::uintptr_t blitterStatus = 0;
    bool tracing = false;
};
extern IoWatch ioWatch;

std::uint16_t WatchedRead16(const volatile void* address);
void WatchedWrite16(volatile void* address, std::uint16_t value);
std::uint32_t WatchedRead32(const volatile void* address);
void WatchedWrite32(volatile void* address, std::uint32_t value);

inline bool Watched(const volatile void* address, std::uintptr_t watchedAddress) {
    return reinterpret_cast<std::uintptr_t>(address) == watchedAddress || ioWatch.tracing;
}
}  // namespace detail

inline std::uint16_t IoRead16(const volatile void* address) {
    return detail::Watched(address, detail::ioWatch.verticalBlank) ? detail::WatchedRead16(address)
                                                                    : *static_cast<const volatile std::uint16_t*>(address);
}
inline void IoWrite16(volatile void* address, std::uint16_t value) {
    if (detail::Watched(address, detail::ioWatch.displayStartHigh)) return detail::WatchedWrite16(address, value);
    *static_cast<volatile std::uint16_t*>(address) = value;
}
inline std::uint32_t IoRead32(const volatile void* address) {
    return detail::Watched(address, detail::ioWatch.blitterStatus) ? detail::WatchedRead32(address)
                                                                   : *static_cast<const volatile std::uint32_t*>(address);
}
inline void IoWrite32(volatile void* address, std::uint32_t value) {
    if (detail::Watched(address, detail::ioWatch.blitterStatus)) return detail::WatchedWrite32(address, value);
    *static_cast<volatile std::uint32_t*>(address) = value;
}

// One register access, as recorded while a trace runs.
struct IoAccess {
    char block;             // 'C' chip registers, 'B' blitter
    bool write;
    std::uint32_t offset;   // byte offset in the block
    std::uint32_t value;    // written, or read back
    bool operator==(const IoAccess&) const = default;
};

// Starts recording every access to the two blocks (clearing what was there).
void StartIoTrace();
// Stops recording and hands over what was recorded.
std::vector<IoAccess> TakeIoTrace();

// Blitter operations run and operations refused because they reached outside
// the simulated memory or asked for something the blitter cannot do.
struct BlitterCounts {
    long run = 0;
    long refused = 0;
};
BlitterCounts BlitterActivity();

}  // namespace gp2xhost
