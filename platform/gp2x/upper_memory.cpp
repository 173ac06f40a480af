// The upper-memory allocator (see upper_memory.h).
#include "platform/gp2x/upper_memory.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "host/gp2x/gp2x_machine.h"
#include "platform/surface_memory.h"
#include "runtime/engine_log.h"

std::int32_t UpperBlockTable[kUpperBlockCount];

namespace {

std::uint8_t* g_base = nullptr;
int g_memoryDevice = -1;

struct ReservedRun {
    int first;
    int length;
};
// The hardware's runs: 512 KB at 0x03000000, the two frame buffers at
// 0x03101000 and 0x03381000 (153,600 bytes each) and 32 KB at 0x03600000.
constexpr ReservedRun kReservedRuns[] = {{16384, 512}, {17412, 150}, {19972, 150}, {22528, 32}};

bool InReservedRun(std::uint32_t block) {
    for (const ReservedRun& r : kReservedRuns)
        if (block >= static_cast<std::uint32_t>(r.first) && block < static_cast<std::uint32_t>(r.first + r.length))
            return true;
    return false;
}

// The module that makes the window usable: modprobe on the Open2X firmware,
// insmod elsewhere when its device is missing.
void LoadMemoryModule() {
    int marker = gp2xhost::OpenDevice("/etc/open2x", O_RDONLY);
    if (marker >= 0) {
        gp2xhost::CloseDevice(marker);
        LogLine("On Open2X modprobing mmuhack.o");
        gp2xhost::RunShellCommand("/sbin/modprobe mmuhack");
        return;
    }
    int module = gp2xhost::OpenDevice("/dev/mmuhack", O_RDWR);
    if (module >= 0) {
        gp2xhost::CloseDevice(module);
        return;
    }
    gp2xhost::RunShellCommand("/sbin/insmod mmuhack.o");
    module = gp2xhost::OpenDevice("/dev/mmuhack", O_RDWR);
    if (module >= 0)
        gp2xhost::CloseDevice(module);
    else
        LogLine("MMU hack failed");
}

// The offset of p in the window, or false when p lies outside (or nothing is
// mapped).
bool WindowOffset(const void* p, std::uint32_t& offset) {
    if (!g_base) return false;
    std::uintptr_t delta = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(g_base);
    if (delta >= kUpperWindowSize) return false;
    offset = static_cast<std::uint32_t>(delta);
    return true;
}

void* Allocate(std::uint32_t size) {
    const std::uint32_t n = ((size - 1u) >> 10) + 1u;
    std::uint32_t i = 0;
    if (g_base) {
        for (;;) {
            while (i < kUpperBlockCount && UpperBlockTable[i] != 0) i += static_cast<std::uint32_t>(UpperBlockTable[i]);
            if (i >= kUpperBlockCount || n > kUpperBlockCount - i) break;
            std::uint32_t used = 0;
            for (std::uint32_t j = i + 1; j < i + n; ++j) {
                if (UpperBlockTable[j] != 0) {
                    used = j;
                    break;
                }
            }
            if (used == 0) {
                UpperBlockTable[i] = static_cast<std::int32_t>(n);
                return g_base + static_cast<std::size_t>(i) * kUpperBlockSize;
            }
            i = used;
        }
    }
    LogFormat("UpperMalloc out of mem!");
    return nullptr;
}

}  // namespace

void InitUpperMemory() {
    if (g_base) return;
    LoadMemoryModule();
    g_memoryDevice = gp2xhost::OpenDevice("/dev/mem", O_RDWR);
    void* window = g_memoryDevice >= 0 ? gp2xhost::MapPhysical(g_memoryDevice, kUpperWindowSize, kUpperWindowPhysical)
                                       : nullptr;
    if (!window) {
        // Without the window nothing can be handed out: stay unmapped, so every
        // allocation answers null instead of pointing into nowhere.
        std::fprintf(stderr, "Could not map /dev/mem\n");
        if (g_memoryDevice >= 0) gp2xhost::CloseDevice(g_memoryDevice);
        g_memoryDevice = -1;
        return;
    }
    g_base = static_cast<std::uint8_t*>(window);
    LogFormat("Got /dev/mem at %p\n", window);
    std::memset(UpperBlockTable, 0, sizeof UpperBlockTable);
    for (const ReservedRun& r : kReservedRuns) UpperBlockTable[r.first] = r.length;
}

void ReleaseUpperMemory() {
    if (!g_base) return;
    gp2xhost::CloseDevice(g_memoryDevice);
    g_memoryDevice = -1;
    g_base = nullptr;
}

void* UpperMalloc(std::uint32_t size) { return Allocate(size); }

void* UpperMallocZeroed(std::uint32_t size) {
    void* p = Allocate(size);
    if (p) std::memset(p, 0, size);
    return p;
}

void UpperFree(void* p) {
    std::uint32_t offset;
    if (!WindowOffset(p, offset) || InReservedRun(offset / kUpperBlockSize)) {
        std::fprintf(stderr, "UpperFree of not UpperMalloced mem: %p\n", p);
        return;
    }
    if (offset % kUpperBlockSize != 0) std::fprintf(stderr, "delete error: %p\n", p);
    UpperBlockTable[offset / kUpperBlockSize] = 0;
}

int GetUpperSize(const void* p) {
    std::uint32_t offset;
    if (!WindowOffset(p, offset)) {
        std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", p);
        return -1;
    }
    return UpperBlockTable[offset / kUpperBlockSize] * static_cast<int>(kUpperBlockSize);
}

std::uint32_t UpperToPhysical(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(g_base)) +
           kUpperWindowPhysical;
}

std::uint8_t* UpperMemoryBase() { return g_base; }
int UpperMemoryDevice() { return g_memoryDevice; }

// The handheld's surface memory is upper memory: the blitter copies pictures
// from it by physical address.
void* SurfaceAlloc(std::uint32_t size) { return UpperMalloc(size); }

void SurfaceFree(void* p) {
    if (p) UpperFree(p);
}
