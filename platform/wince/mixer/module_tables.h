// The read-only tables of the four-channel module player: the period of every
// note at every finetune, the note nearest to every period, the read-position
// step of every period at each output rate, and the vibrato's half sine.
//
// The tables are made once, on first use, by the rules below; nothing in them
// depends on the machine (the periods come from integer frequencies, the steps
// from integer division, the sine from values well clear of whole numbers).
//
// - PeriodTable: 16 rows of 60 notes (five octaves).  Row f holds finetune f
//   for f = 0..7 and f - 16 for f = 8..15, in eighths of a semitone.  Row 0 is
//   the tracker's own table, one octave added at each end; row f is each row-0
//   note's frequency in whole hertz (the Amiga clock 3546894.6 Hz over the
//   period, rounded) raised by the finetune, turned back into a period and
//   rounded down.
// - NoteOfPeriod: for every period 0..1712, the index (row x 60 + note) of the
//   nearest PeriodTable entry, the lowest index on a tie.
// - StepTable: for every period p, floor(3546894.6 x 256 / (p x rate)) modulo
//   65536 (0 for p = 0): the 8.8 step of a track's read position at that rate.
// - VibratoSine: trunc(256 x sin(pi x i / 32)) for i = 0..31.
#pragma once

#include <cstdint>

namespace modtables {

inline constexpr int kFinetunes = 16;
inline constexpr int kNotesPerRow = 60;
inline constexpr int kPeriodEntries = kFinetunes * kNotesPerRow;  // 960
inline constexpr int kLowestPeriod = 1;
inline constexpr int kHighestPeriod = 1712;
inline constexpr int kPeriodCount = kHighestPeriod + 1;  // entries of NoteOfPeriod and StepTable

// 3546894.6 Hz, the Amiga's clock, in tenths of a hertz.
inline constexpr std::uint64_t kAmigaClockTenths = 35468946;

// The output rates that have a step table.
inline constexpr std::uint32_t kStepTableRates[3] = {11025, 22050, 44100};

}  // namespace modtables

// The tables (each an array of the size above).
const std::uint32_t* PeriodTable();
const std::uint16_t* NoteOfPeriod();
// The step table of one of the three rates; null for any other rate.
const std::uint16_t* StepTable(std::uint32_t rate);
const std::int32_t* VibratoSine();
