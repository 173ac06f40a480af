// The four-channel module player (see mod_channel.h).
#include "platform/wince/mixer/mod_channel.h"

#include <algorithm>

#include "platform/wince/mixer/module_tables.h"
#include "platform/wince/mixer/wince_mixer.h"

namespace {

using modtables::kHighestPeriod;
using modtables::kLowestPeriod;
using modtables::kNotesPerRow;
using modtables::kPeriodEntries;

// These are the default pans out of 256: tracks 0 and 3 get 64, a quarter to the right, and tracks
// 1 and 2 get 192, three quarters to the right.
constexpr std::uint32_t kPans[ModChannel::kTracks] = {64, 192, 192, 64};

std::uint32_t ClampPeriod(std::int64_t period) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(period, kLowestPeriod, kHighestPeriod));
}

// The period of a note at a finetune: the note nearest to the period, moved to
// the finetune's row (the last entry when that passes the table).
std::uint32_t FinetunedPeriod(std::uint32_t period, std::uint32_t finetune) {
    // Finetune rows lie kNotesPerRow entries apart, so finetune f adds f rows to the index found
    // for the untuned note.
    std::uint32_t index = NoteOfPeriod()[std::min<std::uint32_t>(period, kHighestPeriod)] + kNotesPerRow * finetune;
    if (index >= static_cast<std::uint32_t>(kPeriodEntries)) index = kPeriodEntries - 1;
    return ClampPeriod(PeriodTable()[index]);
}

// The period some semitones above a period's note, within the note's row.
std::uint32_t RaisedPeriod(std::uint32_t period, std::uint32_t semitones) {
    const std::uint32_t index = NoteOfPeriod()[std::min<std::uint32_t>(period, kHighestPeriod)];
    const std::uint32_t row = index / kNotesPerRow;
    // The raised note stops at its row's last note rather than spilling into the next finetune
    // row.
    const std::uint32_t note = std::min<std::uint32_t>(index % kNotesPerRow + semitones, kNotesPerRow - 1);
    return ClampPeriod(PeriodTable()[row * kNotesPerRow + note]);
}

}  // namespace

ModChannel::ModChannel() {
    for (int t = 0; t < kTracks; ++t) tracks[t].pan = kPans[t];
}

// Each track derives its own effective volume from the channel's, so a channel volume change has
// to rescale every track.
void ModChannel::SetVolume(std::uint32_t v) {
    Channel::SetVolume(v);
    for (Track& track : tracks) RecomputeTrackVolume(track);
}

void ModChannel::Begin(const ModuleData& data, std::uint32_t rate, const std::uint16_t* stepTable,
                       std::uint32_t masterVolume) {
    module = &data;
    image = data.data;
    imageSize = data.size;
    outputRate = rate;
    steps = stepTable;
    songLength = ModSongLength(image);
    restartPosition = ModRestartPosition(image);

    // The samples follow the patterns one after another; what the file does
    // not hold is cut off.
    std::uint64_t offset = kModuleHeaderSize + kModulePatternSize * std::uint64_t{ModPatternCount(image)};
    for (Sample& sample : samples) sample = Sample();
    for (int s = 1; s <= kModuleSamples; ++s) {
        const ModuleSampleRecord record = ModuleSample(image, s);
        // Zero-length records keep the default Sample, which has no data; slot 0 is never filled,
        // so a track on sample 0 stays silent.
        if (record.lengthWords == 0) continue;
        const std::uint64_t bytes = std::uint64_t{record.lengthWords} * 2;
        const std::uint64_t available = offset < imageSize ? imageSize - offset : 0;
        Sample& sample = samples[s];
        sample.end = std::min(bytes, available) * 256;
        sample.loopStart = std::uint64_t{record.loopStartWords} * 2 * 256;
        // A loop length of 0 or 1 word means no loop, so MixTracks plays that sample once up to
        // its end.
        sample.loopLength = record.loopLengthWords <= 1 ? 0 : std::uint64_t{record.loopLengthWords} * 2 * 256;
        sample.volume = record.volume;
        sample.finetune = record.finetune;
        sample.dataOffset = offset;
        sample.hasData = sample.end != 0;
        offset += bytes;
    }

    // Ticks come at 50 per second by default; at 22050 Hz that makes 441 frames per tick.
    samplesPerTick = outputRate / 50;
    speed = 6;
    tickCounter = 6;  // so the first frame reads row 0
    sampleCounter = 0;
    songPosition = 0;
    rowOffset = 0;
    currentPattern = ModOrder(image, 0);
    for (int t = 0; t < kTracks; ++t) {
        tracks[t].sample = 0;
        tracks[t].period = 0;
        tracks[t].pan = kPans[t];
    }
    jumpTarget = kNoJump;
    breakRowOffset = kNoJump;
    patternDelay = 0;
    songEnded = false;

    // The master copy has to be set before SetVolume derives the effective volumes from it, and
    // Start comes last so the channel plays only once it is fully set up.
    master = masterVolume;
    loop = data.loop;
    SetVolume(data.volume);
    Start();
}

void ModChannel::MixFrame(std::int32_t& left, std::int32_t& right, bool stereo) {
    // Each frame does one of three things and is then mixed: it reads a row once the tick count
    // reaches speed, moves on a tick once the frame count reaches samplesPerTick, or just counts
    // the frame. At speed 6, that gives five TickStep calls per row.
    if (tickCounter >= speed) {
        RowStep();
        if (stopped) return;
        tickCounter = 0;
    } else if (sampleCounter >= samplesPerTick) {
        ++tickCounter;
        sampleCounter = 0;
        if (tickCounter != speed) TickStep();
    } else {
        ++sampleCounter;
    }
    MixTracks(left, right, stereo);
}

void ModChannel::RowStep() {
    // While a pattern delay counts down, row steps return early and MixFrame restarts the tick
    // count, so each delay unit repeats a row's length without reading a row or moving the song
    // on.
    if (patternDelay != 0) {
        --patternDelay;
        return;
    }
    // The last row has played out, with any delay on it.
    if (songEnded) {
        Stop();
        return;
    }
    const std::uint64_t row = kModuleHeaderSize + kModulePatternSize * std::uint64_t{currentPattern};
    for (int t = 0; t < kTracks; ++t) {
        Track& track = tracks[t];
        // A row is four cells of four bytes, and rowOffset counts cells, so row r of a pattern
        // starts r*16 bytes into it.
        const std::uint64_t cell = row + (std::uint64_t{rowOffset} + t) * 4;
        const std::uint32_t b0 = ImageByte(cell), b1 = ImageByte(cell + 1);
        const std::uint32_t b2 = ImageByte(cell + 2), b3 = ImageByte(cell + 3);
        // Example cell 0x11 0xAC 0x2C 0x40: sample 0x10|0x2 = 18, period 0x1AC = 428, effect 0xC,
        // parameter 0x40 with x 4 and y 0.
        const std::uint32_t sampleNumber = (b0 & 0xF0) | (b2 >> 4);
        std::uint32_t period = ((b0 & 0x0F) << 8) | b1;
        if (period != 0) period = ClampPeriod(period);
        track.effect = b2 & 0x0F;
        track.parameter = b3;
        track.x = b3 >> 4;
        track.y = b3 & 0x0F;

        // The cell's bits can name samples up to 255; the file has 31, and a
        // number past them keeps the track's sample as 0 does.
        if (sampleNumber != 0 && sampleNumber <= static_cast<std::uint32_t>(kModuleSamples)) {
            track.sample = sampleNumber;
            track.volume = samples[sampleNumber].volume;
            RecomputeTrackVolume(track);
        }
        const bool noteDelay = track.effect == 0xE && track.x == 0xD;
        // Tone portamento (3 and 5) and note delay keep the note that is playing and leave the
        // cell's period to RowEffect; any other note restarts the sample from position 0 at the
        // finetuned period.
        if (period != 0 && track.effect != 3 && track.effect != 5 && !noteDelay) {
            track.period = FinetunedPeriod(period, samples[track.sample].finetune);
            track.position = 0;
        }
        // The step is read again from the period even without a new note, which replaces any step
        // that arpeggio or vibrato set on the previous row.
        if (track.sample != 0) track.step = steps[track.period];
        RowEffect(track, period);
    }
    AdvanceSong();
}

void ModChannel::RowEffect(Track& track, std::uint32_t cellPeriod) {
    const std::uint32_t x = track.x, y = track.y, parameter = track.parameter;
    switch (track.effect) {
        case 0x0:
            // Arpeggio cycles among three steps worked out here: the base note and the notes x and
            // y semitones above it.
            if (parameter != 0) {
                track.arpeggioCounter = 0;
                track.arpeggioSteps[0] = track.step;
                track.arpeggioSteps[1] = steps[RaisedPeriod(track.period, x)];
                track.arpeggioSteps[2] = steps[RaisedPeriod(track.period, y)];
            }
            break;
        case 0x1:
        case 0x2:
            // Slides work on a signed copy, so a slide past either end of the period range is
            // clamped instead of wrapping.
            track.slidePeriod = static_cast<std::int32_t>(track.period);
            break;
        case 0x3: {
            const std::uint32_t finetune = samples[track.sample].finetune;
            // A note in the cell becomes the new target; without one, an earlier target stands,
            // and if there is none yet the current period is used.
            if (cellPeriod != 0)
                track.portamentoTarget = FinetunedPeriod(cellPeriod, finetune);
            else if (track.portamentoTarget == 0)
                track.portamentoTarget = FinetunedPeriod(track.period, finetune);
            // A zero parameter keeps the previous speed.
            if (parameter != 0) track.portamentoSpeed = parameter;
            break;
        }
        case 0x4:
            if (parameter != 0) {
                track.vibratoSpeed = x;
                track.vibratoDepth = y;
            }
            break;
        case 0x5:
        case 0x6:
        case 0xA:
            // A nonzero upper nibble slides the volume up, otherwise the lower nibble slides it
            // down: 0x40 adds 4 per tick and 0x04 takes off 4.
            track.volumeSlide = x != 0 ? static_cast<std::int32_t>(x) : -static_cast<std::int32_t>(y);
            break;
        case 0x9:
            // The offset is in units of 256 bytes, kept in 8.8 fixed point: parameter 2 starts 512
            // bytes into the sample.
            track.position = std::uint64_t{parameter} * 256 * 256;
            break;
        case 0xB:
            jumpTarget = parameter;
            breakRowOffset = 0;
            break;
        case 0xC:
            track.volume = std::min<std::uint32_t>(parameter, 64);
            RecomputeTrackVolume(track);
            break;
        case 0xD: {
            // The break row is written as two decimal digits, so 0x16 means row 16 at cell offset
            // 64; rows past 63 become 0.
            std::uint32_t breakRow = 10 * x + y;
            if (breakRow > 63) breakRow = 0;
            if (songPosition + 1 < songLength) {
                jumpTarget = songPosition + 1;
                breakRowOffset = breakRow * 4;
            } else if (loop) {
                jumpTarget = restartPosition;
                breakRowOffset = breakRow * 4;
            } else {
                breakRowOffset = 252;
            }
            break;
        }
        case 0xE:
            switch (x) {
                case 0xA:
                    track.volume = std::min<std::uint32_t>(track.volume + y, 64);
                    RecomputeTrackVolume(track);
                    break;
                case 0xB:
                    track.volume = track.volume > y ? track.volume - y : 0;
                    RecomputeTrackVolume(track);
                    break;
                case 0xC:
                    // The tick part cuts when it counts the counter down to
                    // 0; a counter of 0 cuts at the first tick, as 1 does.
                    track.noteCut = y != 0 ? y : 1;
                    break;
                case 0xD:
                    track.noteDelay = static_cast<std::int32_t>(y) - 1;
                    track.noteDelayPeriod = cellPeriod;
                    break;
                case 0xE:
                    patternDelay = y;
                    break;
                default:
                    break;
            }
            break;
        case 0xF:
            if (parameter == 0) break;  // a speed of 0 would read a row every frame
            if (parameter <= 32)
                speed = parameter;
            else
                samplesPerTick = outputRate / ((parameter * 2) / 5);
            break;
        default:
            break;
    }
}

void ModChannel::TickStep() {
    const std::int32_t* sine = VibratoSine();
    for (Track& track : tracks) {
        const auto slideVolume = [&] {
            track.volume =
                static_cast<std::uint32_t>(std::clamp<std::int32_t>(static_cast<std::int32_t>(track.volume) +
                                                                        track.volumeSlide, 0, 64));
            RecomputeTrackVolume(track);
        };
        const auto tonePortamento = [&] {
            const std::uint32_t target = track.portamentoTarget, by = track.portamentoSpeed;
            // The period moves toward the target by at most the speed and stops exactly on it:
            // from 400 toward 428 at speed 16 it goes to 416, then to 428.
            if (track.period < target)
                track.period = target - track.period > by ? track.period + by : target;
            else if (track.period > target)
                track.period = track.period - target > by ? track.period - by : target;
            track.step = steps[std::min<std::uint32_t>(track.period, kHighestPeriod)];
        };
        const auto vibrato = [&] {
            const std::uint32_t p = track.vibratoPosition;
            // The sine table covers half a cycle, and positions 32..63 reuse it negated; depth
            // times sine is in 1/256 period units, which the division by 256 turns back into a
            // period.
            const std::int64_t swing = std::int64_t{track.vibratoDepth} * (p < 32 ? sine[p] : -sine[p - 32]);
            const std::int64_t value = std::int64_t{track.period} * 256 + swing;
            // Vibrato changes only the step, so the base period stays put and the next tick swings
            // around it again.
            track.step = steps[ClampPeriod(value / 256)];
            track.vibratoPosition = p + track.vibratoSpeed;
            if (track.vibratoPosition > 63) track.vibratoPosition -= 64;
        };
        const auto slidePeriod = [&](std::int32_t by) {
            track.slidePeriod = static_cast<std::int32_t>(ClampPeriod(std::int64_t{track.slidePeriod} + by));
            track.step = steps[track.slidePeriod];
            track.period = static_cast<std::uint32_t>(track.slidePeriod);
        };

        switch (track.effect) {
            case 0x0:
                if (track.parameter != 0) {
                    // Each tick moves on to the next of the three steps, wrapping after the third.
                    track.arpeggioCounter = (track.arpeggioCounter + 1) % 3;
                    track.step = track.arpeggioSteps[track.arpeggioCounter];
                }
                break;
            case 0x1:
                slidePeriod(-static_cast<std::int32_t>(track.parameter));
                break;
            case 0x2:
                slidePeriod(static_cast<std::int32_t>(track.parameter));
                break;
            case 0x3:
                tonePortamento();
                break;
            case 0x4:
                vibrato();
                break;
            case 0x5:
                tonePortamento();
                slideVolume();
                break;
            case 0x6:
                vibrato();
                slideVolume();
                break;
            case 0xA:
                slideVolume();
                break;
            case 0xE:
                if (track.x == 0xC && track.noteCut != 0) {
                    // A cut silences the track by setting its effective volume to 0.
                    if (--track.noteCut == 0) track.effective = 0;
                } else if (track.x == 0xD) {
                    // Traced through the ticks, y 0 starts the note at the first tick and each
                    // further unit of y waits one tick more; -2 marks a delay that has already
                    // fired.
                    if (track.noteDelay == -1) {
                        // A delay without a note starts nothing.
                        if (track.noteDelayPeriod != 0) {
                            track.step = steps[track.noteDelayPeriod];
                            track.period = track.noteDelayPeriod;
                        }
                        track.noteDelay = -2;
                    } else if (track.noteDelay >= 0) {
                        --track.noteDelay;
                    }
                }
                break;
            default:
                break;
        }
    }
}

void ModChannel::AdvanceSong() {
    // Without a jump the row offset moves on four cells; reaching 256, past row 63, moves to the
    // next order position at row 0.
    std::uint32_t position = songPosition;
    std::uint32_t offset = 0;
    bool leftPosition = true;
    if (jumpTarget == kNoJump) {
        offset = rowOffset + 4;
        leftPosition = offset >= 256;
        if (leftPosition) {
            offset = 0;
            ++position;
        }
    } else {
        position = jumpTarget;
        // A break offset above 252, past the last row, starts the pattern at row 0.
        offset = breakRowOffset <= 252 ? breakRowOffset : 0;
        jumpTarget = kNoJump;
    }
    // Past the song (a jump too), a song that loops goes on at its restart
    // position; one that does not has read its last row, which still plays
    // out, so the song stays where it is until the next row step stops it.
    if (leftPosition && position >= songLength) {
        if (!loop) {
            songEnded = true;
            return;
        }
        position = restartPosition;
    }
    songPosition = position;
    rowOffset = offset;
    // The pattern for the new position is looked up here once, so RowStep can read from it
    // directly.
    currentPattern = ModOrder(image, songPosition);
}

void ModChannel::MixTracks(std::int32_t& left, std::int32_t& right, bool stereo) {
    for (Track& track : tracks) {
        const Sample& sample = samples[track.sample];
        // Slots without data, sample 0 among them, are skipped, and their track's position does
        // not advance.
        if (!sample.hasData) continue;
        bool read = true;
        // A one-shot sample stops reading at its end but its position keeps advancing; a looped
        // sample steps back by one loop length once it passes the end of the loop.
        if (sample.loopLength == 0) {
            read = track.position < sample.end;
        } else if (track.position >= sample.loopStart + sample.loopLength) {
            track.position -= sample.loopLength;
        }
        if (read) {
            const std::int32_t value =
                static_cast<std::int8_t>(ImageByte(sample.dataOffset + (track.position >> 8)));
            const std::int32_t volume = static_cast<std::int32_t>(track.effective);
            if (!stereo) {
                left += value * volume;
            } else {
                // Pan splits the volume between the sides: at pan 64 and volume 64 the right side
                // gets 16 and the left 48.
                const std::int32_t rightShare = volume * static_cast<std::int32_t>(track.pan) / 256;
                right += value * rightShare;
                left += value * (volume - rightShare);
            }
        }
        track.position += track.step;
    }
}

std::uint32_t PlayModule(WinCeMixer& mixer, const ModuleData& module) {
    // The result is kNoMixerChannel when the mixer is closed, the image is absent or shorter than
    // its header, or every music channel is busy.
    if (!mixer.IsOpen() || !module.data || module.size < kModuleHeaderSize) return kNoMixerChannel;
    // The search for a stopped channel and Begin both run between Lock and Unlock, so the channel
    // state changes only under the mixer's lock.
    mixer.Lock();
    std::uint32_t chosen = kNoMixerChannel;
    for (std::uint32_t n = 0; n < WinCeMixer::kMusicChannels; ++n) {
        if (mixer.music[n].stopped) {
            mixer.music[n].Begin(module, mixer.outputRate, mixer.stepTable, mixer.masterVolume);
            chosen = n;
            break;
        }
    }
    mixer.Unlock();
    return chosen;
}

void StopModule(WinCeMixer& mixer, std::uint32_t channel) {
    // Channel numbers at or past kMusicChannels are ignored.
    if (!mixer.IsOpen() || channel >= WinCeMixer::kMusicChannels) return;
    mixer.Lock();
    mixer.music[channel].Stop();
    mixer.Unlock();
}
