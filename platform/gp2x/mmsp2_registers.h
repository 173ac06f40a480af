// Access to the handheld's mapped hardware registers: the system chip's 64 KB
// block of 16-bit registers and the blitter's 256 bytes of 32-bit words, both
// mapped by the display's Open.  Registers are named by their byte offset in
// the block, as the hardware documents them; every access goes through the
// host's register functions so that the simulated chip sees it.
#pragma once

#include <cstdint>

#include "host/gp2x/gp2x_chip.h"

// The mapped blocks (null until the display is opened).  Other units (the
// platform queries) read the chip's registers through the same pointer.
extern volatile std::uint16_t* gChipRegisters;
extern volatile std::uint32_t* gBlitterRegisters;

inline std::uint16_t ReadChipRegister(std::uint32_t offset) {
    return gp2xhost::IoRead16(reinterpret_cast<volatile std::uint8_t*>(gChipRegisters) + offset);
}
inline void WriteChipRegister(std::uint32_t offset, std::uint16_t value) {
    gp2xhost::IoWrite16(reinterpret_cast<volatile std::uint8_t*>(gChipRegisters) + offset, value);
}
inline std::uint32_t ReadBlitterWord(std::uint32_t offset) {
    return gp2xhost::IoRead32(reinterpret_cast<volatile std::uint8_t*>(gBlitterRegisters) + offset);
}
inline void WriteBlitterWord(std::uint32_t offset, std::uint32_t value) {
    gp2xhost::IoWrite32(reinterpret_cast<volatile std::uint8_t*>(gBlitterRegisters) + offset, value);
}
