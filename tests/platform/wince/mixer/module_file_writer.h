// A module writer of the tests' own, from the published layout of the 31-sample
// four-channel format: a 20-byte title, 31 sample records of 30 bytes (name,
// length in words, finetune, volume, loop start and loop length in words, the
// 16-bit values big-endian), the song length, the restart byte, 128 orders, the
// tag "M.K.", the patterns (64 rows of 4 cells: sample high nibble and period
// high nibble, period low byte, sample low nibble and effect, parameter) and
// then every sample's signed bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modtest {

struct Cell {
    int sample = 0;
    int period = 0;
    int effect = 0;
    int parameter = 0;
};

struct SampleLayout {
    std::vector<std::int8_t> data;            // an even number of bytes
    std::optional<int> lengthWords;           // in place of data.size() / 2
    int finetune = 0;                         // the byte as stored
    int volume = 64;
    int loopStartWords = 0;
    int loopLengthWords = 1;                  // the trackers' "no loop"
};

using Pattern = std::array<std::array<Cell, 4>, 64>;

struct ModuleLayout {
    std::array<SampleLayout, 31> samples;       // samples[0] is sample 1
    int songLength = 1;
    int restart = 127;
    std::vector<int> orders = {0};
    std::vector<Pattern> patterns = std::vector<Pattern>(1);

    SampleLayout& Sample(int number) { return samples[number - 1]; }
    Cell& At(int pattern, int row, int track) { return patterns[pattern][row][track]; }

    std::vector<std::uint8_t> Build() const {
        std::vector<std::uint8_t> out(20, 'T');
        auto put16 = [&](int v) {
            out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
            out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        };
        for (const SampleLayout& s : samples) {
            out.insert(out.end(), 22, 0);
            put16(s.lengthWords ? *s.lengthWords : static_cast<int>(s.data.size() / 2));
            out.push_back(static_cast<std::uint8_t>(s.finetune));
            out.push_back(static_cast<std::uint8_t>(s.volume));
            put16(s.loopStartWords);
            put16(s.loopLengthWords);
        }
        out.push_back(static_cast<std::uint8_t>(songLength));
        out.push_back(static_cast<std::uint8_t>(restart));
        for (int i = 0; i < 128; ++i)
            out.push_back(static_cast<std::uint8_t>(i < static_cast<int>(orders.size()) ? orders[i] : 0));
        for (char c : std::string("M.K.")) out.push_back(static_cast<std::uint8_t>(c));
        for (const Pattern& p : patterns)
            for (const auto& row : p)
                for (const Cell& c : row) {
                    out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
                    out.push_back(static_cast<std::uint8_t>(c.period & 0xFF));
                    out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
                    out.push_back(static_cast<std::uint8_t>(c.parameter));
                }
        for (const SampleLayout& s : samples)
            for (std::int8_t b : s.data) out.push_back(static_cast<std::uint8_t>(b));
        return out;
    }
};

// The 8.8 step of a period at a rate: the Amiga clock, 3546894.6 Hz, x 256 over
// period x rate, in whole numbers.
inline std::uint32_t StepOf(std::uint32_t period, std::uint32_t rate = 22050) {
    return static_cast<std::uint32_t>(35468946ull * 256 / (10ull * period * rate) % 65536);
}

}  // namespace modtest
