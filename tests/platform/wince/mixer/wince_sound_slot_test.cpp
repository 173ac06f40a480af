// Sound slots and the WAVE reader on the simulated device: files written by
// the tests' own writer in every layout the reader takes and every one it
// refuses, and slots loaded anew while a channel plays them.
#include "platform/wince/mixer/wince_sound_slot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/wince/wince_file.h"
#include "tests/platform/wince/mixer/mixer_test_support.h"
#include "tests/platform/wince/mixer/wave_file_writer.h"
#include "tests/support/wince_device.h"

namespace {

using namespace wavetest;

// Each test gets its own fresh simulated device in device_. Load always writes to the same name,
// sound.wav, so each call overwrites the file the previous call wrote.
class WaveSlot : public ::testing::Test {
protected:
    // Writes the bytes as \Temp\<name> on the device; the device name.
    std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // The stream is destroyed when Put returns, which flushes and closes the file before the
        // caller opens the device name. The host path uses forward slashes, while the returned
        // device name uses backslashes.
        std::ofstream out(device_.HostPath("Temp/" + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return "\\Temp\\" + name;
    }
    int Load(WinCeSoundSlot& slot, const std::vector<std::uint8_t>& bytes) {
        // The temporary string that Put returns lives until the end of this full expression, so
        // its c_str pointer stays valid for the whole LoadWav call.
        return LoadWav(slot, Put("sound.wav", bytes).c_str());
    }
    std::vector<std::uint8_t> Samples(const WinCeSoundSlot& slot) {
        return std::vector<std::uint8_t>(slot.data, slot.data + slot.length);
    }

    testsupport::FreshDevice device_;
};

TEST_F(WaveSlot, EightBitMonoIsTakenAsItIs) {
    std::vector<std::uint8_t> bytes(1000);
    // The byte values wrap: for example i = 37 gives 259, which is stored as 3. This way the
    // content checks cover the full range of byte values, not just a ramp.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    WinCeSoundSlot slot;
    ASSERT_EQ(Load(slot, MonoWave(bytes, 11025)), 1);
    EXPECT_EQ(slot.length, 1000u);
    EXPECT_EQ(slot.rate, 11025u);
    // A successful load reports owned 1, volume 64 and loop 0.
    EXPECT_EQ(slot.owned, 1);
    EXPECT_EQ(slot.volume, 64u);
    EXPECT_EQ(slot.loop, 0);
    EXPECT_EQ(Samples(slot), bytes);
}

TEST_F(WaveSlot, EveryLayoutBecomesEightBitMono) {
    struct Case {
        const char* what;
        std::uint32_t channels, bits;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> expected;
    };
    // Each expected value matches the frame's channels taken as unsigned 8-bit and averaged with
    // integer division. For 16-bit data only the high byte counts, raised by 128. In the last
    // 16-bit stereo frame, the high bytes 0x7F and 0x80 become 255 and 0, whose mean 255 / 2
    // truncates to 127. For three 8-bit channels, (10 + 20 + 31) / 3 = 20.
    const Case cases[] = {
        {"16-bit stereo, high bytes 0x00, 0x7F, 0x80 and mixed; low bytes do not count",
         2,
         16,
         {0xFF, 0x00, 0x12, 0x00, 0x00, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80, 0x00, 0x7F, 0x00, 0x80},
         {128, 255, 0, 127}},
        {"16-bit mono: the high byte raised by 128", 1, 16, {0x34, 0x10, 0x00, 0xF0}, {144, 112}},
        {"8-bit stereo: the mean, cut toward zero", 2, 8, {100, 201, 0, 255, 7, 7}, {150, 127, 7}},
        {"8-bit, three channels", 3, 8, {10, 20, 31, 255, 255, 254}, {20, 254}},
        {"16-bit, four channels", 4, 16, {0, 0x7F, 0, 0x7F, 0, 0x80, 0, 0x81}, {127}},
        {"a part frame at the end is dropped", 2, 8, {100, 200, 50}, {150}},
    };
    for (const Case& c : cases) {
        WinCeSoundSlot slot;
        ASSERT_EQ(Load(slot, Riff({Format(c.channels, 22050, c.bits), Data(c.data)})), 1) << c.what;
        EXPECT_EQ(Samples(slot), c.expected) << c.what;
    }
    // 4000 bytes of 16-bit stereo are 1000 samples.
    WinCeSoundSlot slot;
    // The rate is kept as the file states it (44100) even though 22050 appears elsewhere, and the
    // length counts frames rather than bytes.
    ASSERT_EQ(Load(slot, Riff({Format(2, 44100, 16), Data(std::vector<std::uint8_t>(4000, 0))})), 1);
    EXPECT_EQ(slot.length, 1000u);
    EXPECT_EQ(slot.rate, 44100u);
}

TEST_F(WaveSlot, ChunksBeforeTheDataAndLongFormatsAreSkippedPadBytesIncluded) {
    const std::vector<std::uint8_t> samples = {1, 2, 3, 4, 5};
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
    };
    // As the case names show, Format's fourth argument adds that many bytes past the 16-byte
    // format body. An odd chunk size is followed by one RIFF pad byte; if the reader missed that
    // byte, it would look for the next chunk header one byte off.
    const Case cases[] = {
        {"a list and a fact chunk", {Format(1, 8000, 8), Chunk{"LIST", {'I', 'N', 'F', 'O'}}, Chunk{"fact", {9, 0, 0, 0}},
                                     Data(samples)}},
        {"an 18-byte format", {Format(1, 8000, 8, 2), Data(samples)}},
        {"an odd chunk and its pad byte", {Format(1, 8000, 8), Chunk{"junk", {7, 7, 7}}, Data(samples)}},
        {"an odd format and its pad byte", {Format(1, 8000, 8, 1), Data(samples)}},
        {"chunks after the data", {Format(1, 8000, 8), Data(samples), Chunk{"LIST", {1, 2}}}},
    };
    for (const Case& c : cases) {
        WinCeSoundSlot slot;
        ASSERT_EQ(Load(slot, Riff(c.chunks)), 1) << c.what;
        EXPECT_EQ(Samples(slot), samples) << c.what;
        EXPECT_EQ(slot.rate, 8000u) << c.what;
    }
}

TEST_F(WaveSlot, RefusedFilesLeaveTheSlotAsItWas) {
    const std::vector<std::uint8_t> some = {10, 20, 30, 40};
    // A 14-byte format body cannot hold the 16 bytes of PCM fields.
    Chunk shortFormat = Format(1, 8000, 8);
    shortFormat.body.resize(14);
    Chunk overlong = Data(some);
    // The chunk header claims 5 bytes while only 4 follow, so the claim runs past the end of the
    // file.
    overlong.claimedSize = 5;
    Chunk huge = Data(some);
    // This size, added to any nonzero offset, goes beyond 32-bit range.
    huge.claimedSize = 0xFFFFFFFF;
    Chunk hugeSkip{"LIST", {1, 2}};
    // Skipping this chunk by its claimed size would move past the end of the file, before any data
    // chunk is reached.
    hugeSkip.claimedSize = 0xFFFFFFF0;
    std::vector<std::uint8_t> cutHeader = MonoWave(some);
    // The 12-byte RIFF header and the 8 + 16 bytes of the format chunk come first, so the file
    // stops 5 bytes into the 8-byte data chunk header.
    cutHeader.resize(12 + 8 + 16 + 5);  // the data chunk's header cut short
    std::vector<std::uint8_t> riffOnly = MonoWave(some);
    riffOnly.resize(12);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"the data first", Riff({Data(some), Format(1, 8000, 8)})},
        {"no data chunk", Riff({Format(1, 8000, 8), Chunk{"LIST", {1, 2}}})},
        {"24 bits", Riff({Format(1, 8000, 24), Data(std::vector<std::uint8_t>(9, 1))})},
        {"12 bits", Riff({Format(1, 8000, 12), Data(some)})},
        {"a format of 14 bytes", Riff({shortFormat, Data(some)})},
        {"no channels", Riff({Format(0, 8000, 8), Data(some)})},
        {"a rate of 0", Riff({Format(1, 0, 8), Data(some)})},
        {"data larger than the file", Riff({Format(1, 8000, 8), overlong})},
        {"a data size of 4 GB", Riff({Format(1, 8000, 8), huge})},
        {"a chunk that skips past the end", Riff({Format(1, 8000, 8), hugeSkip, Data(some)})},
        {"empty data", Riff({Format(1, 8000, 8), Data({})})},
        {"no whole frame", Riff({Format(2, 8000, 16), Data({1, 2, 3})})},
        {"a cut chunk header", cutHeader},
        {"only the RIFF header", riffOnly},
        {"an empty file", {}},
    };
    // The slot is filled first with 3 samples at 11025, so each refused load can be checked
    // against a known earlier state.
    WinCeSoundSlot slot;
    ASSERT_EQ(Load(slot, MonoWave({1, 2, 3}, 11025)), 1);
    // Comparing the pointer checks that the slot still refers to the same buffer after every
    // refused load.
    const std::uint8_t* before = slot.data;
    for (const Case& c : cases) {
        EXPECT_EQ(Load(slot, c.file), 0) << c.what;
        EXPECT_EQ(slot.data, before) << c.what;
        EXPECT_EQ(slot.rate, 11025u) << c.what;
        EXPECT_EQ(slot.length, 3u) << c.what;
        EXPECT_EQ(slot.owned, 1) << c.what;
    }
    EXPECT_EQ(LoadWav(slot, "\\Temp\\missing.wav"), 0);
    EXPECT_EQ(slot.data, before);
    // A slot never loaded keeps its null data and zero rate when a file with no format chunk is
    // refused.
    WinCeSoundSlot empty;
    EXPECT_EQ(Load(empty, Riff({Data(some)})), 0);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.rate, 0u);
}

TEST_F(WaveSlot, RelativeNamesLieInTheWorkingFolder) {
    // A name without a leading backslash is found relative to this working folder.
    ASSERT_EQ(SetWorkingDirText("\\Temp"), 1);
    Put("near.wav", MonoWave({5, 6}));
    WinCeSoundSlot slot;
    EXPECT_EQ(LoadWav(slot, "near.wav"), 1);
    EXPECT_EQ(slot.length, 2u);
    // Writing zero into the first character empties the global working folder, so later tests
    // resolve names as they did before.
    WorkingDir[0] = 0;
}

TEST_F(WaveSlot, LoadingAnewStopsTheChannelsThatPlayTheOldSamples) {
    WinCeMixer mixer;
    ASSERT_EQ(mixer.OpenOffline(22050, 0), 1);
    WinCeSoundSlot slot, other;
    ASSERT_EQ(Load(slot, MonoWave(std::vector<std::uint8_t>(5000, 200))), 1);
    ASSERT_EQ(Load(other, MonoWave(std::vector<std::uint8_t>(5000, 60))), 1);
    // The channel numbers come back in order starting at 2, and this test relies on that order.
    ASSERT_EQ(mixer.PlaySample(slot), 2u);
    ASSERT_EQ(mixer.PlaySample(other), 3u);
    ASSERT_EQ(mixer.PlaySample(slot), 4u);
    // Reloading slot must stop channels 2 and 4, which play its old buffer, while channel 3 plays
    // other and keeps sounding.
    ASSERT_EQ(Load(slot, MonoWave(std::vector<std::uint8_t>(10, 150))), 1);
    EXPECT_FALSE(mixer.IsSamplePlaying(2));
    EXPECT_TRUE(mixer.IsSamplePlaying(3));
    EXPECT_FALSE(mixer.IsSamplePlaying(4));
    // Only the other slot sounds: (60 - 128) x 64 >> 7 = -34.
    EXPECT_EQ(mixertest::MixOnce(mixer)[0], 94);
    EXPECT_EQ(slot.length, 10u);
    // The reload freed channel 2, and the next play is given channel 2 again.
    EXPECT_EQ(mixer.PlaySample(slot), 2u);
    // A failed load stops nothing.
    EXPECT_EQ(Load(slot, Riff({Format(1, 8000, 24), Data({1, 2, 3})})), 0);
    EXPECT_TRUE(mixer.IsSamplePlaying(2));
    // Releasing the samples stops their channels too.
    other.ReleaseSoundData();
    EXPECT_EQ(other.data, nullptr);
    EXPECT_EQ(other.owned, 0);
    EXPECT_FALSE(mixer.IsSamplePlaying(3));
    // The mix runs once more after the release, with the freed slot's channel already stopped.
    mixertest::MixOnce(mixer);
}

TEST_F(WaveSlot, VolumeAndLoopOfASlot) {
    WinCeSoundSlot slot;
    // A volume of 200 reads back as 64, while 10 is kept as given.
    slot.SetVolume(200);
    EXPECT_EQ(slot.GetVolume(), 64u);
    slot.SetVolume(10);
    EXPECT_EQ(slot.GetVolume(), 10u);
    slot.SetLoop(1);
    EXPECT_EQ(slot.GetLoop(), 1);
}

// Seeded mutations of a valid file (its chunk headers, its format and its
// samples changed, the file cut short or grown): every load either fills the
// slot whole or leaves it as it was, and what it filled plays and mixes.
TEST_F(WaveSlot, MutatedFilesLoadWholeOrNotAtAll) {
    std::vector<std::uint8_t> samples(600);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
    // The file has two 16-bit channels, an 18-byte format, an odd LIST chunk with its pad byte,
    // and a chunk after the data. It is therefore a file that only loads if the reader skips and
    // pads correctly.
    const std::vector<std::uint8_t> valid =
        Riff({Format(2, 11025, 16, 2), Chunk{"LIST", {1, 2, 3}}, Data(samples), Chunk{"cue ", {4, 5, 6, 7}}});
    WinCeMixer mixer;
    ASSERT_EQ(mixer.OpenOffline(22050, 1), 1);
    // The fixed seed makes every run produce the same 2000 files, so a round number printed on a
    // failure can be reproduced.
    std::mt19937 rng(1214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes = valid;
        const int changes = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < changes; ++i) {
            // Mostly the headers, where the sizes and the format are.
            const std::size_t span = rng() % 4 ? 60 : bytes.size();
            bytes[rng() % span] = static_cast<std::uint8_t>(rng());
        }
        // In one round out of eight, the file is cut or grown to a random length below its size
        // plus 64. Growth appends zero bytes, because vector resize value-initialises new
        // elements.
        if (rng() % 8 == 0) bytes.resize(rng() % (bytes.size() + 64));
        // A new file each time: rewriting one would make the file system
        // write it out at every truncation.
        const std::string file = "mutated" + std::to_string(round) + ".wav";
        const std::string name = Put(file, bytes);
        WinCeSoundSlot slot;
        const int loaded = LoadWav(slot, name.c_str());
        // The file is removed straight after the load, before any assertion can leave the loop, so
        // the host folder does not fill up over 2000 rounds.
        std::remove(device_.HostPath("Temp/" + file).c_str());
        if (loaded == 0) {
            ASSERT_EQ(slot.data, nullptr) << round;
            continue;
        }
        ASSERT_NE(slot.data, nullptr) << round;
        ASSERT_GT(slot.length, 0u) << round;
        // Down-mixing never yields more samples than the file has bytes, whatever the size fields
        // claim.
        ASSERT_LE(slot.length, bytes.size()) << round;
        ASSERT_GT(slot.rate, 0u) << round;
        const std::uint32_t channel = mixer.PlaySample(slot);
        ASSERT_NE(channel, kNoMixerChannel) << round;
        // Three buffers are mixed so that the mixer reads the loaded samples before they are
        // released.
        for (int buffer = 0; buffer < 3; ++buffer) mixer.MixBuffer();
        // Releasing the slot takes its samples off the channel.
        slot.ReleaseSoundData();
        EXPECT_FALSE(mixer.IsSamplePlaying(channel)) << round;
    }
}

}  // namespace
