// The upper-memory allocator: the 32 MB window of physical memory that the
// hardware blitter can read, handed out in 1 KB blocks.
#pragma once

#include <cstdint>

void InitUpperMemory();
void ReleaseUpperMemory();
void* UpperMalloc(std::uint32_t size);
void* UpperMallocZeroed(std::uint32_t size);
void UpperFree(void* p);
int GetUpperSize(const void* p);
std::uint32_t UpperToPhysical(const void* p);
