// The four-channel module player: `ModChannel`, the mixer's music voice, plays
// one `ModuleData` (module_data.h) tick by tick inside the mixer's MixBuffer,
// on the mixing thread and under the mixer lock.
//
// Timing, once per output frame: when the tick counter equals the speed, the
// row step runs and the counter returns to 0; otherwise, when the sample
// counter reaches samples-per-tick, the tick counter grows (running the tick
// step unless it now equals the speed) and the sample counter returns to 0;
// otherwise the sample counter grows.  So a tick lasts samples-per-tick + 1
// frames and a row speed x (samples-per-tick + 1) + 1 frames (2653 at 22050 Hz,
// speed 6).  The row step reads the row's four cells (sample, note, effect)
// and moves the song on; the tick step runs the effects that change over the
// row (slides, vibrato, arpeggio, cuts and delays).  A song that does not
// loop ends once its last row has been read and has played out: the row step
// after it stops the channel.
//
// Everything the file controls is bounded: periods stay within 1..1712, every
// table index within its table, arpeggio notes within their row, a jump past
// the song ends it as its last row does (or restarts it when the module
// loops), a break past row 63 goes to row 0, effect F00 is ignored, and cells
// and sample bytes past the end of the image read as 0.  Read positions are
// 8.8 in 64 bits.
#pragma once

#include <cstdint>

#include "platform/wince/mixer/channel.h"
#include "platform/wince/mixer/module_data.h"

class ModChannel final : public Channel {
public:
    static constexpr int kTracks = 4;
    static constexpr std::uint32_t kNoJump = 0xFFFFFF;

    ModChannel();

    // Sets the channel's volume and rescales its four tracks.
    void SetVolume(std::uint32_t v) override;

    // Sets the player up for the module at the output rate (the step table is
    // the rate's) with the mixer's master volume, and starts it.  The image
    // must hold at least the header.
    void Begin(const ModuleData& data, std::uint32_t outputRate, const std::uint16_t* stepTable,
               std::uint32_t masterVolume);

    // One output frame: the timing above, then the four tracks' samples added
    // to the sums (panned in stereo).  A song that ends without looping plays
    // its last row out (with any pattern delay on it); the next row step stops
    // the channel, which adds nothing from that frame on.
    void MixFrame(std::int32_t& left, std::int32_t& right, bool stereo);

    // ---- the player's state ----
    const ModuleData* module = nullptr;
    const std::uint8_t* image = nullptr;
    std::uint64_t imageSize = 0;
    std::uint32_t outputRate = 22050;
    const std::uint16_t* steps = nullptr;  // the step table of the output rate
    std::uint32_t songLength = 0;

    std::uint32_t currentPattern = 0;
    std::uint32_t rowOffset = 0;  // row x 4: the index of the row's first cell
    std::uint32_t songPosition = 0;
    std::uint32_t restartPosition = 0;
    std::uint32_t samplesPerTick = 441;
    std::uint32_t sampleCounter = 0;
    std::uint32_t speed = 6;
    std::uint32_t tickCounter = 6;

    struct Track {
        std::uint32_t period = 0;
        std::uint32_t sample = 0;
        std::uint32_t step = 0;  // 8.8
        std::uint32_t volume = 0;
        std::uint32_t effective = 0;
        std::uint32_t effect = 0;
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        std::uint32_t parameter = 0;
        std::uint64_t position = 0;  // 8.8
        std::uint32_t pan = 0;
        // Effect memory.
        std::int32_t volumeSlide = 0;
        std::int32_t slidePeriod = 0;
        std::uint32_t portamentoTarget = 0;
        std::uint32_t portamentoSpeed = 0;
        std::uint32_t arpeggioCounter = 0;
        std::uint32_t arpeggioSteps[3] = {};
        std::uint32_t vibratoPosition = 0;
        std::uint32_t vibratoSpeed = 9;
        std::uint32_t vibratoDepth = 2;
        std::int32_t noteDelay = -2;  // counts down to -1, when the note starts; below -1: none waits
        std::uint32_t noteDelayPeriod = 0;
        std::uint32_t noteCut = 0;
    };
    Track tracks[kTracks];

    struct Sample {
        std::uint64_t end = 0;  // bytes x 256
        std::uint64_t loopStart = 0;
        std::uint64_t loopLength = 0;  // 0: no loop
        std::uint32_t volume = 0;
        std::uint32_t finetune = 0;
        std::uint64_t dataOffset = 0;  // in the image
        bool hasData = false;
    };
    Sample samples[kModuleSamples + 1];

    std::uint32_t jumpTarget = kNoJump;
    std::uint32_t breakRowOffset = kNoJump;
    std::uint32_t patternDelay = 0;
    // The last row of a song that does not loop has been read: past the end,
    // by a jump past it, or after order 0 of a song of length 0.
    bool songEnded = false;

private:
    void RowStep();
    void TickStep();
    // The row part of the track's effect, for the cell's period (0: none).
    void RowEffect(Track& track, std::uint32_t cellPeriod);
    void MixTracks(std::int32_t& left, std::int32_t& right, bool stereo);
    // Moves the song to the row after the one just read, or marks it ended.
    void AdvanceSong();
    std::uint8_t ImageByte(std::uint64_t offset) const { return offset < imageSize ? image[offset] : 0; }
    void RecomputeTrackVolume(Track& track) const { track.effective = (effective * track.volume) >> 6; }
};

class WinCeMixer;

// Starts the module on music channel 0, else 1 (the first that is stopped,
// also one that was paused when it stopped, as the effect channels are taken),
// under the mixer lock; the channel number, or 0xFFFF when the mixer is not
// open, the module is empty or shorter than its header, or both music channels
// are busy.
std::uint32_t PlayModule(WinCeMixer& mixer, const ModuleData& module);
// Stops music channel 0 or 1 under the mixer lock; other numbers, or a closed
// mixer, do nothing.
void StopModule(WinCeMixer& mixer, std::uint32_t channel);
