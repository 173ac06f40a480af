// The module player's tables (see module_tables.h), made on first use.
#include "platform/wince/mixer/module_tables.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using namespace modtables;

// The tracker's finetune-0 periods, extended by one octave at each end.
constexpr std::uint32_t kRowZero[kNotesPerRow] = {
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907,  //
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,  //
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,  //
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,  //
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57};

// Used only for the finetune rows and the sine's neighbours in double arithmetic; the steps use
// the integer kAmigaClockTenths.
constexpr double kAmigaClock = 3546894.6;

// Every table is filled in the constructor, which runs once, inside TheTables.
struct Tables {
    std::uint32_t periods[kPeriodEntries];
    std::uint16_t notes[kPeriodCount];
    std::uint16_t steps[3][kPeriodCount];
    std::int32_t sine[32];

    Tables() {
        for (int row = 0; row < kFinetunes; ++row) {
            // Rows 8..15 stand for finetunes -8..-1, so row 15 is -1.
            const int finetune = row < 8 ? row : row - 16;
            // 2^(f/96) is f eighths of a semitone (2^(1/12) per semitone).
            const double raise = std::pow(2.0, finetune / 96.0);
            for (int note = 0; note < kNotesPerRow; ++note) {
                std::uint32_t period = kRowZero[note];
                if (row != 0) {
                    // Row 0 is copied as is; other rows go through the note's whole-hertz
                    // frequency, for example period 428 gives 8287 Hz, and at finetune 1 about
                    // 8347 Hz, turning back into period 424.
                    const double hertz = std::round(kAmigaClock / kRowZero[note]);
                    period = static_cast<std::uint32_t>(std::floor(kAmigaClock / (hertz * raise)));
                }
                periods[row * kNotesPerRow + note] = period;
            }
        }
        for (int p = 0; p < kPeriodCount; ++p) {
            int best = 0;
            // -1 marks that no entry was measured yet; the strict < keeps the lowest index on a
            // tie.
            long bestDistance = -1;
            for (int i = 0; i < kPeriodEntries; ++i) {
                // Signed distance, since the periods are unsigned.
                const long distance = std::labs(static_cast<long>(periods[i]) - p);
                if (bestDistance < 0 || distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            notes[p] = static_cast<std::uint16_t>(best);
        }
        for (int r = 0; r < 3; ++r) {
            steps[r][0] = 0;
            // 64-bit arithmetic, since 35468946 x 256 is above 2^32; period 428 at 22050 Hz gives
            // 9080050176 / 94374000 = 96, 0.375 source bytes per frame.
            for (std::uint64_t p = 1; p < kPeriodCount; ++p)
                steps[r][p] = static_cast<std::uint16_t>((kAmigaClockTenths * 256) / (10 * p * kStepTableRates[r]));
        }
        for (int i = 0; i < 32; ++i)
            sine[i] = static_cast<std::int32_t>(std::trunc(256.0 * std::sin(std::numbers::pi * i / 32.0)));
    }
};

const Tables& TheTables() {
    // A function-local static is built on the first call, and the language makes that
    // initialisation run once even when threads race.
    static const Tables tables;
    return tables;
}

}  // namespace

const std::uint32_t* PeriodTable() { return TheTables().periods; }
const std::uint16_t* NoteOfPeriod() { return TheTables().notes; }

const std::uint16_t* StepTable(std::uint32_t rate) {
    for (int r = 0; r < 3; ++r)
        if (rate == kStepTableRates[r]) return TheTables().steps[r];
    return nullptr;
}

const std::int32_t* VibratoSine() { return TheTables().sine; }
