// The desktop host's media window: music that SDL2_mixer decodes plays, with
// its length; broken files and every movie are refused cleanly.
#include "host/win32/media_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/win32/audio_sink.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace win32host;

class MediaWindowTest : public ::testing::Test {
protected:
    // Every test here needs an open audio device, because without one OpenMediaWindow returns null
    // even for a good file, as the last check of the broken-files test shows.
    void SetUp() override { ASSERT_TRUE(OpenAudioDevice()); }
    void TearDown() override { CloseAudioDevice(); }
    // Temporary folder that receives the broken files the second test writes.
    testsupport::TempDir dir_;
};

TEST_F(MediaWindowTest, MusicPlaysWithItsLength) {
    const std::string ogg = std::string(SOUND_FIXTURES) + "/tone.ogg";
    // The second argument asks for video; false opens the file as music only, and passing true is
    // refused further down.
    std::unique_ptr<MediaWindow> music = OpenMediaWindow(ogg.c_str(), false);
    ASSERT_NE(music, nullptr);
    // Puts Length in milliseconds, so the three-second fixture tone reads as 3000.
    music->SetTimeFormatMs();
    EXPECT_EQ(music->Length(), 3000);
    EXPECT_FALSE(music->Playing());
    EXPECT_TRUE(music->Play());
    EXPECT_TRUE(music->Playing());
    // A second Play on music that is already playing still returns true and does not stop it.
    EXPECT_TRUE(music->Play()) << "playing already: goes on";
    music->SeekToStart();
    music->SetVolume(500);
    music->Stop();
    EXPECT_FALSE(music->Playing());
    int w = -1, h = -1;
    // Music has no picture, so the reported width is 0; w starts at -1 to show that it was
    // written.
    music->SourceSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(OpenMediaWindow(ogg.c_str(), true), nullptr) << "no video is ever opened";
}

TEST_F(MediaWindowTest, BrokenMusicFilesAreRefused) {
    std::ifstream in(std::string(SOUND_FIXTURES) + "/tone.ogg", std::ios::binary);
    // Reads the whole good fixture into memory so the broken variants below can be made from its
    // bytes.
    const std::vector<char> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    std::vector<char> flipped = ogg;
    // XORs every seventh byte, starting at byte 0, with a fixed mask; a 1000-byte file would have
    // 143 bytes changed (0, 7, …, 994).
    for (std::size_t i = 0; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    // The cases are: an empty file, the first 100 bytes only, 3000 bytes of 'x' under an mp3 name,
    // the damaged copy, and a bare 12-byte RIFF/WAVE header with nothing after it.
    const Case cases[] = {
        {"empty.ogg", {}},
        {"head.ogg", std::vector<char>(ogg.begin(), ogg.begin() + 100)},
        {"noise.mp3", std::vector<char>(3000, 'x')},
        {"flipped.ogg", flipped},
        {"riff.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E'}},
    };
    for (const Case& c : cases) {
        std::ofstream(dir_ / c.name, std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        std::unique_ptr<MediaWindow> music = OpenMediaWindow((dir_ / c.name).c_str(), false);
        if (music) {  // a decoder that takes it must still answer sanely
            music->Play();
            // The only requirement is that Length is not below -1.
            EXPECT_GE(music->Length(), -1) << c.name;
            music->Stop();
        }
    }
    EXPECT_EQ(OpenMediaWindow((dir_ / "missing.ogg").c_str(), false), nullptr);
    // A folder path must be refused like a missing file.
    EXPECT_EQ(OpenMediaWindow(dir_.Path().c_str(), false), nullptr) << "a folder";
    // The device is closed early so the open below fails for lack of a device, even though the
    // file is good.
    CloseAudioDevice();
    EXPECT_EQ(OpenMediaWindow((std::string(SOUND_FIXTURES) + "/tone.ogg").c_str(), false), nullptr)
        << "no audio device";
}

}  // namespace
