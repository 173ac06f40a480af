// Sound effects on the desktop: WAV files walked by chunk and refused unless
// they are plain PCM that fits the file, the slots' buffers and handles, and
// what volume and pan do to the samples.
#include "platform/win32/win32_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/win32/audio_sink.h"
#include "runtime/engine_singletons.h"
#include "runtime/sound_commands.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, then high byte, so values are written little-endian as RIFF wants; only the low
// 16 bits of v survive.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Four bytes, least significant first.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// One RIFF chunk: four-character id, a size field that may differ from the body so tests can build
// files that lie, the body, then a pad byte when the body is odd so the next chunk starts on an
// even offset. For example a 3-byte "junk" body takes 4 + 4 + 3 + 1 = 12 bytes.
void Chunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t sizeField) {
    b.insert(b.end(), id, id + 4);
    Put32(b, sizeField);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}
// The honest form, where the size field equals the body length.
void Chunk(Bytes& b, const char* id, const Bytes& body) { Chunk(b, id, body, static_cast<std::uint32_t>(body.size())); }

// A format chunk body: tag, channels, rate, a byte rate computed as rate × align, block align and
// bits. That is 16 bytes, or 18 when extra is given, and extra is written as-is. Format(1, 1,
// 22050, 2, 16) is 16-bit mono PCM with byte rate 44100.
Bytes Format(unsigned tag, unsigned channels, std::uint32_t rate, unsigned align, unsigned bits, int extra = -1) {
    Bytes f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    if (extra >= 0) Put16(f, static_cast<unsigned>(extra));
    return f;
}

// A 40-byte extensible format for 16-bit mono at 22050 with a 22-byte extension: valid bits,
// channel mask, then a 16-byte sub-format. Only its first byte comes from the argument, so the two
// extensible cases differ in that byte alone.
Bytes Extensible(const std::uint8_t subformatFirst) {
    Bytes f = Format(0xFFFE, 1, 22050, 2, 16, 22);
    Put16(f, 16);      // valid bits
    Put32(f, 4);       // channel mask
    f.push_back(subformatFirst);
    const std::uint8_t rest[15] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    f.insert(f.end(), rest, rest + 15);
    return f;
}

// The RIFF size field stays zero in every file built here, yet such files are taken, so the walk
// is not bounded by that field.
Bytes Wave(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [id, body] : chunks) Chunk(b, id, body);
    return b;
}

// Sample bytes of one non-zero value; only their count matters to the layout reader.
Bytes Data(std::size_t n) { return Bytes(n, 0x11); }

// Writes the bytes to an anonymous temporary file, writing nothing for an empty file, and hands
// the stream to ReadWavLayout. The file is closed afterwards whatever the result.
bool Layout(const Bytes& file, WavLayout& layout) {
    std::FILE* f = std::tmpfile();
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fflush(f);
    const bool ok = ReadWavLayout(f, layout);
    std::fclose(f);
    return ok;
}

// Each case names a file, whether it is taken and the data size wanted. A taken file must also
// have its data end inside the file.
TEST(WavFiles, ChunksAreWalkedBySizeAndOnlyPlainPcmIsTaken) {
    const Bytes pcm16 = Format(1, 1, 22050, 2, 16);
    struct Case {
        const char* what;
        Bytes file;
        bool taken;
        std::uint32_t dataBytes;
    };
    // The data size field claims 0xFFFFFFF0 bytes while only 8 follow at offset 44. Added in 32
    // bits, offset plus size wraps to 28, which is under the file's 52 bytes, yet the case expects
    // a refusal.
    Bytes hugeData = Wave({{"fmt ", pcm16}});
    Chunk(hugeData, "data", Data(8), 0xFFFFFFF0u);
    // The format chunk's size field says 200 bytes while only 16 follow and nothing comes after.
    Bytes lyingFormat = Wave({});
    Chunk(lyingFormat, "fmt ", pcm16, 200);
    const Case cases[] = {
        {"16-byte format", Wave({{"fmt ", pcm16}, {"data", Data(10)}}), true, 10},
        {"18-byte format straight before the data", Wave({{"fmt ", Format(1, 1, 22050, 2, 16, 0)}, {"data", Data(6)}}), true, 6},
        {"18-byte format and a fact chunk", Wave({{"fmt ", Format(1, 1, 22050, 2, 16, 0)}, {"fact", Data(4)}, {"data", Data(6)}}), true, 6},
        {"other chunks first", Wave({{"LIST", Data(26)}, {"fmt ", pcm16}, {"junk", Data(3)}, {"data", Data(4)}}), true, 4},
        {"8-bit stereo", Wave({{"fmt ", Format(1, 2, 11025, 2, 8)}, {"data", Data(4)}}), true, 4},
        {"extensible PCM", Wave({{"fmt ", Extensible(1)}, {"data", Data(2)}}), true, 2},
        {"extensible float", Wave({{"fmt ", Extensible(3)}, {"data", Data(2)}}), false, 0},
        {"float samples", Wave({{"fmt ", Format(3, 1, 22050, 4, 32)}, {"data", Data(4)}}), false, 0},
        {"ADPCM", Wave({{"fmt ", Format(2, 1, 22050, 256, 4)}, {"data", Data(4)}}), false, 0},
        {"24 bits", Wave({{"fmt ", Format(1, 1, 22050, 3, 24)}, {"data", Data(6)}}), false, 0},
        {"three channels", Wave({{"fmt ", Format(1, 3, 22050, 6, 16)}, {"data", Data(6)}}), false, 0},
        {"a block align that does not fit", Wave({{"fmt ", Format(1, 2, 22050, 2, 16)}, {"data", Data(4)}}), false, 0},
        {"no rate", Wave({{"fmt ", Format(1, 1, 0, 2, 16)}, {"data", Data(4)}}), false, 0},
        {"data before the format", Wave({{"data", Data(4)}, {"fmt ", pcm16}}), false, 0},
        {"no data", Wave({{"fmt ", pcm16}}), false, 0},
        {"a format too short", Wave({{"fmt ", Data(14)}, {"data", Data(4)}}), false, 0},
        {"data larger than the file", hugeData, false, 0},
        {"a format larger than the file", lyingFormat, false, 0},
        {"only the header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0},
        {"shorter than a header", Bytes{'R', 'I', 'F', 'F'}, false, 0},
        {"empty", Bytes{}, false, 0},
    };
    for (const Case& c : cases) {
        WavLayout w;
        EXPECT_EQ(Layout(c.file, w), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(w.dataBytes, c.dataBytes) << c.what;
            EXPECT_LE(w.dataOffset + w.dataBytes, c.file.size()) << c.what;
        }
    }
}

// Fuzzing from one valid file. Each round overwrites 1 to 4 random bytes, and in about a third of
// the rounds also cuts the file short. Any file still taken must keep its data inside the file and
// a block align equal to channels × bits / 8. The fixed seed makes every run the same.
TEST(WavFiles, DamagedFilesNeverReadPastWhatTheyHold) {
    // 16-bit stereo, so the block align of 4 matches 2 × 16 / 8.
    const Bytes good = Wave({{"LIST", Data(9)}, {"fmt ", Format(1, 2, 22050, 4, 16, 0)}, {"fact", Data(4)},
                             {"data", Data(64)}});
    std::mt19937 random(20);
    for (int round = 0; round < 3000; ++round) {
        Bytes file = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) file[random() % file.size()] = static_cast<std::uint8_t>(random());
        // The new length runs from 0 to one below the old size, so the empty file is among the
        // cuts.
        if (random() % 3 == 0) file.resize(random() % file.size());
        WavLayout w;
        if (Layout(file, w)) {
            // Widened to 64 bits so the sum itself cannot wrap.
            EXPECT_LE(static_cast<std::uint64_t>(w.dataOffset) + w.dataBytes, file.size());
            EXPECT_EQ(w.blockAlign, w.channels * w.bitsPerSample / 8);
        }
    }
}

// Creates the global sound output and the slot array that the Cmd functions work on. It also
// writes a playable tone and a refused float file into a temporary directory.
class SoundSlots : public ::testing::Test {
protected:
    void SetUp() override {
        gSoundOutput = new Win32SoundOutput();
        ASSERT_EQ(gSoundOutput->Open(0), 1) << "the dummy audio driver opens";
        gSoundSlots = new Win32SoundSlot[kSoundSlotCount];
        // Two seconds of a 16-bit mono tone: long enough to still play.
        Bytes tone;
        // 44100 samples at 22050 Hz is two seconds. It is a square wave of period 64 that starts
        // with 32 samples of +8000, so the first sample is +8000, which the mixing test relies on.
        for (int i = 0; i < 44100; ++i) Put16(tone, static_cast<unsigned>(static_cast<std::int16_t>(i % 64 < 32 ? 8000 : -8000)));
        const Bytes wav = Wave({{"fmt ", Format(1, 1, 22050, 2, 16)}, {"data", tone}});
        std::ofstream(dir_ / "tone.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        const Bytes bad = Wave({{"fmt ", Format(3, 1, 22050, 4, 32)}, {"data", Data(8)}});
        std::ofstream(dir_ / "float.wav", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    }
    // Frees what SetUp made and nulls both globals so nothing points at freed memory.
    void TearDown() override {
        delete[] gSoundSlots;
        gSoundSlots = nullptr;
        delete gSoundOutput;
        gSoundOutput = nullptr;
    }
    testsupport::TempDir dir_;
};

// A handle is slot × 256 + buffer index. Slot 3 with four buffers gives 768 to 771, handed out in
// turn.
TEST_F(SoundSlots, HandlesAreBufferPlus256TimesTheSlot) {
    CmdLoadSound(BasicString("tone.wav"), 3, 4);
    EXPECT_EQ(gSoundSlots[3].count, 4);
    EXPECT_EQ(CmdPlaySound(3, 0, 1), 768);
    EXPECT_EQ(CmdPlaySound(3, 0, 1), 769);
    EXPECT_EQ(CmdPlaySound(3, 0, 1), 770);
    EXPECT_EQ(CmdIsSoundPlaying(770), 1);
    EXPECT_EQ(CmdIsSoundPlaying(771), 0) << "buffer 3 has not played";
    EXPECT_EQ(CmdPlaySound(3, 0, 1), 771);
    // The fifth play restarts the oldest buffer from its start.
    EXPECT_EQ(CmdPlaySound(3, 0, 1), 768);
    win32host::MixVoice v;
    ASSERT_TRUE(win32host::SoundBufferVoice(gSoundSlots[3].buffers[0], v));
    // The restarted voice's position is back below 22050 after having played on.
    EXPECT_LT(v.position, 22050.0) << "from the start again";

    CmdStopAllSounds();
    EXPECT_EQ(CmdIsSoundPlaying(770), 0);
    // Negative, huge and NaN handles read as not playing. 256 × 300 would be slot 300, past the
    // last slot, and also reads as not playing.
    for (double handle : {-1.0, -770.0, 256.0 * 300, 1e30, -1e30, std::nan("")})
        EXPECT_EQ(CmdIsSoundPlaying(handle), 0) << handle;
}

// With a single buffer, a play while it sounds is refused with -1 rather than restarting. Stop
// returns 1 when it stopped something, and the same handle then comes back.
TEST_F(SoundSlots, OneBufferDoesNotStartAgainWhilePlaying) {
    CmdLoadSound(BasicString("tone.wav"), 5, 0);
    EXPECT_EQ(gSoundSlots[5].count, 1) << "0 or less loads one buffer";
    EXPECT_EQ(CmdPlaySound(5, 0, 1), 5 * 256);
    EXPECT_EQ(CmdPlaySound(5, 0, 1), -1);
    EXPECT_EQ(gSoundSlots[5].Stop(), 1);
    EXPECT_EQ(CmdPlaySound(5, 0, 1), 5 * 256);
    CmdLoadSound(BasicString("tone.wav"), 6, 99);
    EXPECT_EQ(gSoundSlots[6].count, 4) << "more than four loads four";
}

// Slot numbers above 127 become 127, so 200 gives handle 127 × 256 = 32512. Negative slots load
// nothing and play -1, and NaN lands in slot 0. A refused or missing file leaves the slot empty.
TEST_F(SoundSlots, SlotNumbersOutOfRange) {
    CmdLoadSound(BasicString("tone.wav"), 200, 1);
    EXPECT_EQ(gSoundSlots[127].count, 1) << "above 127 is 127";
    EXPECT_EQ(CmdPlaySound(200, 0, 1), 127 * 256);
    for (double slot : {-1.0, -300.0, -1e30}) {
        CmdLoadSound(BasicString("tone.wav"), slot, 1);
        EXPECT_EQ(CmdPlaySound(slot, 0, 1), -1) << slot;
    }
    CmdLoadSound(BasicString("tone.wav"), std::nan(""), 1);  // slot 0
    EXPECT_EQ(gSoundSlots[0].count, 1);
    CmdLoadSound(BasicString("float.wav"), 9, 2);
    EXPECT_EQ(gSoundSlots[9].count, 0) << "a refused file loads nothing";
    EXPECT_EQ(CmdPlaySound(9, 0, 1), -1);
    EXPECT_EQ(gSoundSlots[9].Stop(), 0) << "an empty slot";
    CmdLoadSound(BasicString("missing.wav"), 10, 1);
    EXPECT_EQ(CmdPlaySound(10, 0, 1), -1);
}

// Mixes one frame from each played buffer and compares it with 8000 × the expected gain per side.
// Pan -1 gives left only and pan 1 right only. Volume 0.5 gives about 0.0031623, and pan -5 with
// volume 3 behave like -1 and 1.
TEST_F(SoundSlots, VolumeAndPanInTheMixedSamples) {
    CmdLoadSound(BasicString("tone.wav"), 1, 2);
    struct Case {
        double pan, volume;
        float left, right;
    };
    const Case cases[] = {
        {0, 1, 1.0f, 1.0f},
        {-1, 1, 1.0f, 0.0f},
        {1, 1, 0.0f, 1.0f},
        {0, 0.5, 0.0031623f, 0.0031623f},  // -50 dB
        {0, 0, 0.0f, 0.0f},
        {-5, 3, 1.0f, 0.0f},               // both clamped
    };
    for (const Case& c : cases) {
        // Stopping first lets each case take a free buffer of the two.
        gSoundSlots[1].Stop();
        const BasicNumber handle = CmdPlaySound(1, c.pan, c.volume);
        ASSERT_GE(handle, 256);
        // The low part of the handle is the buffer index; slot 1's 256 drops out.
        const int buffer = static_cast<int>(handle) % 256;
        win32host::MixVoice v;
        ASSERT_TRUE(win32host::SoundBufferVoice(gSoundSlots[1].buffers[buffer], v));
        // Forces the first sample, +8000, into the mix whatever state the voice is in.
        v.position = 0;
        v.playing = true;
        std::int16_t out[2] = {};
        // One voice and one frame, written as a left then a right 16-bit sample.
        win32host::MixVoices(&v, 1, out, 1);
        EXPECT_NEAR(out[0], 8000 * c.left, 1.0) << c.pan << " " << c.volume;
        EXPECT_NEAR(out[1], 8000 * c.right, 1.0) << c.pan << " " << c.volume;
    }
}

}  // namespace
