// Object files assembled byte by byte from the binary layout (magic,
// version, counts, colour table, pairs, frame records), and the text layout of
// a small model, for the tests and the golden-frame program.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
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

struct DddContents {
    double version = 1.02;
    std::vector<std::uint32_t> colours;
    std::vector<float> pairs;  // u, v, u, v, ...
    std::vector<DddFrame> frames;
    // Written in place of the true counts.
    std::optional<std::uint32_t> frameCount, colourCount, uvCount;
};

// The file's bytes, field by field as the layout gives them.
inline Bytes AssembleDdd(const DddContents& s) {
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

// An object of frames holding nothing but list control items (colour table
// [-1]): as many items as wanted, and no triangle to build or draw.
inline DddContents ControlItemsOnly(std::size_t frames, std::size_t itemsPerFrame) {
    DddContents s;
    s.colours = {0xFFFFFFFFu};
    for (std::size_t f = 0; f < frames; ++f)
        s.frames.push_back(DddFrame{{0, 0, 0}, {1, 1, 1}, std::vector<DddItem>(itemsPerFrame, DddItem{0, 0, 0, 0, 0}), {}});
    return s;
}

// An object of one frame: a strip control item and items - 1 red corners, all
// at the origin: items - 3 triangles to build and record.
inline DddContents StripOnly(std::size_t items) {
    DddContents s;
    s.colours = {0xFFFFFFFEu, 0x0000FF};
    std::vector<DddItem> strip(items, DddItem{0, 0, 0, 0, 1});
    strip[0].colour = 0;
    s.frames.push_back(DddFrame{{0, 0, 0}, {1, 1, 1}, strip, {}});
    return s;
}

// A quad as a strip in two frames (the second moved up by one): a -2 control
// item and four corners, red and green, normal indices 5 and 32 and one of
// 200 (past the table), colour table [-2, red, green], five pairs.
inline DddContents TwoFrameQuad() {
    DddContents s;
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

// One to four random changes of a file: a byte replaced or set to an extreme,
// a byte inserted or removed, the file cut, a chunk repeated, or four bytes
// replaced by a random or a huge 32-bit value.
inline Bytes Mutate(Bytes b, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(rng() % n); };
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        const std::size_t at = pick(b.size());
        switch (rng() % 7) {
        case 0:
            if (!b.empty()) b[at] = static_cast<std::uint8_t>(rng());
            break;
        case 1: {
            static const std::uint8_t extremes[] = {0x00, 0xFF, 0x7F, 0x80, '#', '\n', '9', '-', '.'};
            if (!b.empty()) b[at] = extremes[pick(sizeof extremes)];
            break;
        }
        case 2:
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
            break;
        case 3:
            if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 4:
            b.resize(at);
            break;
        case 5: {
            const std::size_t length = std::min<std::size_t>(pick(32) + 1, b.size() - at);
            const Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(at),
                              b.begin() + static_cast<std::ptrdiff_t>(at + length));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
            break;
        }
        default: {
            if (b.size() < 4) break;
            const std::size_t p = pick(b.size() - 3) & ~std::size_t{3};
            const std::uint32_t values[] = {0xFFFFFFFFu, 0x80000000u, 0x00100001u, static_cast<std::uint32_t>(rng())};
            const std::uint32_t v = values[pick(4)];
            for (int k = 0; k < 4; ++k) b[p + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
            break;
        }
        }
    }
    return b;
}

}  // namespace objfiletest
