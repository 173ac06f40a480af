// The state of the simulated handheld, shared by the units of the host layer
// (not for the platform code, which reaches the machine through
// gp2x_machine.h, gp2x_chip.h and gp2x_presentation.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/gp2x/gp2x_chip.h"
#include "host/gp2x/gp2x_machine.h"

namespace gp2xhost {

struct MachineState {
    std::uint8_t* upperMemory = nullptr;  // kUpperMemorySize bytes
    alignas(16) std::uint8_t chipRegisters[kChipRegistersSize] = {};
    alignas(16) std::uint8_t blitterRegisters[kBlitterSize] = {};

    MachineSetup setup;
    bool moduleLoaded = false;
    std::map<int, std::string> openHandles;
    int nextHandle = 100;
    std::vector<std::string> activity;

    std::vector<IoAccess> trace;  // while detail::ioWatch.tracing
    int blitterBusyReads = 0;
    BlitterCounts blitter;
};

// The one machine, made on first use and never destroyed, so that the
// display's shutdown at exit still finds it.
MachineState& Machine();

namespace detail {
extern MachineState* madeMachine;
}  // namespace detail
// The machine when it has been made, else null.  The register functions run
// for every register access the platform code makes (dozens per blitter
// operation); they look here instead of paying for Machine()'s first-use test,
// and an address can lie in a register block only once the machine exists.
inline MachineState* MachineIfMade() { return detail::madeMachine; }

// Runs the operation described by the blitter's command words (64 words, by
// byte offset / 4); false when it was refused.
bool RunBlitterOperation(MachineState& machine);

// Shows the frame buffer at the given physical address (the display start
// address was written).
void ShowFrame(std::uint32_t physical);

}  // namespace gp2xhost
