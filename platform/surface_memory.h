// The surface-memory role: where the pixels and row flags of pictures
// (Surface565) come from.
//
// The handheld takes them from upper memory, which its blitter reads by
// physical address, so that screen copies from a picture can go to the
// hardware; a program without such a blitter takes them from the C heap.  The
// memory is not cleared.
#pragma once

#include <cstdint>

// size bytes, or null when there is no room (a size of 0 is never granted).
void* SurfaceAlloc(std::uint32_t size);
// Gives back what SurfaceAlloc granted; null does nothing.
void SurfaceFree(void* p);
