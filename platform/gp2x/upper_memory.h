// The upper-memory allocator of the handheld.
//
// The 32 MB of physical memory from 0x02000000 to 0x03FFFFFF are mapped
// through /dev/mem and handed out in runs of 1 KB blocks.  Memory from here has
// a known physical address, so the hardware blitter can read it; the two
// display frame buffers lie inside the window at fixed addresses and are
// reserved, together with two other runs the hardware uses.  Every surface's
// pixels and row flags and the display's depth buffer come from here.
//
// The block table holds, for each allocated run, its length in blocks at the
// run's first block and 0 everywhere else; the first-fit search jumps over
// whole runs.  No header lies in the window, so addresses stay 1 KB aligned.
// Only the main thread allocates.  The allocator fills the surface-memory
// role (platform/surface_memory.h) on the handheld.
#pragma once

#include <cstdint>

inline constexpr int kUpperBlockCount = 32768;
inline constexpr std::uint32_t kUpperBlockSize = 1024;
inline constexpr std::uint32_t kUpperWindowPhysical = 0x02000000;
inline constexpr std::uint32_t kUpperWindowSize = 0x02000000;

extern std::int32_t UpperBlockTable[kUpperBlockCount];

// Loads the memory-mapping module when needed, maps the window, clears the
// table and reserves the hardware's runs.  Does nothing when already mapped.
// When the window cannot be mapped the allocator stays unusable: every
// allocation answers null.
void InitUpperMemory();
// Closes the /dev/mem handle and forgets the window (the mapping stays).
void ReleaseUpperMemory();

// First fit of ((size - 1) >> 10) + 1 blocks, not cleared; null when no run is
// free ("UpperMalloc out of mem!").  A size of 0 always fails.
void* UpperMalloc(std::uint32_t size);
// The same, with the first size bytes set to 0.
void* UpperMallocZeroed(std::uint32_t size);
// Releases the run whose first block holds p; pointers outside the window and
// the reserved runs are refused with a message on standard error.
void UpperFree(void* p);
// Bytes recorded for the block holding p (0 inside a run past its first block),
// -1 for a pointer outside the window.
int GetUpperSize(const void* p);
// The physical address of p, as the blitter wants it.
std::uint32_t UpperToPhysical(const void* p);

// The window's base (null while not mapped) and the /dev/mem handle that the
// display's mappings use (-1 while not open).
std::uint8_t* UpperMemoryBase();
int UpperMemoryDevice();
