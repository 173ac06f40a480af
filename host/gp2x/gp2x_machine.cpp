// The simulated handheld's memory, device files and shell commands (see
// gp2x_machine.h).
#include "host/gp2x/gp2x_machine.h"

#include "host/gp2x/gp2x_devices.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/gp2x/machine_state.h"

namespace gp2xhost {

namespace {

// The three paths OpenDevice answers from its own table; each is present only while its set-up
// flag is on, or, for the module device, once a module load has succeeded.
constexpr const char* kMemoryDevice = "/dev/mem";
constexpr const char* kModuleDevice = "/dev/mmuhack";
constexpr const char* kOpen2xMarker = "/etc/open2x";

// Only these two exact command lines count as loading the module; any other text, even with an
// extra space, gets the "not found" status from RunShellCommand.
bool IsModuleLoadCommand(const char* command) {
    return std::strcmp(command, "/sbin/insmod mmuhack.o") == 0 || std::strcmp(command, "/sbin/modprobe mmuhack") == 0;
}

// Writes at least eight upper-case hex digits for the activity record, so 0x2000000 appears as
// "0x02000000"; larger values keep all their digits.
std::string Hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

namespace detail {
MachineState* madeMachine = nullptr;
}  // namespace detail

MachineState& Machine() {
    // Built once, on the first call, and never freed. The 32 MB of upper memory is reserved with
    // MAP_NORESERVE, so pages cost nothing until touched. A failed mapping ends the process
    // because no later call could work without it. The watched addresses in ioWatch can be taken
    // here because the register arrays live inside this heap object and never move afterwards.
    static MachineState* machine = [] {
        auto* m = new MachineState();
        void* block = ::mmap(nullptr, kUpperMemorySize, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED) {
            std::fprintf(stderr, "simulated handheld: no room for its memory\n");
            std::abort();
        }
        m->upperMemory = static_cast<std::uint8_t*>(block);
        detail::madeMachine = m;
        detail::ioWatch.verticalBlank = reinterpret_cast<std::uintptr_t>(m->chipRegisters + kVerticalBlankRegister);
        detail::ioWatch.displayStartHigh =
            reinterpret_cast<std::uintptr_t>(m->chipRegisters + kDisplayStartHighRegister);
        detail::ioWatch.blitterStatus = reinterpret_cast<std::uintptr_t>(m->blitterRegisters + kBlitterStatusWord);
        return m;
    }();
    return *machine;
}

void ResetMachine(const MachineSetup& setup) {
    MachineState& m = Machine();
    // Dropping the pages of an anonymous mapping gives zero pages back.
    ::madvise(m.upperMemory, kUpperMemorySize, MADV_DONTNEED);
    std::memset(m.chipRegisters, 0, sizeof m.chipRegisters);
    std::memset(m.blitterRegisters, 0, sizeof m.blitterRegisters);
    m.setup = setup;
    // Copied from the set-up so that a test can start with the module already in; RunShellCommand
    // may later turn it on.
    m.moduleLoaded = setup.moduleLoaded;
    // Open handles are forgotten without any "close" record. nextHandle is not reset, so a number
    // handed out before a reset is not handed out again.
    m.openHandles.clear();
    m.activity.clear();
    detail::ioWatch.tracing = false;
    m.trace.clear();
    m.blitterBusyReads = 0;
    m.blitter = BlitterCounts{};
}

int OpenDevice(const char* path, int flags) {
    MachineState& m = Machine();
    (void)flags;
    const std::string name = path ? path : "";
    // The buttons, the touch screen and the probes have their own table.
    if (IsPeripheralPath(path)) {
        int handle = OpenPeripheral(path, flags);
        m.activity.push_back("open " + name + (handle < 0 ? " failed" : ""));
        return handle;
    }
    bool present = (name == kMemoryDevice && m.setup.memoryDevice) || (name == kModuleDevice && m.moduleLoaded) ||
                   (name == kOpen2xMarker && m.setup.open2xFirmware);
    if (!present) {
        m.activity.push_back("open " + name + " failed");
        return -1;
    }
    m.activity.push_back("open " + name);
    // Table handles count up from nextHandle and are entered in openHandles, which is what
    // MapPhysical and CloseDevice look them up in.
    int handle = m.nextHandle++;
    m.openHandles[handle] = name;
    return handle;
}

int CloseDevice(int handle) {
    MachineState& m = Machine();
    auto it = m.openHandles.find(handle);
    // A handle this table does not know is left to ClosePeripheral to accept or refuse.
    if (it == m.openHandles.end()) return ClosePeripheral(handle);
    m.activity.push_back("close " + it->second);
    m.openHandles.erase(it);
    return 0;
}

int RunShellCommand(const char* command) {
    MachineState& m = Machine();
    m.activity.push_back(std::string("shell ") + (command ? command : ""));
    if (command && IsModuleLoadCommand(command)) {
        // These are wait statuses as system(3) reports them, with the exit code shifted left by 8.
        // So 1 << 8 means exit status 1, a failed load, and 127 << 8 means the shell's "command
        // not found". A successful load makes "/dev/mmuhack" openable.
        if (!m.setup.moduleLoads) return 1 << 8;
        m.moduleLoaded = true;
        return 0;
    }
    return 127 << 8;
}

std::uint8_t* UpperMemoryAt(std::uint64_t physical, std::uint64_t length) {
    // Bounds are tested by subtraction, so physical plus length can never overflow. Example:
    // 0x03FFFFFF with length 2 gives offset 0x01FFFFFF, and 0x02000000 - 0x01FFFFFF = 1 < 2, so
    // the result is null.
    if (physical < kUpperMemoryPhysical) return nullptr;
    std::uint64_t offset = physical - kUpperMemoryPhysical;
    if (offset > kUpperMemorySize || length > kUpperMemorySize - offset) return nullptr;
    return Machine().upperMemory + offset;
}

void* MapPhysical(int handle, std::size_t length, std::uint32_t physical) {
    MachineState& m = Machine();
    std::string request = "map " + Hex(physical) + " " + Hex(length);
    auto it = m.openHandles.find(handle);
    void* mapped = nullptr;
    // Only a handle opened on /dev/mem can map. Each region is tried in turn, and the range must
    // fit in it whole. Example: 0xC000FFF0 with length 0x20 leaves only 0x10 bytes in the register
    // block, so that test fails, and UpperMemoryAt then rejects it as well.
    if (it != m.openHandles.end() && it->second == kMemoryDevice) {
        auto inside = [&](std::uint32_t base, std::uint32_t size) {
            return physical >= base && physical - base <= size && length <= size - (physical - base);
        };
        if (inside(kChipRegistersPhysical, kChipRegistersSize))
            mapped = m.chipRegisters + (physical - kChipRegistersPhysical);
        else if (inside(kBlitterPhysical, kBlitterSize))
            mapped = m.blitterRegisters + (physical - kBlitterPhysical);
        else
            mapped = UpperMemoryAt(physical, length);
    }
    // Every request is logged, whether it succeeds or fails.
    m.activity.push_back(mapped ? request : request + " failed");
    return mapped;
}

const std::vector<std::string>& MachineActivity() { return Machine().activity; }

}  // namespace gp2xhost
