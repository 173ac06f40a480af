// The four-channel module player on modules from the tests' own writer: the
// layout's numbers, the timing of ticks and rows, every effect with its row
// and tick parts checked tick by tick, song ends and loops, what the file may
// not break, and a golden render.
#include "platform/wince/mixer/mod_channel.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "host/wince/wince_wave_out.h"
#include "platform/wince/mixer/wince_mixer.h"
#include "tests/platform/wince/mixer/mixer_test_support.h"
#include "tests/platform/wince/mixer/module_file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wince_device.h"

namespace {

using modtest::Cell;
using modtest::ModuleLayout;
using modtest::SampleLayout;
using modtest::StepOf;

// A tick runs samplesPerTick plus one frames, so 441 samples per tick at 22050 Hz give 442 frames;
// the timing test checks this at frames 442 and 443.
constexpr std::uint32_t kTicks = 441 + 1;   // frames per tick at 22050 Hz
// A row at speed 6 is six ticks of 442 frames plus the one frame that does the row step: 6 x 442 +
// 1 = 2653.
constexpr std::uint32_t kRow = 6 * kTicks + 1;  // frames per row at speed 6

// The printed half sine of the vibrato.
constexpr std::int32_t kSine[32] = {0,   25,  49,  74,  97,  120, 142, 162, 181, 197, 212, 225, 236, 244, 251, 254,
                                    256, 254, 251, 244, 236, 225, 212, 197, 181, 162, 142, 120, 97,  74,  49,  25};

// Every byte of the sample holds the same value, so a mixed frame is just value times volume times
// pan share, as the loop test's 100 x 64 shows.
SampleLayout Tone(int bytes, std::int8_t value = 50, int volume = 64) {
    SampleLayout s;
    s.data.assign(static_cast<std::size_t>(bytes), value);
    s.volume = volume;
    return s;
}

// A module whose sample 1 is a tone at the volume, with cells placed by the
// test; song length and orders as given.
ModuleLayout Song(int volume = 64, std::vector<int> orders = {0}) {
    ModuleLayout layout;
    // 4000 bytes at step 96, in 1/256 of a byte per frame, last about 4000 x 256 / 96 = 10666
    // frames, roughly four rows at speed 6.
    layout.Sample(1) = Tone(4000, 50, volume);
    layout.songLength = static_cast<int>(orders.size());
    // The highest order decides how many patterns the layout holds, so every order names a pattern
    // that exists.
    int highest = 0;
    for (int o : orders) highest = o > highest ? o : highest;
    layout.orders = orders;
    // With orders {0, 1, 0} the highest order is 1, which gives two empty patterns.
    layout.patterns.assign(static_cast<std::size_t>(highest + 1), modtest::Pattern{});
    return layout;
}

// The fixture owns an offline mixer, the built image and a ModuleData that points into that image
// without owning it; frames_ counts the frames run since the last Play.
class ModulePlayer : public ::testing::Test {
protected:
    // Opens the mixer only on the first call, so later calls in a test reuse it and its music
    // channels.
    void Play(const ModuleLayout& layout, std::uint8_t loop = 0, std::uint32_t rate = 22050) {
        if (!mixer_.IsOpen()) {
            ASSERT_EQ(mixer_.OpenOffline(rate, 1), 1);
        }
        // module_ borrows image_ (owned is 0), so image_ must stay alive and unchanged while a
        // channel plays it; tests stop channel 0 before a rebuild replaces it.
        image_ = layout.Build();
        module_.data = image_.data();
        module_.size = image_.size();
        module_.owned = 0;
        module_.loop = loop;
        // Each test expects the first free music channel, 0, since nothing else is playing when
        // Play is called.
        ASSERT_EQ(PlayModule(mixer_, module_), 0u);
        // Frame numbering starts again for each song, so RunTo(1) runs the frame that reads row 0.
        frames_ = 0;
    }
    // Music channel 0 is where Play puts each song in these tests.
    ModChannel& Music() { return mixer_.music[0]; }
    const ModChannel::Track& Track(int t) { return mixer_.music[0].tracks[t]; }
    // Runs output frames until frame n (counted from 1) has run.
    void RunTo(std::uint64_t n) {
        // Frames are still counted after the channel stops. At() keeps pointing at the song's own
        // clock even for frames that mix nothing.
        while (frames_ < n) {
            std::int32_t left = 0, right = 0;
            // The last argument is stereo output, as the panning test shows by comparing true with
            // false.
            if (Music().IsPlaying()) Music().MixFrame(left, right, true);
            ++frames_;
        }
    }
    // The frame that runs tick k of row r (tick 0: the row step), at speed 6
    // and 441 samples per tick.
    static std::uint64_t At(int row, int tick) { return 1 + std::uint64_t(row) * kRow + std::uint64_t(tick) * kTicks; }

    // The value a per-tick reading of track 0 takes at ticks 1..5 of a row.
    template <typename Read>
    std::vector<std::uint32_t> Ticks(int row, Read read) {
        // For row 0 the readings come after frames 443, 885, 1327, 1769 and 2211. RunTo only moves
        // forward, so rows must be read in rising order within one play.
        std::vector<std::uint32_t> values;
        for (int k = 1; k <= 5; ++k) {
            RunTo(At(row, k));
            values.push_back(read(Track(0)));
        }
        return values;
    }
    // These readers are passed to Ticks to pick which field of track 0 is sampled at each tick.
    static std::uint32_t PeriodOf(const ModChannel::Track& t) { return t.period; }
    static std::uint32_t StepOfTrack(const ModChannel::Track& t) { return t.step; }
    static std::uint32_t VolumeOf(const ModChannel::Track& t) { return t.volume; }
    static std::uint32_t EffectiveOf(const ModChannel::Track& t) { return t.effective; }

    // The mixer is opened offline, so MixFrame and MixBuffer run only when a test calls them.
    WinCeMixer mixer_;
    std::vector<std::uint8_t> image_;
    ModuleData module_;
    // Reset by Play and advanced only by RunTo or by the tests' own frame lambdas.
    std::uint64_t frames_ = 0;
};

// ---- layout ----------------------------------------------------------------

TEST_F(ModulePlayer, PatternCountAndWhereTheSamplesStart) {
    // Orders {0, 1, 0} name patterns 0 and 1, so the image holds two patterns.
    ModuleLayout layout = Song(64, {0, 1, 0});
    layout.Sample(1) = Tone(10);
    // A sample with no bytes takes no room in the image and is marked as having no data.
    layout.Sample(2) = SampleLayout{};  // empty: no room
    layout.Sample(3) = Tone(6);
    const std::vector<std::uint8_t> image = layout.Build();
    // The pattern count is the highest order within the song length plus one: 1 + 1 = 2.
    EXPECT_EQ(ModPatternCount(image.data()), 2u);
    Play(layout);
    // Sample data begins after the 1084-byte header and two 1024-byte patterns, at 3132.
    EXPECT_EQ(Music().samples[1].dataOffset, 1084u + 2048u);
    EXPECT_FALSE(Music().samples[2].hasData);
    // Sample 3 comes straight after sample 1's 10 bytes, since the empty sample 2 takes none.
    EXPECT_EQ(Music().samples[3].dataOffset, 1084u + 2048u + 10u);
    // Sample ends are kept in 1/256 of a byte, so 10 bytes give 2560.
    EXPECT_EQ(Music().samples[1].end, 10u * 256);
    // Samples are numbered from 1, so slot 0 never has data.
    EXPECT_FALSE(Music().samples[0].hasData);

    ModuleLayout other = Song(64, {3, 9});
    // The orders count only within songLength: the 40 at position 2 is ignored, so the highest is
    // 9 and ten patterns result.
    other.orders = {3, 9, 40};  // an order past the song length does not count
    other.songLength = 2;
    EXPECT_EQ(ModPatternCount(other.Build().data()), 10u);
    // With song length 0, only order 0 counts, which names pattern 0 and gives a count of 1.
    other.songLength = 0;
    EXPECT_EQ(ModPatternCount(other.Build().data()), 1u);
}

TEST_F(ModulePlayer, TheRestartPosition) {
    ModuleLayout layout = Song(64, {0, 0, 0});
    struct Case {
        int restart;
        std::uint32_t expected;
    };
    // The restart position is kept only when it is below the song length of 3: 2 stays, while 3,
    // 127 and 200 all become 0.
    for (const Case& c : {Case{127, 0}, Case{2, 2}, Case{3, 0}, Case{200, 0}}) {
        layout.restart = c.restart;
        EXPECT_EQ(ModRestartPosition(layout.Build().data()), c.expected) << c.restart;
    }
    // A looping song of three positions with restart 127 starts again at 0.
    layout.restart = 127;
    Play(layout, 1);
    // Three positions of 64 rows make 192 rows. The step at row 192 wraps to position 0 and reads
    // its row 0.
    RunTo(At(3 * 64, 0));
    EXPECT_TRUE(Music().IsPlaying());
    // rowOffset grows by 4 for each row read, so reading row 0 leaves it at 4.
    EXPECT_EQ(Music().songPosition, 0u);
    EXPECT_EQ(Music().rowOffset, 4u);
}

// ---- timing ----------------------------------------------------------------

TEST_F(ModulePlayer, TheFirstFrameReadsRowZero) {
    ModuleLayout layout = Song();
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    layout.At(0, 1, 2) = Cell{1, 856, 0, 0};
    Play(layout);
    // Play reads nothing itself; the row step happens in the first mixed frame.
    EXPECT_EQ(Track(0).period, 0u);
    RunTo(1);
    EXPECT_EQ(Track(0).sample, 1u);
    EXPECT_EQ(Track(0).period, 428u);
    // The step is the fixed-point advance per output frame, in 1/256 of a byte, for period 428 at
    // 22050 Hz.
    EXPECT_EQ(Track(0).step, 96u);  // period 428 at 22050 Hz
    EXPECT_EQ(Track(0).volume, 64u);
    EXPECT_EQ(Track(2).period, 0u);
    // Frame 2653 is the last of row 0, so track 2's cell on row 1 is still unread.
    RunTo(At(1, 0) - 1);
    EXPECT_EQ(Track(2).period, 0u);
    // Frame At(1, 0) = 2654 is the step that reads row 1.
    RunTo(At(1, 0));
    EXPECT_EQ(Track(2).period, 856u);
}

TEST_F(ModulePlayer, ATickLastsSamplesPerTickPlusOneFramesAndARow2653) {
    Play(Song());
    EXPECT_EQ(Music().samplesPerTick, 441u);
    EXPECT_EQ(Music().speed, 6u);
    RunTo(1);
    EXPECT_EQ(Music().tickCounter, 0u);
    EXPECT_EQ(Music().rowOffset, 4u);
    // Frame 442 is still tick 0, and tick 1 begins at frame 443.
    RunTo(1 + kTicks - 1);
    EXPECT_EQ(Music().tickCounter, 0u);
    RunTo(1 + kTicks);
    EXPECT_EQ(Music().tickCounter, 1u);
    // Row 0 covers frames 1 to 2653, and frame 2654 reads row 1 and moves rowOffset to 8.
    RunTo(2653);
    EXPECT_EQ(Music().rowOffset, 4u);
    RunTo(2654);
    EXPECT_EQ(Music().rowOffset, 8u);
    // Ties the constant kRow to the measured length of a row.
    EXPECT_EQ(kRow, 2653u);
}

TEST_F(ModulePlayer, SpeedAndTempo) {
    struct Case {
        int parameter;
        std::uint32_t speed, samplesPerTick;
    };
    // Parameters up to 0x20 set the speed, and higher ones set the tempo, with samplesPerTick =
    // 22050 / (2 x tempo / 5) and the divisor truncated first. For 33 that is 66 / 5 = 13, and
    // 22050 / 13 = 1696.
    const Case cases[] = {
        {0x06, 6, 441},  {0x03, 3, 441},  {0x20, 32, 441},  // speeds
        {0x7D, 6, 441},                                     // 125: 22050 / (250 / 5)
        {0x21, 6, 1696},                                    // 33: 22050 / (66 / 5)
        {0xFF, 6, 216},                                     // 255: 22050 / (510 / 5)
        {0x00, 6, 441},                                     // ignored
    };
    // The F effect sits on track 3 so no note is needed, and it takes effect in the very first
    // frame.
    for (const Case& c : cases) {
        ModuleLayout layout = Song();
        layout.At(0, 0, 3) = Cell{0, 0, 0xF, c.parameter};
        Play(layout);
        RunTo(1);
        EXPECT_EQ(Music().speed, c.speed) << c.parameter;
        EXPECT_EQ(Music().samplesPerTick, c.samplesPerTick) << c.parameter;
        // Stopped before the next Play rebuilds image_, which the channel reads.
        Music().Stop();
    }
    // Speed 3: the next row comes after 3 ticks.
    ModuleLayout layout = Song();
    layout.At(0, 0, 0) = Cell{0, 0, 0xF, 3};
    Play(layout);
    // At speed 3 a row lasts 3 x 442 + 1 = 1327 frames, so frame 1327 is still row 0 and frame
    // 1328 reads row 1.
    RunTo(1 + 3 * kTicks);
    EXPECT_EQ(Music().rowOffset, 4u);
    RunTo(2 + 3 * kTicks);
    EXPECT_EQ(Music().rowOffset, 8u);
}

TEST_F(ModulePlayer, NotesTakeTheFinetuneOfTheirSample) {
    struct Case {
        int finetuneByte;
        int period;
        std::uint32_t expected;
    };
    // The period is matched to the nearest entry of the finetune-0 table, then replaced by the
    // same note in the sample's finetune row. Finetune 1 shortens 856 to 849, finetune 8 lengthens
    // it to 906, and 427 is matched to 428.
    const Case cases[] = {
        {0, 428, 428}, {0, 856, 856}, {1, 856, 849}, {8, 856, 906}, {1, 808, 802}, {8, 808, 855},
        {0, 427, 428},   // the nearest entry of the table
        {0x11, 856, 849},  // only the low four bits count
    };
    for (const Case& c : cases) {
        ModuleLayout layout = Song();
        layout.Sample(1).finetune = c.finetuneByte;
        layout.At(0, 0, 0) = Cell{1, c.period, 0, 0};
        Play(layout);
        RunTo(1);
        EXPECT_EQ(Track(0).period, c.expected) << c.finetuneByte << " " << c.period;
        // The step is worked out again from the tuned period, not from the period written in the
        // cell.
        EXPECT_EQ(Track(0).step, StepOf(c.expected)) << c.finetuneByte << " " << c.period;
        Music().Stop();
    }
}

// ---- samples ------------------------------------------------------------------

TEST_F(ModulePlayer, ALoopOfOneWordDoesNotLoopAndFallsSilent) {
    ModuleLayout layout = Song();
    layout.Sample(1) = Tone(100, 100);
    // A loop of one word counts as no loop at all, so the sample plays once and ends.
    layout.Sample(1).loopLengthWords = 1;
    layout.Sample(2) = Tone(100, 100);
    layout.Sample(2).loopStartWords = 10;
    layout.Sample(2).loopLengthWords = 20;
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    layout.At(0, 0, 1) = Cell{2, 428, 0, 0};
    Play(layout);
    // The loop length of the one-word loop is stored as 0, which marks the sample as not looping.
    EXPECT_EQ(Music().samples[1].loopLength, 0u);
    // Loop points are given in words and kept in 1/256 of a byte: 10 words are 20 bytes, or 5120.
    EXPECT_EQ(Music().samples[2].loopStart, 20u * 256);
    EXPECT_EQ(Music().samples[2].loopLength, 40u * 256);
    // 100 bytes at step 96 last 267 frames; both tracks sound until then.
    Music().tracks[1].pan = 0;  // track 1 on the left only, track 0 on the right
    Music().tracks[0].pan = 256;
    std::int32_t left = 0, right = 0;
    // 2000 frames run well past the 267 frames that 100 bytes last at step 96.
    for (int f = 0; f < 2000; ++f) {
        left = right = 0;
        Music().MixFrame(left, right, true);
        // While both samples still sound, each side carries sample value 100 times volume 64.
        if (f == 100) {
            EXPECT_EQ(right, 100 * 64);
            EXPECT_EQ(left, 100 * 64);
        }
    }
    // Track 0's sample has ended and does not loop, so the right side goes silent.
    EXPECT_EQ(right, 0);          // fell silent
    EXPECT_EQ(left, 100 * 64);    // still looping
    // Track 1 loops between byte 20 and byte 60, its start plus its 40-byte length.
    EXPECT_GE(Track(1).position, 20u * 256);
    EXPECT_LT(Track(1).position, 60u * 256);
}

TEST_F(ModulePlayer, PanningAndMonoOutput) {
    ModuleLayout layout = Song();
    layout.Sample(1) = Tone(4000, 10);
    for (int t = 0; t < 4; ++t) layout.At(0, 0, t) = Cell{1, 428, 0, 0};
    Play(layout);
    std::int32_t left = 0, right = 0;
    // The first frame reads row 0 and mixes it, with the tracks at their default pans.
    Music().MixFrame(left, right, true);
    // Pans 64, 192, 192, 64: right shares 16, 48, 48, 16 of 64.
    EXPECT_EQ(right, 10 * (16 + 48 + 48 + 16));
    // Each side receives pan / 4 of the 64 volume or what is left of it: pan 64 gives 16 to the
    // right and 48 to the left, and pan 192 gives the reverse.
    EXPECT_EQ(left, 10 * (48 + 16 + 16 + 48));
    left = right = 0;
    // In mono every track lands on the left side at full volume, 10 x 64 x 4 = 2560, and the right
    // side stays 0.
    Music().MixFrame(left, right, false);
    EXPECT_EQ(left, 10 * 64 * 4);
    EXPECT_EQ(right, 0);
}

// ---- effects ------------------------------------------------------------------

TEST_F(ModulePlayer, Arpeggio) {
    ModuleLayout layout = Song();
    // Parameter 0x37 adds 3 and 7 semitones: 428 becomes 360 and 285.
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0x37};  // note 24, +3 is 360, +7 is 285
    layout.At(0, 1, 0) = Cell{1, 57, 0, 0xFF};   // the last note: no higher note in its row
    Play(layout);
    RunTo(1);
    // The three arpeggio steps are worked out at the row step and only chosen between on later
    // ticks.
    EXPECT_EQ(Track(0).arpeggioSteps[0], 96u);
    EXPECT_EQ(Track(0).arpeggioSteps[1], StepOf(360));
    EXPECT_EQ(Track(0).arpeggioSteps[2], StepOf(285));
    // Tick k uses entry k mod 3: ticks 1 and 4 give +3, ticks 2 and 5 give +7, and tick 3 gives
    // the note itself.
    EXPECT_EQ(Ticks(0, StepOfTrack),
              (std::vector<std::uint32_t>{StepOf(360), StepOf(285), 96, StepOf(360), StepOf(285)}));
    // Period 57 has no note above it in the table, so every entry stays at 57's step.
    EXPECT_EQ(Ticks(1, StepOfTrack), std::vector<std::uint32_t>(5, StepOf(57)));
}

TEST_F(ModulePlayer, PortamentoUpAndDownWithinThePeriodRange) {
    ModuleLayout layout = Song();
    // The row step does not slide; from tick 1 on, each tick takes 16 off 428, down to 348 at tick
    // 5.
    layout.At(0, 0, 0) = Cell{1, 428, 1, 0x10};
    layout.At(0, 1, 0) = Cell{1, 428, 2, 0x08};
    // A slide of 255 from 113 stops at the lowest period, 1.
    layout.At(0, 2, 0) = Cell{1, 113, 1, 0xFF};
    // A slide of 255 from 1712 stops at the highest period, 1712.
    layout.At(0, 3, 0) = Cell{1, 1712, 2, 0xFF};
    Play(layout);
    EXPECT_EQ(Ticks(0, PeriodOf), (std::vector<std::uint32_t>{412, 396, 380, 364, 348}));
    EXPECT_EQ(Track(0).step, StepOf(348));
    EXPECT_EQ(Ticks(1, PeriodOf), (std::vector<std::uint32_t>{436, 444, 452, 460, 468}));
    EXPECT_EQ(Track(0).step, StepOf(468));
    EXPECT_EQ(Ticks(2, PeriodOf), std::vector<std::uint32_t>(5, 1));
    EXPECT_EQ(Track(0).step, StepOf(1));
    EXPECT_EQ(Ticks(3, PeriodOf), std::vector<std::uint32_t>(5, 1712));
    EXPECT_EQ(Track(0).step, StepOf(1712));
}

TEST_F(ModulePlayer, TonePortamentoSlidesToItsTargetWithoutPassingIt) {
    ModuleLayout layout = Song();
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    // With no sample number, effect 3 sets a target and does not start the note.
    layout.At(0, 1, 0) = Cell{0, 404, 3, 8};
    layout.At(0, 2, 0) = Cell{0, 453, 3, 0};  // the speed stays 8
    Play(layout);
    RunTo(At(1, 0));
    EXPECT_EQ(Track(0).period, 428u);  // no new note
    // A position past 0 shows that the note from row 0 kept playing and was not restarted.
    EXPECT_NE(Track(0).position, 0u);
    EXPECT_EQ(Track(0).portamentoTarget, 404u);
    // At speed 8, 428 reaches 404 by tick 3 and stays there instead of passing it.
    EXPECT_EQ(Ticks(1, PeriodOf), (std::vector<std::uint32_t>{420, 412, 404, 404, 404}));
    // Parameter 0 keeps speed 8, so from 404 toward 453 the period climbs 8 per tick and reaches
    // only 444 by tick 5.
    EXPECT_EQ(Ticks(2, PeriodOf), (std::vector<std::uint32_t>{412, 420, 428, 436, 444}));
    EXPECT_EQ(Track(0).step, StepOf(444));

    // With no target yet and no note, the target is the current note.
    ModuleLayout fresh = Song();
    fresh.At(0, 0, 0) = Cell{1, 428, 0, 0};
    fresh.At(0, 1, 0) = Cell{0, 0, 3, 4};
    // Stopped before the rebuild, and the target is cleared by hand so this case starts with no
    // target.
    Music().Stop();
    Music().tracks[0].portamentoTarget = 0;
    Play(fresh);
    RunTo(At(1, 0));
    // Effect 3 with no period and no target takes the current period, 428, as its target.
    EXPECT_EQ(Track(0).portamentoTarget, 428u);
    // With the target equal to the period, nothing moves.
    EXPECT_EQ(Ticks(1, PeriodOf), std::vector<std::uint32_t>(5, 428));
}

TEST_F(ModulePlayer, VibratoSwingsTheStepAndKeepsThePeriod) {
    ModuleLayout layout = Song();
    // The high nibble is the speed per tick and the low nibble the depth.
    layout.At(0, 0, 0) = Cell{1, 428, 4, 0x48};  // speed 4, depth 8
    // Speed 15 carries the position past 32, into the half of the cycle where the swing is
    // subtracted.
    layout.At(0, 1, 0) = Cell{0, 0, 4, 0xF8};    // speed 15: into the lower half
    Play(layout);
    // Builds the expected step: positions 0 to 31 add depth times the sine, 32 to 63 subtract it,
    // and the period is taken in 1/256 and then divided back down.
    auto step = [](std::int64_t p) {
        const std::int64_t swing = 8 * (p < 32 ? kSine[p] : -kSine[p - 32]);
        return StepOf(static_cast<std::uint32_t>((428 * 256 + swing) / 256));
    };
    // The swing at each tick uses the position before it advances, so ticks 1 to 5 read positions
    // 0, 4, 8, 12 and 16.
    EXPECT_EQ(Ticks(0, StepOfTrack), (std::vector<std::uint32_t>{step(0), step(4), step(8), step(12), step(16)}));
    // Vibrato changes only the step; the stored period stays 428.
    EXPECT_EQ(Track(0).period, 428u);
    EXPECT_EQ(Track(0).vibratoPosition, 20u);
    // From 20 the position goes 35, 50, then 65 wraps to 1, then 16; the position runs modulo 64.
    EXPECT_EQ(Ticks(1, StepOfTrack), (std::vector<std::uint32_t>{step(20), step(35), step(50), step(1), step(16)}));
    EXPECT_EQ(Track(0).vibratoPosition, 31u);
    // 428 x 256 - 8 x 74 = 108976, and 108976 / 256 truncates to 425.
    EXPECT_EQ(step(35), StepOf(425));  // (428 x 256 - 8 x 74) / 256
}

TEST_F(ModulePlayer, TonePortamentoAndVibratoWithAVolumeSlide) {
    ModuleLayout layout = Song(40);
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    // Effect 3 with speed 2 on an existing note slides 428 toward 404 by 2 per tick.
    layout.At(0, 1, 0) = Cell{0, 404, 3, 2};
    // Effect 5 keeps the tone slide of speed 2 going while the volume falls by 2 per tick.
    layout.At(0, 2, 0) = Cell{0, 0, 5, 0x02};  // down 2 a tick
    layout.At(0, 3, 0) = Cell{0, 0, 6, 0x30};  // up 3 a tick
    Play(layout);
    // Five ticks of 2 take 428 down to 418, still short of 404.
    EXPECT_EQ(Ticks(1, PeriodOf), (std::vector<std::uint32_t>{426, 424, 422, 420, 418}));
    RunTo(At(2, 0));
    // The slide is stored as a signed amount per tick at the row step.
    EXPECT_EQ(Track(0).volumeSlide, -2);
    std::vector<std::uint32_t> volumes;
    EXPECT_EQ(Ticks(2, PeriodOf), (std::vector<std::uint32_t>{416, 414, 412, 410, 408}));
    // Five ticks of -2 take 40 down to 30.
    EXPECT_EQ(Track(0).volume, 30u);
    // Effect 6 keeps the vibrato going with the volume rising 3 per tick from 30.
    EXPECT_EQ(Ticks(3, VolumeOf), (std::vector<std::uint32_t>{33, 36, 39, 42, 45}));
    EXPECT_EQ(Track(0).period, 408u);  // vibrato leaves it
    // With module and master volumes at their full 64, the effective volume equals the track
    // volume.
    EXPECT_EQ(Track(0).effective, 45u);
}

TEST_F(ModulePlayer, SampleOffset) {
    ModuleLayout layout = Song();
    // Offset 0x02 means 2 x 256 = 512 bytes into the sample.
    layout.At(0, 0, 0) = Cell{1, 428, 9, 0x02};
    Play(layout);
    RunTo(1);
    // 512 bytes in 1/256 units, plus one step of 96, since the first frame already mixed a sample.
    EXPECT_EQ(Track(0).position, 2u * 256 * 256 + 96);
}

TEST_F(ModulePlayer, VolumeSlideStaysWithinZeroTo64) {
    struct Case {
        int parameter;
        std::vector<std::uint32_t> volumes;
    };
    // The high nibble slides up and the low nibble slides down, clamped to 0..64. 0x35 slides up
    // by 3 only, because the high nibble is checked first.
    const Case cases[] = {
        {0x40, {44, 48, 52, 56, 60}},
        {0xF0, {55, 64, 64, 64, 64}},
        {0x0F, {25, 10, 0, 0, 0}},
        {0x00, {40, 40, 40, 40, 40}},
        {0x35, {43, 46, 49, 52, 55}},  // x counts first
    };
    // Each case starts at volume 40, from Song(40).
    for (const Case& c : cases) {
        ModuleLayout layout = Song(40);
        layout.At(0, 0, 0) = Cell{1, 428, 0xA, c.parameter};
        Play(layout);
        // Ticks of row 0 show the slide; the row step itself does not change the volume.
        EXPECT_EQ(Ticks(0, VolumeOf), c.volumes) << c.parameter;
        // With full module and master volume, the effective volume follows the last tick.
        EXPECT_EQ(Track(0).effective, c.volumes.back()) << c.parameter;
        Music().Stop();
    }
}

TEST_F(ModulePlayer, PositionJumpTheLaterTrackWinning) {
    ModuleLayout layout = Song(64, {0, 1, 2});
    // B02 on row 0 jumps to position 2 in the first frame itself.
    layout.At(0, 0, 0) = Cell{0, 0, 0xB, 2};
    Play(layout);
    // After the jump, rowOffset is 0 and the pattern is orders[2].
    RunTo(1);
    EXPECT_EQ(Music().songPosition, 2u);
    EXPECT_EQ(Music().rowOffset, 0u);
    EXPECT_EQ(Music().currentPattern, 2u);

    // Track 0's B02 is still there, and track 3's B01 comes later in the row, so position 1 wins.
    layout.At(0, 0, 3) = Cell{0, 0, 0xB, 1};
    Music().Stop();
    Play(layout);
    RunTo(1);
    // The later track's jump overrides the earlier one.
    EXPECT_EQ(Music().songPosition, 1u);
}

TEST_F(ModulePlayer, AJumpPastTheSongEndsItOrRestartsAModuleThatLoops) {
    ModuleLayout layout = Song(64, {0, 1, 2});
    layout.restart = 1;
    // B03 names a position beyond the three in the song.
    layout.At(0, 0, 1) = Cell{0, 0, 0xB, 3};
    Play(layout);
    // The jump does not cut row 0 short: it plays out all 2653 frames.
    RunTo(At(1, 0) - 1);  // row 0 plays out
    EXPECT_TRUE(Music().IsPlaying());
    // The step that would read the next row stops the channel instead.
    RunTo(At(1, 0));
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_EQ(mixer_.CountPlayingMusic(), 0u);
    // With the loop flag, the same jump goes at once to restart position 1.
    Play(layout, 1);
    RunTo(1);
    EXPECT_TRUE(Music().IsPlaying());
    // The jump begins the restart position at row 0.
    EXPECT_EQ(Music().songPosition, 1u);
    EXPECT_EQ(Music().rowOffset, 0u);
}

TEST_F(ModulePlayer, SetVolume) {
    // 0x20 sets 32, 0x50 is clamped to 64, and 0 silences the track.
    for (const auto& [parameter, volume] : {std::pair{0x20, 32u}, std::pair{0x50, 64u}, std::pair{0, 0u}}) {
        ModuleLayout layout = Song();
        layout.At(0, 0, 0) = Cell{1, 428, 0xC, parameter};
        Play(layout);
        RunTo(1);
        EXPECT_EQ(Track(0).volume, volume);
        EXPECT_EQ(Track(0).effective, volume);
        Music().Stop();
    }
}

TEST_F(ModulePlayer, PatternBreak) {
    // D32 goes to row 32 of the next position.
    ModuleLayout layout = Song(64, {0, 1, 0});
    // The break's parameter reads as two decimal digits: 0x32 is row 32.
    layout.At(0, 0, 2) = Cell{0, 0, 0xD, 0x32};
    layout.At(1, 32, 1) = Cell{1, 404, 0, 0};
    Play(layout);
    RunTo(1);
    EXPECT_EQ(Music().songPosition, 1u);
    // rowOffset is 32 x 4 = 128, so row 32 of position 1 is read next.
    EXPECT_EQ(Music().rowOffset, 128u);
    // The step at At(1, 0) reads row 32 of pattern 1, which holds the 404 note.
    RunTo(At(1, 0));
    EXPECT_EQ(Track(1).period, 404u);
    EXPECT_EQ(Music().rowOffset, 132u);

    // A row past 63 means row 0.
    ModuleLayout far = Song(64, {0, 1});
    // 0x70 reads as row 70, which is past 63, so play goes to row 0 instead.
    far.At(0, 0, 0) = Cell{0, 0, 0xD, 0x70};
    Music().Stop();
    Play(far);
    RunTo(1);
    EXPECT_EQ(Music().songPosition, 1u);
    EXPECT_EQ(Music().rowOffset, 0u);
}

TEST_F(ModulePlayer, PatternBreakAtTheLastPosition) {
    ModuleLayout layout = Song(64, {0});
    layout.At(0, 0, 0) = Cell{0, 0, 0xD, 0x32};
    // Without the loop flag no jump is set: the pattern plays on, then the song
    // stops.
    Play(layout);
    // With no next position and no loop, the break is ignored and row 1 follows as usual.
    RunTo(1);
    EXPECT_EQ(Music().songPosition, 0u);
    EXPECT_EQ(Music().rowOffset, 4u);
    // kNoJump marks that no jump or break is pending for the next row step.
    EXPECT_EQ(Music().jumpTarget, ModChannel::kNoJump);
    // The last frame of row 63, 64 x 2653 frames in.
    RunTo(At(64, 0) - 1);
    EXPECT_TRUE(Music().IsPlaying());
    // Once row 63 is read, rowOffset stays at 252 because no position follows.
    EXPECT_EQ(Music().rowOffset, 252u);  // row 63 was read
    RunTo(At(64, 0));
    EXPECT_FALSE(Music().IsPlaying());
    // With it, the break goes to the restart position.
    Play(layout, 1);
    // With the loop flag, the break goes to restart position 0, row 32, offset 128.
    RunTo(1);
    EXPECT_EQ(Music().songPosition, 0u);
    EXPECT_EQ(Music().rowOffset, 128u);
}

TEST_F(ModulePlayer, FineVolumeSteps) {
    struct Case {
        int volume, parameter;
        std::uint32_t expected;
    };
    // EAx adds x and EBx subtracts x, once at the row step, clamped to 0..64: 62 + 15 gives 64,
    // and 3 - 15 gives 0.
    for (const Case& c : {Case{40, 0xA5, 45}, Case{62, 0xAF, 64}, Case{40, 0xB5, 35}, Case{3, 0xBF, 0}}) {
        ModuleLayout layout = Song(c.volume);
        layout.At(0, 0, 0) = Cell{1, 428, 0xE, c.parameter};
        Play(layout);
        RunTo(1);
        EXPECT_EQ(Track(0).volume, c.expected) << c.volume << " " << c.parameter;
        // A fine step is not repeated on later ticks.
        EXPECT_EQ(Ticks(0, VolumeOf), std::vector<std::uint32_t>(5, c.expected));
        Music().Stop();
    }
}

TEST_F(ModulePlayer, NoteCutSilencesTheTrackAtItsTick) {
    struct Case {
        int parameter;
        std::vector<std::uint32_t> effective;
    };
    // ECx zeroes the effective volume at tick x. C0 acts like C1, and C6 lies past the five ticks
    // of a speed-6 row, so it never cuts.
    const Case cases[] = {
        {0xC3, {40, 40, 0, 0, 0}},
        {0xC1, {0, 0, 0, 0, 0}},
        {0xC0, {0, 0, 0, 0, 0}},  // at the first tick, as 1
        {0xC5, {40, 40, 40, 40, 0}},
        {0xC6, {40, 40, 40, 40, 40}},  // past the row: never
    };
    for (const Case& c : cases) {
        ModuleLayout layout = Song(40);
        layout.At(0, 0, 0) = Cell{1, 428, 0xE, c.parameter};
        Play(layout);
        // The frame just before tick 1: the row step has run but has cut nothing yet.
        RunTo(At(0, 1) - 1);
        EXPECT_EQ(Track(0).effective, 40u) << c.parameter;  // the row step itself cuts nothing
        EXPECT_EQ(Ticks(0, EffectiveOf), c.effective) << c.parameter;
        // A cut changes only the effective volume; the track's volume stays 40.
        EXPECT_EQ(Track(0).volume, 40u) << c.parameter;
        Music().Stop();
    }
}

TEST_F(ModulePlayer, NoteDelayStartsTheNoteLater) {
    ModuleLayout layout = Song();
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    // ED2 holds the new period back, and the reading changes to 404 only from the third tick's
    // frame on.
    layout.At(0, 1, 0) = Cell{0, 404, 0xE, 0xD2};
    // A delay with no note in the cell starts nothing and leaves the period alone.
    layout.At(0, 2, 0) = Cell{0, 0, 0xE, 0xD1};  // no note: nothing starts
    Play(layout);
    RunTo(At(1, 0));
    EXPECT_EQ(Track(0).period, 428u);
    EXPECT_EQ(Ticks(1, PeriodOf), (std::vector<std::uint32_t>{428, 428, 404, 404, 404}));
    EXPECT_EQ(Track(0).step, StepOf(404));
    // A position this far along shows the delayed note kept the running sample position and was
    // not restarted.
    EXPECT_GT(Track(0).position, 3000u * 96);  // not started over
    EXPECT_EQ(Ticks(2, PeriodOf), std::vector<std::uint32_t>(5, 404));
    EXPECT_EQ(Track(0).step, StepOf(404));
}

TEST_F(ModulePlayer, PatternDelayHoldsTheSongForRows) {
    ModuleLayout layout = Song(40);
    layout.At(0, 0, 0) = Cell{1, 428, 0xA, 0x01};
    // EE2 on track 1 makes row 0 last three rows' time before row 1 is read.
    layout.At(0, 0, 1) = Cell{0, 0, 0xE, 0xE2};
    layout.At(0, 1, 2) = Cell{1, 404, 0, 0};
    Play(layout);
    RunTo(1);
    EXPECT_EQ(Music().rowOffset, 4u);
    // The last frame of the third row-time still shows rowOffset 4, so no row has been read since
    // row 0.
    RunTo(At(3, 0) - 1);
    EXPECT_EQ(Music().rowOffset, 4u);  // two rows' time without reading
    EXPECT_EQ(Track(2).period, 0u);
    // Row 0's A01 slide repeats on every tick of each row-time: 3 row-times x 5 ticks take 15 off
    // 40.
    EXPECT_EQ(Track(0).volume, 25u);   // the slide went on: 40 - 3 x 5
    RunTo(At(3, 0));
    // Row 1 is read only at the step of row-time 3.
    EXPECT_EQ(Music().rowOffset, 8u);  // row 1 is read now
    EXPECT_EQ(Track(2).period, 404u);
    RunTo(At(3, 1));
    // Row 1 has no slide on track 0, so the volume holds at 25.
    EXPECT_EQ(Track(0).volume, 25u);   // row 1 slides no more
}

TEST_F(ModulePlayer, EffectsSevenAndEightAndOtherExtendedOnesDoNothing) {
    // Effects 7 and 8 and extended E1 leave period, step and volume as the cell set them.
    for (const auto& [effect, parameter] : {std::pair{7, 0x55}, std::pair{8, 0x80}, std::pair{0xE, 0x13}}) {
        ModuleLayout layout = Song(40);
        layout.At(0, 0, 0) = Cell{1, 428, effect, parameter};
        Play(layout);
        EXPECT_EQ(Ticks(0, PeriodOf), std::vector<std::uint32_t>(5, 428));
        EXPECT_EQ(Track(0).step, 96u);
        EXPECT_EQ(Track(0).volume, 40u);
        Music().Stop();
    }
}

// ---- song ends, channels ------------------------------------------------------

TEST_F(ModulePlayer, WithoutTheLoopFlagTheSongStopsAfterItsLastRow) {
    // Two positions of pattern 0 make 128 rows.
    ModuleLayout layout = Song(64, {0, 0});
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    Play(layout);
    EXPECT_EQ(mixer_.CountPlayingMusic(), 1u);
    // The last frame of row 127, 128 x 2653 frames in.
    RunTo(At(128, 0) - 1);  // row 127, the last, has played out
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(mixer_.CountPlayingMusic(), 1u);
    // The step after the last row stops the channel, and the mixer no longer counts it as playing.
    RunTo(At(128, 0));
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_EQ(mixer_.CountPlayingMusic(), 0u);
    // With it, the song goes on at its restart position.
    Play(layout, 1);
    // With the loop flag, after row 127 is read the channel already points at position 0 with
    // rowOffset 0, ready to read row 0.
    RunTo(At(127, 0));
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Music().songPosition, 0u);
    EXPECT_EQ(Music().rowOffset, 0u);
}

// However a song without the loop flag ends, the last row read sounds for its
// whole time (pattern delays on it included) and the row step after it stops
// the channel in a frame that mixes nothing.  Each song starts a note on its
// last row on track 0; a change adds what ends it.
TEST_F(ModulePlayer, ASongThatEndsPlaysItsLastRowOutThenFallsSilent) {
    // lastRowFrom and stopRow are row-times counted from the start, while lastPattern and lastRow
    // name the cell. With a break or a pattern delay, the two differ.
    struct Case {
        const char* what;
        std::vector<int> orders;
        int lastPattern, lastRow;  // the cell of the last row read
        int lastRowFrom;           // the row (in time) that reads it
        int stopRow;               // the row (in time) whose step stops the song
        void (*change)(ModuleLayout&);
    };
    // For example, EE2 on row 63 holds it two more row-times, so the stop comes at row 64 + 2 =
    // 66. D04 then B7F reads pattern 1 row 5 at time 2 and stops at 3.
    const Case cases[] = {
        {"past the last position", {0, 1}, 1, 63, 127, 128, [](ModuleLayout&) {}},
        {"a pattern break at the last position", {0}, 0, 63, 63, 64,
         [](ModuleLayout& s) { s.At(0, 0, 3) = Cell{0, 0, 0xD, 0x32}; }},
        {"a jump past the end on row 0", {0, 1, 2}, 0, 0, 0, 1,
         [](ModuleLayout& s) { s.At(0, 0, 3) = Cell{0, 0, 0xB, 3}; }},
        {"a jump past the end after a break", {0, 1}, 1, 5, 2, 3,
         [](ModuleLayout& s) {
             s.At(0, 0, 3) = Cell{0, 0, 0xD, 0x04};
             s.At(1, 5, 3) = Cell{0, 0, 0xB, 0x7F};
         }},
        {"a pattern delay on the last row", {0}, 0, 63, 63, 66,
         [](ModuleLayout& s) { s.At(0, 63, 3) = Cell{0, 0, 0xE, 0xE2}; }},
        {"a jump past the end with a pattern delay", {0, 1}, 0, 0, 0, 2,
         [](ModuleLayout& s) {
             s.At(0, 0, 2) = Cell{0, 0, 0xB, 2};
             s.At(0, 0, 3) = Cell{0, 0, 0xE, 0xE1};
         }},
        {"song length 0: order 0 once", {0}, 0, 63, 63, 64, [](ModuleLayout& s) { s.songLength = 0; }},
    };
    for (const Case& c : cases) {
        // Each case is built fresh, with the change applied before the note is placed.
        ModuleLayout layout = Song(64, c.orders);
        c.change(layout);
        // Puts the note on track 0 of the last row while keeping whatever effect the change left
        // in that cell.
        layout.At(c.lastPattern, c.lastRow, 0) = Cell{1, 404, layout.At(c.lastPattern, c.lastRow, 0).effect, 0};
        // The previous case's channel is stopped before image_ is rebuilt under it.
        Music().Stop();
        Play(layout);
        // Mixes one frame, as RunTo does, and returns what it put out, so a single frame can be
        // checked.
        auto frame = [&] {
            std::int32_t left = 0, right = 0;
            if (Music().IsPlaying()) Music().MixFrame(left, right, true);
            ++frames_;
            return std::pair{left, right};
        };
        // Runs to the frame just before the step that reads the last row, so the next frame() is
        // that step.
        RunTo(At(c.lastRowFrom, 0) - 1);
        ASSERT_TRUE(Music().IsPlaying()) << c.what;
        EXPECT_NE(frame(), (std::pair{0, 0})) << c.what;  // the last row's note starts
        EXPECT_EQ(Track(0).period, 404u) << c.what;
        // Two frames short of the stop step, so frame() below mixes the frame just before it.
        RunTo(At(c.stopRow, 0) - 2);
        EXPECT_NE(frame(), (std::pair{0, 0})) << c.what;  // and still sounds in the frame before the stop
        EXPECT_TRUE(Music().IsPlaying()) << c.what;
        EXPECT_EQ(mixer_.CountPlayingMusic(), 1u) << c.what;
        // The stop step itself mixes nothing, so its output is zero on both sides.
        EXPECT_EQ(frame(), (std::pair{0, 0})) << c.what;
        EXPECT_FALSE(Music().IsPlaying()) << c.what;
        EXPECT_EQ(mixer_.CountPlayingMusic(), 0u) << c.what;
    }
}

TEST_F(ModulePlayer, TwoMusicChannelsThenNone) {
    ModuleLayout layout = Song();
    Play(layout);
    // The mixer has two music channels: the second play gets channel 1 and a third gets none.
    EXPECT_EQ(PlayModule(mixer_, module_), 1u);
    EXPECT_EQ(PlayModule(mixer_, module_), kNoMixerChannel);
    EXPECT_EQ(mixer_.CountPlayingMusic(), 2u);
    // Paused channels are not counted as playing.
    mixer_.PauseMusic();
    EXPECT_EQ(mixer_.CountPlayingMusic(), 0u);
    mixer_.ResumeMusic();
    // Stops channel 0. Channel 7 names no music channel, and stopping it changes nothing shown.
    StopModule(mixer_, 0);
    StopModule(mixer_, 7);
    EXPECT_FALSE(mixer_.music[0].IsPlaying());
    EXPECT_TRUE(mixer_.music[1].IsPlaying());
    EXPECT_EQ(PlayModule(mixer_, module_), 0u);
    // Releasing the module stops both.
    module_.Release();
    // Release stops every channel playing this module, including the channel 0 restarted just
    // above.
    EXPECT_EQ(mixer_.CountPlayingMusic(), 0u);
}

TEST_F(ModulePlayer, MasterAndModuleVolumeReachTheTracks) {
    ModuleLayout layout = Song(48);
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    // The mixer is opened and the master volume set before the play, so PlayModule sees both.
    image_ = layout.Build();
    ASSERT_EQ(mixer_.OpenOffline(22050, 1), 1);
    mixer_.SetMasterVolume(32);
    module_.data = image_.data();
    module_.size = image_.size();
    // The module volume is clamped to 64.
    module_.SetVolume(100);
    EXPECT_EQ(module_.GetVolume(), 64u);
    module_.SetVolume(32);
    ASSERT_EQ(PlayModule(mixer_, module_), 0u);
    // The channel's effective volume is master times module / 64: 32 x 32 / 64 = 16.
    EXPECT_EQ(Music().effective, 16u);  // 32 x 32 / 64
    RunTo(1);
    // The track's effective volume is the channel's 16 times the sample's 48 / 64 = 12.
    EXPECT_EQ(Track(0).effective, 12u);  // 16 x 48 / 64
    mixer_.SetMasterVolume(64);
    // A master change reaches the tracks at once, without mixing a frame: 64 x 32 / 64 = 32, and
    // 32 x 48 / 64 = 24.
    EXPECT_EQ(Track(0).effective, 24u);
}

TEST(ModulePlayerClosed, AClosedMixerOrAnEmptyModulePlaysNothing) {
    WinCeMixer mixer;
    ModuleData module;
    std::vector<std::uint8_t> image = ModuleLayout().Build();
    module.data = image.data();
    module.size = image.size();
    // A mixer that was never opened gives no channel.
    EXPECT_EQ(PlayModule(mixer, module), kNoMixerChannel);
    StopModule(mixer, 0);
    ASSERT_EQ(mixer.OpenOffline(22050, 0), 1);
    ModuleData empty;
    // A ModuleData with no data gives no channel.
    EXPECT_EQ(PlayModule(mixer, empty), kNoMixerChannel);
    // One byte short of the 1084-byte header is refused.
    module.size = 1083;
    EXPECT_EQ(PlayModule(mixer, module), kNoMixerChannel);
    module.size = image.size();
    EXPECT_EQ(PlayModule(mixer, module), 0u);
    module.data = nullptr;
}

TEST(ModuleBytes, SwapHelpers) {
    // SwapBytes16 swaps the two bytes of a 16-bit value.
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    // SwapBytePairs swaps the bytes within each 16-bit half: 0x1122 becomes 0x2211 and 0x3344
    // becomes 0x4433.
    EXPECT_EQ(SwapBytePairs(0x11223344u), 0x22114433u);
}

// ---- files -----------------------------------------------------------------------

TEST(ModuleFile, LoadingReplacesTheImageOnlyWhenTheFileIsWhole) {
    testsupport::FreshDevice device;
    auto put = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(device.HostPath(std::string("Temp/") + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    ModuleLayout layout = Song();
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    const std::vector<std::uint8_t> image = layout.Build();
    put("song.mod", image);
    // 1083 bytes is one short of the header; together with an empty file and a missing one, this
    // gives three files that cannot load.
    put("short.mod", std::vector<std::uint8_t>(image.begin(), image.begin() + 1083));
    put("empty.mod", {});

    WinCeMixer mixer;
    ASSERT_EQ(mixer.OpenOffline(22050, 1), 1);
    ModuleData module;
    ASSERT_EQ(LoadModuleFile(module, "\\Temp\\song.mod"), 1);
    EXPECT_EQ(module.size, image.size());
    // A loaded file gives the module its own copy of the bytes, marked as owned.
    EXPECT_EQ(module.owned, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(module.data, module.data + module.size), image);
    ASSERT_EQ(PlayModule(mixer, module), 0u);
    const std::uint8_t* first = module.data;
    // Each failed load leaves the old image, its pointer and the channel playing it untouched.
    for (const char* bad : {"\\Temp\\short.mod", "\\Temp\\empty.mod", "\\Temp\\none.mod"}) {
        EXPECT_EQ(LoadModuleFile(module, bad), 0) << bad;
        EXPECT_EQ(module.data, first) << bad;
        EXPECT_TRUE(mixer.music[0].IsPlaying()) << bad;
    }
    // A new image stops the channel that played the old one.
    ASSERT_EQ(LoadModuleFile(module, "\\Temp\\song.mod"), 1);
    // A successful load replaces the image, so the channel that played the old one is stopped.
    EXPECT_FALSE(mixer.music[0].IsPlaying());
    // Mixes a buffer after the reload, with channel 0 already stopped.
    mixer.MixBuffer();
}

// ---- what the file may not break ----------------------------------------------

TEST_F(ModulePlayer, HostileModulesStayWithinTheirBounds) {
    struct Case {
        const char* what;
        void (*change)(ModuleLayout&);
    };
    // Each change pushes a field of the file out of range. For example, 0xFF as a break reads as
    // 15 x 10 + 15 = row 165.
    const Case cases[] = {
        {"periods above 1712", [](ModuleLayout& s) { s.At(0, 0, 0) = Cell{1, 0xFFF, 0, 0x7F}; }},
        {"finetune 15 at the lowest note",
         [](ModuleLayout& s) {
             s.Sample(1).finetune = 0xFF;
             s.At(0, 0, 0) = Cell{1, 1712, 0, 0};
             s.At(0, 1, 0) = Cell{1, 57, 3, 0xFF};
         }},
        {"volume 200", [](ModuleLayout& s) { s.Sample(1).volume = 200; }},
        {"a jump far past the song", [](ModuleLayout& s) { s.At(0, 0, 0) = Cell{0, 0, 0xB, 0xFF}; }},
        {"a break to row 165", [](ModuleLayout& s) { s.At(0, 0, 0) = Cell{0, 0, 0xD, 0xFF}; }},
        {"an order naming an absent pattern", [](ModuleLayout& s) { s.orders = {0, 200}; s.songLength = 2; }},
        {"sample data past the end", [](ModuleLayout& s) { s.Sample(1).lengthWords = 0xFFFF; }},
        {"a loop past the end",
         [](ModuleLayout& s) {
             s.Sample(1).loopStartWords = 0xFF00;
             s.Sample(1).loopLengthWords = 0xFFFF;
         }},
        {"a song length of 255", [](ModuleLayout& s) { s.songLength = 255; }},
        {"vibrato below period 1",
         [](ModuleLayout& s) {
             s.At(0, 0, 0) = Cell{1, 113, 1, 0xFF};
             s.At(0, 1, 0) = Cell{0, 0, 4, 0xFF};
         }},
        {"a sample offset past the sample", [](ModuleLayout& s) { s.At(0, 0, 0) = Cell{1, 428, 9, 0xFF}; }},
        {"sample number 255", [](ModuleLayout& s) { s.At(0, 1, 1) = Cell{255, 428, 0, 0}; }},
    };
    for (const Case& c : cases) {
        ModuleLayout layout = Song(64, {0});
        // A note on track 1 keeps a sample sounding while track 0 carries the change.
        layout.At(0, 0, 1) = Cell{1, 428, 0, 0};
        c.change(layout);
        Music().Stop();
        // The loop flag keeps the song going through all twelve buffers, so jumps and restarts are
        // exercised too.
        Play(layout, 1);
        for (int buffer = 0; buffer < 12; ++buffer) {
            mixer_.MixBuffer();
            for (const ModChannel::Track& t : Music().tracks) {
                ASSERT_LE(t.period, 1712u) << c.what;
                ASSERT_LE(t.volume, 64u) << c.what;
            }
            // Every rowOffset must stay inside a pattern, and every position inside the 128
            // orders.
            ASSERT_LE(Music().rowOffset, 252u) << c.what;
            ASSERT_LT(Music().songPosition, 128u) << c.what;
        }
        // The bytes after the header and one 1024-byte pattern are all the sample data the image
        // can hold.
        const std::uint64_t bytesThere = image_.size() > 1084 + 1024 ? image_.size() - 1084 - 1024 : 0;
        // A sample's end, in 1/256 of a byte, must not reach past those bytes, whatever length the
        // header claims.
        EXPECT_LE(Music().samples[1].end, bytesThere * 256) << c.what;
    }
}

// ---- a golden render ------------------------------------------------------------

// A small module using most effects on four tracks, two positions, looping.
ModuleLayout GoldenSong() {
    ModuleLayout layout;
    SampleLayout saw;
    // A rising saw from -128 in steps of 4, whose 32-word loop covers all 64 bytes.
    for (int i = 0; i < 64; ++i) saw.data.push_back(static_cast<std::int8_t>(i * 4 - 128));
    saw.loopStartWords = 0;
    saw.loopLengthWords = 32;
    saw.volume = 48;
    SampleLayout square;
    // A 40-byte square wave that loops whole, with finetune 3.
    for (int i = 0; i < 40; ++i) square.data.push_back(static_cast<std::int8_t>(i < 20 ? 90 : -90));
    square.loopLengthWords = 20;
    square.finetune = 3;
    SampleLayout hit;
    // A 2000-byte sample with no loop, so it plays once per note.
    for (int i = 0; i < 2000; ++i) hit.data.push_back(static_cast<std::int8_t>(((i * 37) % 255) - 127));
    hit.volume = 56;
    layout.Sample(1) = saw;
    layout.Sample(2) = square;
    layout.Sample(3) = hit;
    layout.songLength = 2;
    layout.restart = 0;
    layout.orders = {0, 1};
    layout.patterns.assign(2, modtest::Pattern{});
    // Track 0 cycles through these four periods, one note every four rows.
    const int bass[] = {428, 428, 381, 339};
    for (int r = 0; r < 64; r += 4) {
        // Rows that are multiples of 8 carry A01 and the others effect 0 with parameter 01.
        layout.At(0, r, 0) = Cell{1, bass[(r / 4) % 4], r % 8 ? 0 : 0xA, 0x01};
        // Track 2 hits two rows later, with a set volume falling from 40 at row 0 to 10 at row 60.
        layout.At(0, r + 2, 2) = Cell{3, 214, 0xC, 40 - r / 2};
    }
    // 0x47 arpeggio on the square; later rows add vibrato, a slide and a tone portamento to it.
    layout.At(0, 0, 1) = Cell{2, 856, 0, 0x47};
    layout.At(0, 8, 1) = Cell{0, 0, 4, 0x46};
    layout.At(0, 16, 1) = Cell{0, 0, 1, 0x03};
    layout.At(0, 24, 1) = Cell{2, 640, 0, 0};
    layout.At(0, 25, 1) = Cell{0, 570, 3, 0x04};
    // EC2 cuts track 3 at tick 2, and ED3 on row 40 delays its note to tick 3.
    layout.At(0, 32, 3) = Cell{2, 320, 0xE, 0xC2};
    layout.At(0, 40, 3) = Cell{2, 302, 0xE, 0xD3};
    // Speed 4 from row 48 shortens the rest of pattern 0.
    layout.At(0, 48, 0) = Cell{0, 0, 0xF, 0x04};
    // D08 sends the song to position 1, row 8.
    layout.At(0, 63, 2) = Cell{0, 0, 0xD, 0x08};
    layout.At(1, 8, 0) = Cell{1, 508, 2, 0x02};
    layout.At(1, 9, 3) = Cell{3, 428, 9, 0x01};
    layout.At(1, 12, 1) = Cell{2, 453, 6, 0x20};
    // B00 on row 20 jumps back to position 0, so pattern 1 plays only rows 8 to 20 in each pass.
    layout.At(1, 20, 2) = Cell{0, 0, 0xB, 0x00};
    return layout;
}

// 64-bit FNV-1a: each byte is XORed in, then multiplied by the FNV prime, starting from the offset
// basis.
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

TEST_F(ModulePlayer, TwoSecondsOfASmallModuleAtTwentyTwoKilohertzStereo) {
    // Looping, so the render never reaches a stop.
    Play(GoldenSong(), 1);
    std::vector<std::uint8_t> rendered;
    // 75 buffers of 588 frames make 44100 frames, two seconds at 22050 Hz.
    for (int buffer = 0; buffer < 75; ++buffer) {  // 75 x 588 frames = 2 s
        mixer_.MixBuffer();
        rendered.insert(rendered.end(), mixer_.currentBuffer, mixer_.currentBuffer + mixer_.BytesPerBuffer());
    }
    // Two bytes per frame, one per side.
    ASSERT_EQ(rendered.size(), 88200u);
    std::size_t sounding = 0;
    // 128 is the silent level of each unsigned 8-bit sample.
    for (std::uint8_t b : rendered) sounding += b != 128;
    EXPECT_GT(sounding, rendered.size() / 2);
    // The hash pins every byte of the render, so any change in timing, effects or mixing changes
    // it.
    EXPECT_EQ(Fnv1a(rendered), 0xad0f6c49677e4642ull) << std::hex << Fnv1a(rendered);
}

// ---- mutated modules ---------------------------------------------------------

// Seeded mutations of the golden module (bytes of the header, the patterns and
// the samples changed, the image cut short): each is played and mixed for a
// few buffers and may read nothing outside its image or the tables.
TEST_F(ModulePlayer, MutatedModulesPlayWithinTheirBounds) {
    // The mixer is opened here because these rounds call PlayModule directly instead of Play.
    ASSERT_EQ(mixer_.OpenOffline(22050, 1), 1);
    const std::vector<std::uint8_t> valid = GoldenSong().Build();
    // A fixed seed makes every round repeat exactly on each run.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes = valid;
        // Each round changes 1 to 16 bytes.
        const int changes = 1 + static_cast<int>(rng() % 16);
        for (int i = 0; i < changes; ++i) {
            // Mostly the header and the first pattern, where the indices are.
            const std::size_t span = rng() % 4 ? kModuleHeaderSize + 1024 : bytes.size();
            bytes[rng() % span] = static_cast<std::uint8_t>(rng());
        }
        // One round in eight also cuts the image to a random length below its full size.
        if (rng() % 8 == 0) bytes.resize(rng() % bytes.size());
        // Both music channels are stopped before image_ is replaced under them.
        Music().Stop();
        mixer_.music[1].Stop();
        image_ = bytes;
        // An empty image gets a null pointer, not a pointer into an empty vector.
        module_.data = image_.empty() ? nullptr : image_.data();
        module_.size = image_.size();
        module_.owned = 0;
        module_.loop = static_cast<std::uint8_t>(round & 1);
        const std::uint32_t channel = PlayModule(mixer_, module_);
        // An image cut shorter than the header must be refused.
        if (image_.size() < kModuleHeaderSize) {
            ASSERT_EQ(channel, kNoMixerChannel) << round;
            continue;
        }
        ASSERT_EQ(channel, 0u) << round;
        // Three buffers run the row steps, ticks and sample reads on whatever the mutation left.
        for (int buffer = 0; buffer < 3; ++buffer) mixer_.MixBuffer();
        for (const ModChannel::Track& t : Music().tracks) {
            ASSERT_LE(t.period, 1712u) << round;
            ASSERT_LE(t.volume, 64u) << round;
        }
    }
    module_.data = nullptr;
}

// ---- on the device ---------------------------------------------------------------

// The mixer on SDL's disk audio, which writes what the device plays to a file.
class DiskOutput : public ::testing::Test {
protected:
    // SDL's disk driver writes the played audio to played.raw in the temporary folder, and the
    // wave-out layer is restarted so it picks the driver up.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", (dir_ / "played.raw").c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "2", 1);  // faster than a sound card
        wcehost::RestartWaveOutAudio();
    }
    // Closes the mixer, then restores the dummy driver and restarts the wave-out layer, so later
    // tests do not write to the file.
    void TearDown() override {
        mixer_.MixerClose();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("SDL_DISKAUDIODELAY");
        wcehost::RestartWaveOutAudio();
    }
    // Plays the module until a second of it has gone out; the bytes the
    // device played.
    std::vector<std::uint8_t> PlayASecond(const ModuleLayout& layout) {
        // image lives only in this method, so the mixer must be closed before it returns.
        const std::vector<std::uint8_t> image = layout.Build();
        ModuleData module;
        // The module only borrows the image, so the const is cast away to fill its pointer.
        module.data = const_cast<std::uint8_t*>(image.data());
        module.size = image.size();
        module.loop = 1;
        // A real open this time, with a wave-out device behind it.
        EXPECT_EQ(mixer_.MixerOpen(22050, 1), 1);
        EXPECT_EQ(PlayModule(mixer_, module), 0u);
        const wce::HWAVEOUT device = mixer_.device;
        // 44100 bytes is one second at two bytes per frame and 22050 frames per second.
        EXPECT_TRUE(mixertest::WaitUntil([&] { return wcehost::WaveOutBytesPlayed(device) >= 44100; }));
        // Closing stops the mixer from reading the module before the image is destroyed.
        mixer_.MixerClose();  // before the image goes
        module.data = nullptr;
        // Restarting the audio closes the disk driver's file, so every byte written is in it.
        wcehost::RestartWaveOutAudio();  // the file is whole
        std::ifstream in(dir_ / "played.raw", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    testsupport::TempDir dir_;
    WinCeMixer mixer_;
};

TEST_F(DiskOutput, AModuleSoundsForASecond) {
    ModuleLayout layout = Song();
    // A 2000-word loop covers all 4000 bytes, so the note sounds for the whole second.
    layout.Sample(1).loopLengthWords = 2000;
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    const std::vector<std::uint8_t> played = PlayASecond(layout);
    ASSERT_GE(played.size(), 44100u);
    std::size_t sounding = 0;
    for (std::uint8_t b : played) sounding += b != 128;
    // More than half of the played bytes must be away from silence.
    EXPECT_GT(sounding, 22050u);
}

TEST_F(DiskOutput, ASilentModuleGivesOnlySilence) {
    ModuleLayout layout = Song();
    // A sample of all zeros mixes to silence on every frame.
    layout.Sample(1) = Tone(4000, 0);
    layout.Sample(1).loopLengthWords = 2000;
    layout.At(0, 0, 0) = Cell{1, 428, 0, 0};
    const std::vector<std::uint8_t> played = PlayASecond(layout);
    ASSERT_GE(played.size(), 44100u);
    // Every played byte is the silent level 128, so the path from mixer to device adds nothing.
    EXPECT_EQ(std::count(played.begin(), played.end(), 128), static_cast<std::ptrdiff_t>(played.size()));
}

}  // namespace
