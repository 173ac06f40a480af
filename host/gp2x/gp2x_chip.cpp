// The simulated system chip: register reads and writes with the few reactions
// the platform code waits for (see gp2x_chip.h).
#include "host/gp2x/gp2x_chip.h"

#include <cstring>

#include "host/gp2x/machine_state.h"

namespace gp2xhost {

namespace {

template <typename T>
T Load(const volatile void* address) {
    return *static_cast<const volatile T*>(address);
}

template <typename T>
void Store(volatile void* address, T value) {
    *static_cast<volatile T*>(address) = value;
}

// Offsets of an address in the two blocks; a value above the block's size
// minus the access width means "not in this block" (addresses below a block
// wrap to huge offsets).
std::uintptr_t BlitterOffset(const MachineState& m, const volatile void* address) {
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(m.blitterRegisters);
}
std::uintptr_t ChipOffset(const MachineState& m, const volatile void* address) {
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(m.chipRegisters);
}

void Record(MachineState& m, char block, bool write, std::uintptr_t offset, std::uint32_t value) {
    m.trace.push_back({block, write, static_cast<std::uint32_t>(offset), value});
}

// Records an access while a trace runs, when the address lies in a block.
void Trace(MachineState& m, const volatile void* address, std::size_t width, bool write, std::uint32_t value) {
    if (!detail::ioWatch.tracing) return;
    if (BlitterOffset(m, address) <= kBlitterSize - width)
        Record(m, 'B', write, BlitterOffset(m, address), value);
    else if (ChipOffset(m, address) <= kChipRegistersSize - width)
        Record(m, 'C', write, ChipOffset(m, address), value);
}

// The traced forms: every access of the platform code comes here while a
// trace is recorded, and reacts as the untraced forms below do.
[[gnu::noinline]] std::uint16_t TracedRead16(const volatile void* address) {
    MachineState* m = MachineIfMade();
    if (m && ChipOffset(*m, address) == kVerticalBlankRegister) {
        // The vertical blank comes and goes: every read sees it turned over.
        Store<std::uint16_t>(const_cast<volatile void*>(address),
                             static_cast<std::uint16_t>(Load<std::uint16_t>(address) ^ kVerticalBlankBit));
    }
    const std::uint16_t value = Load<std::uint16_t>(address);
    if (m) Trace(*m, address, 2, false, value);
    return value;
}

void ShowStartAddress(const MachineState& m, std::uint16_t high) {
    std::uint16_t low;
    std::memcpy(&low, m.chipRegisters + kDisplayStartLowRegister, sizeof low);
    ShowFrame((static_cast<std::uint32_t>(high) << 16) | low);
}

[[gnu::noinline]] void TracedWrite16(volatile void* address, std::uint16_t value) {
    Store(address, value);
    MachineState* m = MachineIfMade();
    if (!m) return;
    Trace(*m, address, 2, true, value);
    if (ChipOffset(*m, address) == kDisplayStartHighRegister) ShowStartAddress(*m, value);
}

// The status word's read: busy once after a start, idle after.
std::uint32_t StatusRead(MachineState& m) {
    const std::uint32_t value = m.blitterBusyReads > 0 ? 1u : 0u;
    if (m.blitterBusyReads > 0) --m.blitterBusyReads;
    return value;
}

[[gnu::noinline]] std::uint32_t TracedRead32(const volatile void* address) {
    std::uint32_t value = Load<std::uint32_t>(address);
    MachineState* m = MachineIfMade();
    if (!m) return value;
    if (BlitterOffset(*m, address) == kBlitterStatusWord) value = StatusRead(*m);
    Trace(*m, address, 4, false, value);
    return value;
}

void StartBlitter(MachineState& m, volatile void* statusWord) {
    if (RunBlitterOperation(m))
        ++m.blitter.run;
    else
        ++m.blitter.refused;
    // Done at once, but seen busy for one more poll, as a real start is.
    m.blitterBusyReads = 1;
    Store<std::uint32_t>(statusWord, 0);
}

[[gnu::noinline]] void TracedWrite32(volatile void* address, std::uint32_t value) {
    Store(address, value);
    MachineState* m = MachineIfMade();
    if (!m) return;
    Trace(*m, address, 4, true, value);
    if (BlitterOffset(*m, address) == kBlitterStatusWord && (value & 1u)) StartBlitter(*m, address);
}

}  // namespace

namespace detail {

IoWatch ioWatch;

// Without a trace, an access comes here only at the watched register's own
// address, which exists only once the machine is made.
std::uint16_t WatchedRead16(const volatile void* address) {
    if (ioWatch.tracing) return TracedRead16(address);
    const auto value = static_cast<std::uint16_t>(Load<std::uint16_t>(address) ^ kVerticalBlankBit);
    Store<std::uint16_t>(const_cast<volatile void*>(address), value);
    return value;
}

void WatchedWrite16(volatile void* address, std::uint16_t value) {
    if (ioWatch.tracing) return TracedWrite16(address, value);
    Store(address, value);
    ShowStartAddress(*MachineIfMade(), value);
}

std::uint32_t WatchedRead32(const volatile void* address) {
    if (ioWatch.tracing) return TracedRead32(address);
    return StatusRead(*MachineIfMade());
}

void WatchedWrite32(volatile void* address, std::uint32_t value) {
    if (ioWatch.tracing) return TracedWrite32(address, value);
    Store(address, value);
    if (value & 1u) StartBlitter(*MachineIfMade(), address);
}

}  // namespace detail

void StartIoTrace() {
    MachineState& m = Machine();
    m.trace.clear();
    detail::ioWatch.tracing = true;
}

std::vector<IoAccess> TakeIoTrace() {
    MachineState& m = Machine();
    detail::ioWatch.tracing = false;
    std::vector<IoAccess> out;
    out.swap(m.trace);
    return out;
}

BlitterCounts BlitterActivity() { return Machine().blitter; }

}  // namespace gp2xhost
