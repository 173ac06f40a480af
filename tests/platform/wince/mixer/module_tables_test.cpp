// The module player's tables against the rows printed for them and against
// their rules, checked here independently of how the tables are made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/wince/mixer/module_tables.h"

namespace {

using modtables::kPeriodCount;
using modtables::kPeriodEntries;

// Collects count periods from one 60-entry row of PeriodTable, starting at note firstNote; for
// example, Row(1, 12, 12) reads indices 72 to 83.
std::vector<std::uint32_t> Row(int row, int firstNote, int count) {
    std::vector<std::uint32_t> notes;
    for (int n = firstNote; n < firstNote + count; ++n) notes.push_back(PeriodTable()[row * 60 + n]);
    return notes;
}

// Compares all 60 periods of row zero. Each octave is half the one before it: 1712 at note 0, 856
// at 12, 428 at 24, 214 at 36 and 107 at 48.
TEST(PeriodTable, RowZeroIsTheTrackerTableExtendedByAnOctaveAtEachEnd) {
    const std::vector<std::uint32_t> expected = {
        1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907, 856, 808, 762, 720, 678, 640, 604, 570,
        538,  508,  480,  453,  428,  404,  381,  360,  339,  320,  302, 285, 269, 254, 240, 226, 214, 202, 190, 180,
        170,  160,  151,  143,  135,  127,  120,  113,  107,  101,  95,  90,  85,  80,  76,  71,  67,  64,  60,  57};
    EXPECT_EQ(Row(0, 0, 60), expected);
}

TEST(PeriodTable, SecondOctaveOfTheFinetuneRowsAsPrinted) {
    // Row 1 is finetune +1 and row 8 is finetune -8, by the mapping in the next test. Row 8's
    // second octave therefore starts above row zero's 856.
    EXPECT_EQ(Row(1, 12, 12), (std::vector<std::uint32_t>{849, 802, 756, 714, 673, 635, 599, 565, 534, 504, 476, 449}));
    EXPECT_EQ(Row(8, 12, 12), (std::vector<std::uint32_t>{906, 855, 807, 762, 718, 678, 639, 603, 569, 538, 508, 479}));
}

TEST(PeriodTable, EveryRowIsRowZeroDetunedByItsFinetune) {
    for (int row = 1; row < 16; ++row) {
        // Rows 8 to 15 hold the negative finetunes in nibble order: row 8 is -8 and row 15 is -1.
        const int finetune = row < 8 ? row : row - 16;
        for (int note = 0; note < 60; ++note) {
            // A finetune step is an eighth of a semitone, so the exact period is row zero's times
            // 2^(-finetune/96). For example, finetune 1 on 856 gives about 849.8, and row 1 stores
            // 849.
            const double ideal = PeriodTable()[note] * std::pow(2.0, -finetune / 96.0);
            const double got = PeriodTable()[row * 60 + note];
            // Within a period and a half of the exact detuning, lower for a
            // raised note and higher for a lowered one.
            EXPECT_NEAR(got, ideal, 1.5) << "row " << row << " note " << note;
            if (note > 0) {
                // Periods fall strictly along every row, so no two notes of a row share a period.
                EXPECT_LT(got, PeriodTable()[row * 60 + note - 1]) << "row " << row << " note " << note;
            }
        }
    }
}

TEST(NoteOfPeriod, EveryPeriodMapsToTheNearestEntryLowestIndexFirst) {
    // Each period below kPeriodCount must map to a valid entry that is at least as close as every
    // other entry. On a tie the lowest index wins, so an equally close entry may only have an
    // index at or above the chosen one.
    for (int p = 0; p < kPeriodCount; ++p) {
        const int index = NoteOfPeriod()[p];
        ASSERT_GE(index, 0);
        ASSERT_LT(index, kPeriodEntries);
        // The subtraction is done as long because the stored period is unsigned and the difference
        // may be negative.
        const long distance = std::labs(static_cast<long>(PeriodTable()[index]) - p);
        for (int i = 0; i < kPeriodEntries; ++i) {
            const long other = std::labs(static_cast<long>(PeriodTable()[i]) - p);
            ASSERT_TRUE(other > distance || (other == distance && i >= index)) << "period " << p << " entry " << i;
        }
    }
}

TEST(NoteOfPeriod, APeriodOfRowZeroMapsToItsRowZeroNote) {
    // Row zero holds indices 0 to 59 and its periods are distinct, so under the lowest-index rule
    // each row-zero period maps back to its own note.
    for (int note = 0; note < 60; ++note) EXPECT_EQ(NoteOfPeriod()[PeriodTable()[note]], note) << note;
}

TEST(StepTable, StepsOfThePeriodAtEachRate) {
    struct Case {
        std::uint32_t rate;
        int period;
        std::uint16_t step;
    };
    // A step is clock x 256 / (period x rate), truncated to 8.8. For example, 11025 Hz and period
    // 1 give 82358, which wraps to 16822. Period 0 yields 0 instead of dividing.
    const Case cases[] = {
        {22050, 428, 96},      // 3546894.6 x 256 / (428 x 22050) = 96.2
        {22050, 0, 0},         // no period, no step
        {22050, 1, 41179},     // the highest note that fits in 16 bits
        {44100, 428, 48},      //
        {11025, 428, 192},     //
        {11025, 1, 16822},     // 82358 taken modulo 65536
        {11025, 1712, 48},     //
        {44100, 1712, 12},     //
    };
    for (const Case& c : cases) {
        ASSERT_NE(StepTable(c.rate), nullptr);
        EXPECT_EQ(StepTable(c.rate)[c.period], c.step) << c.rate << " Hz, period " << c.period;
    }
    // Only the listed rates have tables; 32000 gets null.
    EXPECT_EQ(StepTable(32000), nullptr);
}

TEST(StepTable, EveryEntryFollowsTheRuleInExactArithmetic) {
    for (std::uint32_t rate : modtables::kStepTableRates)
        for (std::uint64_t p = 1; p < kPeriodCount; ++p)
            ASSERT_EQ(StepTable(rate)[p], static_cast<std::uint16_t>(354689460ull * 256 / (100 * p * rate) % 65536))
                << rate << " " << p;
}

TEST(VibratoSine, AHalfSineOfAmplitude256) {
    const std::int32_t expected[32] = {0,   25,  49,  74,  97,  120, 142, 162, 181, 197, 212,
                                       225, 236, 244, 251, 254, 256, 254, 251, 244, 236, 225,
                                       212, 197, 181, 162, 142, 120, 97,  74,  49,  25};
    // Entry i is 256 x sin(pi x i / 32) truncated, so entry 8 is 181, entry 16 peaks at 256, and
    // entry 4 is 97 rather than 98.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(VibratoSine()[i], expected[i]) << i;
}

}  // namespace
