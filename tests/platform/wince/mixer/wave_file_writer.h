// A RIFF WAVE writer of the tests' own: chunks of an identifier and a
// little-endian size, an odd size followed by a pad byte, behind the 12-byte
// "RIFF" header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

struct Chunk {
    std::string id;  // four characters
    std::vector<std::uint8_t> body;
    // A size to write in place of the body's (a chunk that claims more).
    std::int64_t claimedSize = -1;
};

inline void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The "fmt " chunk: PCM tag, channels, rate, bytes per second, block alignment
// and bits, then any extra bytes.
inline Chunk Format(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::size_t extraBytes = 0,
                    std::uint32_t tag = 1) {
    Chunk c{"fmt ", {}};
    const std::uint32_t align = channels * bits / 8;
    PutLittle(c.body, tag, 2);
    PutLittle(c.body, channels, 2);
    PutLittle(c.body, rate, 4);
    PutLittle(c.body, rate * align, 4);
    PutLittle(c.body, align, 2);
    PutLittle(c.body, bits, 2);
    c.body.resize(c.body.size() + extraBytes, 0);
    return c;
}

inline Chunk Data(std::vector<std::uint8_t> bytes) { return Chunk{"data", std::move(bytes)}; }

inline std::vector<std::uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        out.insert(out.end(), c.id.begin(), c.id.end());
        PutLittle(out, c.claimedSize >= 0 ? static_cast<std::uint32_t>(c.claimedSize)
                                          : static_cast<std::uint32_t>(c.body.size()),
                  4);
        out.insert(out.end(), c.body.begin(), c.body.end());
        if (c.body.size() % 2) out.push_back(0);
    }
    const std::uint32_t riffSize = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return out;
}

// A plain file: 8-bit mono samples at the rate.
inline std::vector<std::uint8_t> MonoWave(const std::vector<std::uint8_t>& samples, std::uint32_t rate = 22050) {
    return Riff({Format(1, rate, 8), Data(samples)});
}

}  // namespace wavetest
