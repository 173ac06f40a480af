// Sound effects and music through SDL_mixer on SDL's dummy audio driver.
#include "runtime/sound_commands.h"

#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/media_archive.h"
#include "platform/gp2x/sound_output.h"
#include "runtime/engine_log.h"
#include "runtime/engine_singletons.h"
#include "tests/support/child_process.h"

namespace {

// A mono 16-bit WAV of a sine tone, long enough to be playing when asked.
void WriteWav(const std::string& path, int seconds) {
    // At 22050 samples a second, the 3 seconds used by the fixture give 66150 samples and 132300
    // data bytes, two per sample.
    const std::uint32_t rate = 22050, samples = rate * static_cast<std::uint32_t>(seconds);
    std::vector<unsigned char> data;
    // Appends v in little-endian order using the low `bytes` bytes, low byte first; for example
    // put(16, 2) adds 0x10 then 0x00.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) data.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { data.insert(data.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data header make 36, plus the samples. For 3 seconds that is 36 + 132300 = 132336.
    put(36 + samples * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    // Byte rate is rate times 2 because each frame is one channel of two bytes; the next two
    // fields are block align 2 and 16 bits per sample.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))), 2);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
}

// The engine globals are created once for the whole suite and shared by every test, so each test
// inherits whatever slots earlier tests loaded.
class SoundCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp fills in the XXXXXX of templ itself and returns templ, so folder_ copies the
        // path before templ leaves scope.
        char templ[] = "/tmp/sound-test-XXXXXX";
        folder_ = ::mkdtemp(templ);
        wav_ = folder_ + "/beep.wav";
        WriteWav(wav_, 3);
        gSoundOutput = new SoundOutput();
        gSoundSlots = new SoundSample[kSoundSlotCount];
        DataArchive = new MediaArchive();
        MusicArchive = new MediaArchive();
    }
    // Music is stopped and the slot table freed while the output is still open; only after that is
    // the output closed and deleted, and the folder with the WAV removed.
    static void TearDownTestSuite() {
        CmdStopMusic();
        delete[] gSoundSlots;
        gSoundSlots = nullptr;
        gSoundOutput->Close();
        delete gSoundOutput;
        gSoundOutput = nullptr;
        delete DataArchive;
        delete MusicArchive;
        DataArchive = MusicArchive = nullptr;
        std::filesystem::remove_all(folder_);
    }
    // Each test ends with no channel playing, so a later check such as Mix_Playing(-1) == 0 starts
    // from silence.
    void TearDown() override { CmdStopAllSounds(); }

    static int ChunkVolume(BasicNumber soundId) {
        // The low byte of a play id is the mixer channel. Mix_VolumeChunk with -1 only queries the
        // volume, and a channel with no chunk answers -1.
        Mix_Chunk* chunk = Mix_GetChunk(static_cast<int>(soundId) & 0xFF);
        return chunk ? Mix_VolumeChunk(chunk, -1) : -1;
    }

    static inline std::string folder_, wav_;
};

// A play id is slot * 256 + channel; for example slot 5 on channel 3 gives 1283.
TEST_F(SoundCommands, AGeneratedWavLoadsPlaysAndReportsPlaying) {
    ASSERT_TRUE(gSoundOutput->opened) << "the dummy audio driver opens";
    EXPECT_EQ(CmdLoadSound(BasicString(wav_.c_str()), 5, 0), 1);
    EXPECT_TRUE(gSoundSlots[5].Loaded());
    BasicNumber id = CmdPlaySound(5, 0, 1);
    ASSERT_GE(id, 5 * 256);
    int channel = static_cast<int>(id) - 5 * 256;
    EXPECT_LT(channel, 256);
    EXPECT_EQ(CmdIsSoundPlaying(id), 1);
    // Volume 1 maps to the mixer's full chunk volume of 128.
    EXPECT_EQ(ChunkVolume(id), 128);

    // A second play of the same slot takes another channel.
    BasicNumber second = CmdPlaySound(5, 0, 1);
    // Only the low bytes, the channels, are compared; both ids carry the same slot part 5 * 256.
    EXPECT_NE(static_cast<int>(second) & 0xFF, channel);
    EXPECT_EQ(CmdIsSoundPlaying(second), 1);

    CmdStopAllSounds();
    EXPECT_EQ(CmdIsSoundPlaying(id), 0);
    // The id -1, which a refused play returns, reports as not playing.
    EXPECT_EQ(CmdIsSoundPlaying(-1), 0);
}

TEST_F(SoundCommands, VolumesPansAndSlotNumbers) {
    // Per these checks, a slot number above the range is lowered to 127 rather than refused, slot
    // 255 stays empty, and playing slot 200 also lands on slot 127.
    CmdLoadSound(BasicString(wav_.c_str()), 300, 0);  // lowered to 127
    EXPECT_TRUE(gSoundSlots[127].Loaded());
    EXPECT_FALSE(gSoundSlots[255].Loaded());
    BasicNumber id = CmdPlaySound(200, 0, 1);
    EXPECT_EQ(static_cast<int>(id) / 256, 127);

    struct Case {
        BasicNumber volume, pan;
        int chunkVolume;
    };
    // Chunk volume is the volume times 128, clamped: 0.5 gives 64, 3 gives 128, -1 gives 0, and
    // 0.01 gives 1.28, cut to 1. Pans outside -1..1, such as 2 and -3, still play.
    const Case cases[] = {{0.5, 0, 64}, {3, 2, 128}, {-1, -3, 0}, {0.01, 0.5, 1}, {1, -1, 128}};
    for (const Case& c : cases) {
        BasicNumber played = CmdPlaySound(127, c.pan, c.volume);
        ASSERT_GE(played, 0) << c.volume;
        EXPECT_EQ(ChunkVolume(played), c.chunkVolume) << c.volume;
        CmdStopAllSounds();
    }

    // A fractional slot number plays its slot and gives a fractional id.
    CmdLoadSound(BasicString(wav_.c_str()), 2, 0);
    BasicNumber fractional = CmdPlaySound(2.5, 0, 1);
    ASSERT_GE(fractional, 0);
    // 2.5 * 256 = 640; what remains after taking it off the id must be a whole number, the
    // channel.
    double channel = fractional - 2.5 * 256;
    EXPECT_EQ(channel, std::floor(channel));
    EXPECT_EQ(Mix_Playing(static_cast<int>(channel)), 1);
}

TEST_F(SoundCommands, SlotsOutsideTheTableAreRefused) {
    // Every slot is emptied first so sounds from earlier tests cannot satisfy the Loaded checks
    // below.
    for (int i = 0; i < kSoundSlotCount; ++i) gSoundSlots[i].Free();
    // A negative slot still answers 1, yet the loop below shows that no slot gets the sound.
    EXPECT_EQ(CmdLoadSound(BasicString(wav_.c_str()), -1, 0), 1);
    EXPECT_EQ(CmdLoadSound(BasicString(wav_.c_str()), -100000, 0), 1);
    for (int i = 0; i < kSoundSlotCount; ++i) EXPECT_FALSE(gSoundSlots[i].Loaded()) << i;
    EXPECT_EQ(CmdPlaySound(-1, 0, 1), -1);
    EXPECT_EQ(CmdPlaySound(-1e12, 0, 1), -1);
    // An empty slot answers -1 and starts nothing.
    EXPECT_EQ(CmdPlaySound(7, 0, 1), -1);
    // Mix_Playing(-1) counts every playing channel, so 0 means nothing started.
    EXPECT_EQ(Mix_Playing(-1), 0);
    // A file that is not there leaves the slot empty.
    CmdLoadSound(BasicString((folder_ + "/missing.wav").c_str()), 7, 0);
    EXPECT_FALSE(gSoundSlots[7].Loaded());
}

TEST_F(SoundCommands, MusicPlaysFromAnOggFile) {
    // SOUND_FIXTURES is a path to a folder holding tone.ogg.
    const std::string ogg = std::string(SOUND_FIXTURES) + "/tone.ogg";
    PLAYMUSIC(BasicString(ogg.c_str()));
    ASSERT_NE(gMusic, nullptr) << SDL_GetError();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    // gMusicVolume caches the last volume given; starting music sets it to 1.
    EXPECT_EQ(gMusicVolume, 1);
    CmdSetMusicVolume(1);  // the cached volume: nothing happens
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    CmdSetMusicVolume(0.5);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_EQ(gMusicVolume, 0.5);
    // The mixer volume is changed behind the cache's back, so a 100 still read afterwards proves
    // that the repeated 0.5 never reached the mixer.
    Mix_VolumeMusic(100);
    CmdSetMusicVolume(0.5);  // the same volume again: no call
    EXPECT_EQ(Mix_VolumeMusic(-1), 100);

    // A name that resolves nowhere stops the music and plays nothing; only the
    // name resolution says why.
    ::testing::internal::CaptureStdout();
    PLAYMUSIC(BasicString((folder_ + "/nowhere.ogg").c_str()));
    // LogFlush pushes buffered log lines to stdout before the capture is read.
    LogFlush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout().find("PLAYMUSIC"), std::string::npos);
    EXPECT_EQ(gMusic, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    // A file that is not music: the message and the library's reason.
    ::testing::internal::CaptureStdout();
    const std::string notMusic = folder_ + "/notes.ogg";
    std::ofstream(notMusic) << "these are not sounds\n";
    PLAYMUSIC(BasicString(notMusic.c_str()));
    LogFlush();
    std::string out = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // "PLAYMUSIC:\n".
    EXPECT_EQ(out.rfind("PLAYMUSIC:\n", 0), 0u) << out;

    CmdStopMusic();
    // Stopping resets the cached volume to -1 and drops the music handle.
    EXPECT_EQ(gMusicVolume, -1);
    EXPECT_EQ(gMusic, nullptr);
}

TEST(SoundWithoutAudio, TheProgramRunsOnSilent) {
    // In a child process the unknown SDL_AUDIODRIVER and the new globals cannot disturb this
    // process. The output fails to open, slot 1 stays empty, play answers -1, and id 256 (slot 1,
    // channel 0) is not playing.
    testsupport::ChildResult r = testsupport::RunInChild([] {
        ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        gSoundOutput = new SoundOutput();
        gSoundSlots = new SoundSample[kSoundSlotCount];
        DataArchive = new MediaArchive();
        MusicArchive = new MediaArchive();
        char templ[] = "/tmp/silent-test-XXXXXX";
        std::string wav = std::string(::mkdtemp(templ)) + "/beep.wav";
        WriteWav(wav, 1);
        CmdLoadSound(BasicString(wav.c_str()), 1, 0);
        std::printf("opened %d loaded %d play %g playing %g\n", gSoundOutput->opened ? 1 : 0,
                    gSoundSlots[1].Loaded() ? 1 : 0, CmdPlaySound(1, 0, 1), CmdIsSoundPlaying(256));
        PLAYMUSIC(BasicString((std::string(SOUND_FIXTURES) + "/tone.ogg").c_str()));
        CmdSetMusicVolume(0.3);
        CmdStopAllSounds();
        CmdStopMusic();
        delete[] gSoundSlots;
        gSoundOutput->Close();
        std::filesystem::remove_all(std::filesystem::path(wav).parent_path());
        std::printf("music %d\n", gMusic ? 1 : 0);
    });
    // exited is false when the child ended by a signal, which is then shown.
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("opened 0 loaded 0 play -1 playing 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PLAYMUSIC:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("music 0\n"), std::string::npos) << r.out;
}

// The output is closed twice; the second Close must also leave the child running to exit normally.
TEST(SoundWithoutAudio, AClosedOutputAnswersWithoutTheMixer) {
    // Once the device is closed the mixer has no channels: the output must not
    // ask it (in a child, as a fault here would end the process).
    testsupport::ChildResult r = testsupport::RunInChild([] {
        SoundOutput output;
        bool wasOpen = output.opened;
        output.Close();
        std::printf("open %d playing %d stop %d\n", wasOpen ? 1 : 0, output.IsChannelPlaying(0, 0) ? 1 : 0,
                    output.StopAll(0));
        output.Close();
    });
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    // After Close, a channel query answers not playing and StopAll answers 1.
    EXPECT_EQ(r.out, "open 1 playing 0 stop 1\n");
}

TEST(MovieCommands, OnlyAMessageOnTheHandheld) {
    ::testing::internal::CaptureStdout();
    CmdPlayMovie(BasicString("intro.avi"));
    CmdLoopMovie(BasicString("intro.avi"));
    EXPECT_EQ(RunMovie(), 0);
    // Flag 0 stays 0, while -2 is stored as 1.
    CmdSetOptionFlag(0);
    EXPECT_EQ(gSoundOptionFlag, 0);
    CmdSetOptionFlag(-2);
    EXPECT_EQ(gSoundOptionFlag, 1);
    LogFlush();
    std::string line = "PLAYMOVIE + LOOPMOVIE only on Win32\n";
    // The same message comes out once for each of the three movie calls.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), line + line + line);
}

}  // namespace
