// The simulated system chip: register reads and writes with the few reactions
// the platform code waits for (see gp2x_chip.h).
#include "host/gp2x/gp2x_chip.h"

#include <cstring>

#include "host/gp2x/machine_state.h"

namespace gp2xhost {

namespace {

struct Located {
    char block = 0;  // 0 when the address is in neither block
    std::uint32_t offset = 0;
};

Located Locate(const volatile void* address, std::size_t width) {
    MachineState& m = Machine();
    auto p = reinterpret_cast<std::uintptr_t>(address);
    auto chip = reinterpret_cast<std::uintptr_t>(m.chipRegisters);
    auto blitter = reinterpret_cast<std::uintptr_t>(m.blitterRegisters);
    if (p >= chip && p - chip + width <= kChipRegistersSize) return {'C', static_cast<std::uint32_t>(p - chip)};
    if (p >= blitter && p - blitter + width <= kBlitterSize) return {'B', static_cast<std::uint32_t>(p - blitter)};
    return {};
}

void Record(const Located& where, bool write, std::uint32_t value) {
    MachineState& m = Machine();
    if (m.tracing && where.block) m.trace.push_back({where.block, write, where.offset, value});
}

template <typename T>
T Load(const volatile void* address) {
    return *static_cast<const volatile T*>(address);
}

template <typename T>
void Store(volatile void* address, T value) {
    *static_cast<volatile T*>(address) = value;
}

std::uint16_t ChipRegister(std::uint32_t offset) {
    std::uint16_t v;
    std::memcpy(&v, Machine().chipRegisters + offset, sizeof v);
    return v;
}

}  // namespace

std::uint16_t IoRead16(const volatile void* address) {
    Located where = Locate(address, 2);
    if (where.block == 'C' && where.offset == kVerticalBlankRegister) {
        // The vertical blank comes and goes: every read sees it turned over.
        std::uint16_t v = Load<std::uint16_t>(address) ^ kVerticalBlankBit;
        Store<std::uint16_t>(const_cast<volatile void*>(address), v);
    }
    std::uint16_t value = Load<std::uint16_t>(address);
    Record(where, false, value);
    return value;
}

void IoWrite16(volatile void* address, std::uint16_t value) {
    Located where = Locate(address, 2);
    Store(address, value);
    Record(where, true, value);
    if (where.block == 'C' && where.offset == kDisplayStartHighRegister) {
        std::uint32_t physical = (static_cast<std::uint32_t>(value) << 16) | ChipRegister(kDisplayStartLowRegister);
        ShowFrame(physical);
    }
}

std::uint32_t IoRead32(const volatile void* address) {
    Located where = Locate(address, 4);
    std::uint32_t value = Load<std::uint32_t>(address);
    if (where.block == 'B' && where.offset == kBlitterStatusWord) {
        MachineState& m = Machine();
        value = m.blitterBusyReads > 0 ? 1u : 0u;
        if (m.blitterBusyReads > 0) --m.blitterBusyReads;
    }
    Record(where, false, value);
    return value;
}

void IoWrite32(volatile void* address, std::uint32_t value) {
    Located where = Locate(address, 4);
    Store(address, value);
    Record(where, true, value);
    if (where.block == 'B' && where.offset == kBlitterStatusWord && (value & 1u)) {
        MachineState& m = Machine();
        if (RunBlitterOperation(m))
            ++m.blitter.run;
        else
            ++m.blitter.refused;
        // Done at once, but seen busy for one more poll, as a real start is.
        m.blitterBusyReads = 1;
        Store<std::uint32_t>(address, 0);
    }
}

void StartIoTrace() {
    MachineState& m = Machine();
    m.trace.clear();
    m.tracing = true;
}

std::vector<IoAccess> TakeIoTrace() {
    MachineState& m = Machine();
    m.tracing = false;
    std::vector<IoAccess> out;
    out.swap(m.trace);
    return out;
}

BlitterCounts BlitterActivity() { return Machine().blitter; }

}  // namespace gp2xhost
