// Helpers for comparing register traces of the simulated chip.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "host/gp2x/gp2x_chip.h"

namespace gp2xhost {
inline void PrintTo(const IoAccess& a, std::ostream* os) {
    *os << a.block << (a.write ? " W " : " R ") << std::hex << "0x" << a.offset << " = 0x" << a.value << std::dec;
}
}  // namespace gp2xhost

namespace iotrace {

using gp2xhost::IoAccess;

inline IoAccess ChipWrite(std::uint32_t offset, std::uint32_t value) { return {'C', true, offset, value}; }
inline IoAccess ChipRead(std::uint32_t offset, std::uint32_t value) { return {'C', false, offset, value}; }
inline IoAccess BlitWrite(std::uint32_t offset, std::uint32_t value) { return {'B', true, offset, value}; }
inline IoAccess BlitRead(std::uint32_t offset, std::uint32_t value) { return {'B', false, offset, value}; }

// The accesses of one block, or of one kind, in order.
inline std::vector<IoAccess> Only(const std::vector<IoAccess>& trace, char block, bool writesOnly = false) {
    std::vector<IoAccess> out;
    for (const IoAccess& a : trace)
        if (a.block == block && (!writesOnly || a.write)) out.push_back(a);
    return out;
}

// The completion operation that ends every blitter operation, after its start.
inline std::vector<IoAccess> CompletionWrites() {
    return {BlitWrite(0x00, 0x60),       BlitWrite(0x04, 0x03101000), BlitWrite(0x08, 4),
            BlitWrite(0x0C, 0x120),      BlitWrite(0x20, 0x30),       BlitWrite(0x24, 0xFFFFFFFF),
            BlitWrite(0x28, 0xFFFFFFFF), BlitWrite(0x2C, 0x00010020), BlitWrite(0x30, 0x7AA),
            BlitWrite(0x34, 1)};
}

// words, then: wait for idle, start, wait, completion, start, wait.
inline std::vector<IoAccess> OperationTrace(const std::vector<IoAccess>& words) {
    std::vector<IoAccess> out = words;
    out.push_back(BlitRead(0x34, 0));
    out.push_back(BlitWrite(0x34, 1));
    out.push_back(BlitRead(0x34, 1));
    out.push_back(BlitRead(0x34, 0));
    for (const IoAccess& a : CompletionWrites()) out.push_back(a);
    out.push_back(BlitRead(0x34, 1));
    out.push_back(BlitRead(0x34, 0));
    return out;
}

}  // namespace iotrace
