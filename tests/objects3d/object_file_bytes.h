// Object files assembled byte by byte from the binary layout (magic,
// version, counts, colour table, pairs, frame records), and the text layout of
// a small model, for the tests and the golden-frame program.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/archive_packer.h"

namespace objfiletest {

using testsupport::Bytes;

inline void PutU32(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
inline void PutF32(Bytes& out, float v) { PutU32(out, std::bit_cast<std::uint32_t>(v)); }
inline void PutF64(Bytes& out, double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    PutU32(out, static_cast<std::uint32_t>(bits));
    PutU32(out, static_cast<std::uint32_t>(bits >> 32));
}

struct DddItem {
    std::uint8_t x, y, z, normal, colour;
};

struct DddFrame {
    float offset[3];
    float scale[3];
    std::vector<DddItem> items;
    std::optional<std::uint32_t> itemCount;  // written in place of the true count
};

struct DddSpec {
    double version = 1.02;
    std::vector<std::uint32_t> colours;
    std::vector<float> pairs;  // u, v, u, v, ...
    std::vector<DddFrame> frames;
    // Written in place of the true counts.
    std::optional<std::uint32_t> frameCount, colourCount, uvCount;
};

// The file's bytes, field by field as the layout gives them.
inline Bytes AssembleDdd(const DddSpec& s) {
    Bytes out = {0x17, 0xB3, 0xC6, 0x00};
    PutF64(out, s.version);
    PutU32(out, s.frameCount.value_or(static_cast<std::uint32_t>(s.frames.size())));
    PutU32(out, s.colourCount.value_or(static_cast<std::uint32_t>(s.colours.size())));
    PutU32(out, s.uvCount.value_or(static_cast<std::uint32_t>(s.pairs.size() / 2)));
    for (std::uint32_t c : s.colours) PutU32(out, c);
    for (float f : s.pairs) PutF32(out, f);
    for (const DddFrame& f : s.frames) {
        PutU32(out, f.itemCount.value_or(static_cast<std::uint32_t>(f.items.size())));
        for (float v : f.offset) PutF32(out, v);
        for (float v : f.scale) PutF32(out, v);
        const std::size_t at = out.size();
        out.resize(at + 5 * f.items.size());
        for (std::size_t k = 0; k < f.items.size(); ++k) {
            const DddItem& i = f.items[k];
            const std::uint8_t bytes[5] = {i.x, i.y, i.z, i.normal, i.colour};
            std::copy(bytes, bytes + 5, out.begin() + static_cast<std::ptrdiff_t>(at + 5 * k));
        }
    }
    return out;
}

// A quad as a strip in two frames (the second moved up by one): a -2 control
// item and four corners, red and green, normal indices 5 and 32 and one of
// 200 (past the table), colour table [-2, red, green], five pairs.
inline DddSpec TwoFrameQuad() {
    DddSpec s;
    s.colours = {0xFFFFFFFEu, 0x0000FF, 0x00FF00};
    s.pairs = {0, 0, 0, 0, 1, 0, 0, 1, 1, 1};
    const std::vector<DddItem> items = {
        {0, 0, 0, 0, 0}, {0, 0, 0, 5, 1}, {255, 0, 0, 5, 2}, {0, 255, 0, 32, 1}, {255, 255, 0, 200, 2}};
    s.frames.push_back(DddFrame{{0, 0, 0}, {2.0f / 255, 2.0f / 255, 1}, items, {}});
    s.frames.push_back(DddFrame{{0, -127.5f, 0}, {2.0f / 255, 2.0f / 255, 1}, items, {}});
    return s;
}

// The text layout of a red triangle: no pairs, one face of three corners, one
// frame of three vertices without normals.
inline const char* kRedTriangleText = "DDDA 1.0 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0";

}  // namespace objfiletest
