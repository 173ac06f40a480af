// The simulated handheld: its physical memory, its device files and the shell
// commands the platform layer runs, on Linux and without touching the host's
// devices.
//
// The handheld's platform code maps memory through /dev/mem, loads a kernel
// module with insmod or modprobe and probes device files.  Here those requests
// come to this layer instead, which answers them from one simulated machine:
//   - the 32 MB of upper memory (physical 0x02000000..0x03FFFFFF, the two
//     display frame buffers included) are one block of process memory;
//   - the system chip's 64 KB register block (physical 0xC0000000) and the
//     blitter's 256 bytes (0xE0020000) are memory too, with the small
//     simulation of gp2x_chip.h behind them;
//   - device files and commands are looked up in a table: nothing real is
//     opened, loaded or run.
// Handles returned by OpenDevice are numbers of the simulation, never host
// file descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gp2xhost {

// The physical address map.
inline constexpr std::uint32_t kUpperMemoryPhysical = 0x02000000;
inline constexpr std::uint32_t kUpperMemorySize = 0x02000000;
inline constexpr std::uint32_t kChipRegistersPhysical = 0xC0000000;
inline constexpr std::uint32_t kChipRegistersSize = 0x10000;
inline constexpr std::uint32_t kBlitterPhysical = 0xE0020000;
inline constexpr std::uint32_t kBlitterSize = 0x100;

// How the simulated machine starts out (tests choose other set-ups).
struct MachineSetup {
    bool open2xFirmware = false;  // "/etc/open2x" exists
    bool moduleLoaded = false;    // the memory-mapping module is already in
    bool moduleLoads = true;      // insmod and modprobe of it succeed
    bool memoryDevice = true;     // "/dev/mem" can be opened
};

// Puts the machine back to its power-on state with the given set-up: memory
// and registers zero, no device open, the activity record empty.
void ResetMachine(const MachineSetup& setup = MachineSetup{});

// Opens a device or system file of the handheld (flags as for open(2));
// returns a handle, or -1 when the file is not there.
int OpenDevice(const char* path, int flags);
// Closes a handle from OpenDevice; 0 on success, -1 for an unknown handle.
int CloseDevice(int handle);
// Runs a command line of the handheld's shell; returns its wait status as
// system(3) would.  Only the module-loading commands are known; everything
// else answers "not found" (127) without running anything.
int RunShellCommand(const char* command);
// Maps length bytes of physical memory through an open "/dev/mem" handle;
// null when the handle is not /dev/mem or the range does not lie wholly inside
// one of the simulated regions.
void* MapPhysical(int handle, std::size_t length, std::uint32_t physical);

// The simulated memory behind a physical range, or null when the range does
// not lie wholly inside the upper memory.
std::uint8_t* UpperMemoryAt(std::uint64_t physical, std::uint64_t length);

// What the platform code asked of the machine, one line per request:
// "open <path>", "open <path> failed", "close <path>", "shell <command>",
// "map 0x<physical> 0x<length>", "map ... failed".
const std::vector<std::string>& MachineActivity();

}  // namespace gp2xhost
