// Interim upper memory: a 32 MB window in ordinary memory with the allocator's
// first-fit block table.  Replaced by the handheld layer's allocator.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gp2x/upper_memory.h"

namespace {
// This is a 32 MB window of 32768 blocks of 1 KB at the mapped allocator's physical base, so
// UpperToPhysical and UpperPhysicalToVirtual undo each other's offset.
constexpr std::uint32_t kWindow = 0x2000000, kBlocks = 32768, kPhysical = 0x02000000;
std::uint8_t* gBase = nullptr;
std::int32_t gTable[kBlocks];
}  // namespace

void* UpperPhysicalToVirtual(std::uint32_t physical) { return gBase + (physical - kPhysical); }

void InitUpperMemory() {
    if (gBase) return;
    gBase = static_cast<std::uint8_t*>(std::aligned_alloc(1024, kWindow));
    std::memset(gTable, 0, sizeof gTable);
    // These reserve the hardware's runs, with each length stored at the run's first block. For
    // example, block 16384 lies at physical 0x02000000 + 16384 × 1024 = 0x03000000.
    gTable[16384] = 512;
    gTable[17412] = 150;
    gTable[19972] = 150;
    gTable[22528] = 32;
}

void ReleaseUpperMemory() {}

void* UpperMalloc(std::uint32_t size) {
    // The window is made on first use, so callers need not call InitUpperMemory first.
    InitUpperMemory();
    // A size of 1025 gives 2 blocks. A size of 0 wraps to (0xFFFFFFFF >> 10) + 1 = 4194304 blocks,
    // which is more than the window, so it fails.
    std::uint32_t n = ((size - 1) >> 10) + 1;
    std::uint32_t i = 0;
    for (;;) {
        while (i < kBlocks && gTable[i] != 0) i += static_cast<std::uint32_t>(gTable[i]);
        if (i >= kBlocks || n > kBlocks - i) {
            std::printf("UpperMalloc out of mem!");
            return nullptr;
        }
        std::uint32_t j = i + 1;
        while (j < i + n && gTable[j] == 0) ++j;
        if (j == i + n) break;
        i = j;
    }
    gTable[i] = static_cast<std::int32_t>(n);
    return gBase + static_cast<std::size_t>(i) * 1024;
}

void* UpperMallocZeroed(std::uint32_t size) {
    void* p = UpperMalloc(size);
    if (p) std::memset(p, 0, size);
    return p;
}

void UpperFree(void* p) {
    std::uint32_t offset = static_cast<std::uint32_t>(static_cast<std::uint8_t*>(p) - gBase);
    if (!gBase || offset >= kWindow) return;
    // Only the first block's entry is cleared, since blocks past it inside a run already hold 0.
    gTable[offset / 1024] = 0;
}

int GetUpperSize(const void* p) {
    std::uint32_t offset = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(p) - gBase);
    // For a block inside a run past its first block, this answers 0.
    return offset >= kWindow ? -1 : gTable[offset / 1024] * 1024;
}

std::uint32_t UpperToPhysical(const void* p) {
    return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(p) - gBase) + kPhysical;
}
