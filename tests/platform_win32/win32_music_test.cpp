// Music and movies on the desktop with a stand-in media window: the music
// check's restarts and its 500 ms rule, music of unknown length, the volume
// sent once, and a movie's fitting, held-key wait and loop.
#include "platform/win32/win32_music.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/media_archive.h"
#include "host/win32/input_devices.h"
#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "platform/win32/win32_input.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "runtime/frame_times.h"
#include "runtime/sound_commands.h"
#include "tests/support/temp_dir.h"

namespace {

// What the stand-in was asked, and how it answers.
struct Media {
    std::vector<std::string> calls;
    long length = 1000;
    long position = 0;
    long step = 0;  // the position moves on by this at every reading
    bool playing = false;
    int width = 0, height = 0;
    // The last rectangle passed to Place, or all -1 until Place is called.
    int placed[4] = {-1, -1, -1, -1};
    bool opened = false;
};
Media g_media;

class FakeMediaWindow final : public win32host::MediaWindow {
public:
    void SetTimeFormatMs() override {}
    long Length() override { return g_media.length; }
    long Start() override { return 0; }
    // Each reading moves the position on by step, so with length 50 and step 10 the fifth reading
    // reaches the end.
    long Position() override {
        g_media.position += g_media.step;
        return g_media.position;
    }
    void SetVolume(int v) override { g_media.calls.push_back("volume " + std::to_string(v)); }
    bool Play() override {
        g_media.calls.push_back("play");
        g_media.playing = true;
        return true;
    }
    void SeekToStart() override {
        g_media.calls.push_back("seek");
        g_media.position = 0;
    }
    void Stop() override {
        g_media.calls.push_back("stop");
        g_media.playing = false;
    }
    bool Playing() override { return g_media.playing; }
    void SourceSize(int& w, int& h) override {
        w = g_media.width;
        h = g_media.height;
    }
    void Place(int l, int t, int w, int h) override {
        g_media.placed[0] = l, g_media.placed[1] = t, g_media.placed[2] = w, g_media.placed[3] = h;
    }
};

std::unique_ptr<win32host::MediaWindow> OpenFake(const char*, bool) {
    g_media.opened = true;
    return std::make_unique<FakeMediaWindow>();
}

class DesktopMusic : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.UseAsTmpdir();  // the log of the files not found
        g_media = Media{};
        previousOpener_ = SetMediaWindowOpener(&OpenFake);
        previousClock_ = SetClockSource(&clock_);
        StartFrameClock();
        ResetTimeBases();
        MusicArchive = new MediaArchive();
        std::ofstream(dir_ / "song.ogg") << "not looked into by the stand-in";
        std::ofstream(dir_ / "clip.avi") << "nor this";
    }
    void TearDown() override {
        CmdStopMusic();
        SetMediaWindowOpener(previousOpener_);
        SetClockSource(previousClock_);
        delete MusicArchive;
        MusicArchive = nullptr;
    }
    // Counts exact matches only, so "volume 1000" is never counted as "play".
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : g_media.calls) n += c == call;
        return n;
    }
    testsupport::TempDir dir_;
    PinnedClock clock_{1000.0};
    MediaWindowOpener previousOpener_ = nullptr;
    ClockSource* previousClock_ = nullptr;
};

// Music of length 1000 restarts after 1000 ms. A shorter length is raised to 500, so both 120 and
// 500 restart after 500 ms. One ms before that nothing happens, and at the mark there are three
// plays and two seeks in total.
TEST_F(DesktopMusic, MusicRestartsAtItsEndAndShortMusicEvery500Ms) {
    struct Case {
        long length;
        double firstRestartAfter;
    };
    for (const Case& c : {Case{1000, 1000.0}, Case{120, 500.0}, Case{500, 500.0}}) {
        CmdStopMusic();
        g_media = Media{};
        g_media.length = c.length;
        PLAYMUSIC(BasicString("song.ogg"));
        ASSERT_TRUE(g_media.opened);
        EXPECT_EQ(Count("play"), 1);
        EXPECT_EQ(g_media.calls.back(), "volume 1000") << "a new music plays at the normal volume";
        const double started = CmdTimeSinceStart();
        EXPECT_DOUBLE_EQ(MusicEndTime, started + c.firstRestartAfter);
        clock_.Advance(c.firstRestartAfter - 1.0);
        RunMusicCheck();
        EXPECT_EQ(Count("play"), 1) << c.length;
        clock_.Advance(1.0);
        RunMusicCheck();
        EXPECT_EQ(Count("play"), 3) << "play, seek to the start, play";
        EXPECT_EQ(Count("seek"), 2);
        // The next restart is set one more span ahead of the current time.
        EXPECT_DOUBLE_EQ(MusicEndTime, CmdTimeSinceStart() + c.firstRestartAfter);
    }
}

TEST_F(DesktopMusic, MusicOfUnknownLengthRestartsWhenItHasStopped) {
    g_media.length = -1;
    PLAYMUSIC(BasicString("song.ogg"));
    const int plays = Count("play");
    clock_.Advance(600.0);
    RunMusicCheck();
    EXPECT_EQ(Count("play"), plays) << "still playing: left alone";
    g_media.playing = false;
    clock_.Advance(600.0);
    RunMusicCheck();
    EXPECT_EQ(Count("play"), plays + 2);
}

TEST_F(DesktopMusic, VolumeStopAndMissingFiles) {
    // 0.5 would be sent as 500. The next line shows it is not used, because new music is always
    // started at 1000.
    CmdSetMusicVolume(0.5);  // before any music: only remembered
    PLAYMUSIC(BasicString("song.ogg"));
    EXPECT_EQ(g_media.calls.back(), "volume 1000") << "a volume set before is replaced by 1000";
    g_media.calls.clear();
    CmdSetMusicVolume(0.25);
    CmdSetMusicVolume(0.25);
    // 0.25 is sent as 250. The repeated value sends nothing more.
    EXPECT_EQ(g_media.calls, std::vector<std::string>{"volume 250"}) << "the same volume twice sends one message";

    g_media.calls.clear();
    g_media.opened = false;
    // The missing file stops the old music, opens nothing, clears the end time and the window, and
    // a check with no music does nothing harmful.
    PLAYMUSIC(BasicString("missing.ogg"));
    EXPECT_EQ(g_media.calls, std::vector<std::string>{"stop"}) << "the old music stops, nothing new plays";
    EXPECT_FALSE(g_media.opened);
    EXPECT_EQ(MusicEndTime, 0.0);
    EXPECT_EQ(MusicWindow(), nullptr);
    RunMusicCheck();
}

// The source is scaled by the smaller of the two ratios and centred. For 1280x720 in 800x600 the
// width ratio wins, giving 800x450 and top (600-450)/2 = 75. 320x240 fills 800x600 exactly, and a
// zero width gives an empty rectangle.
TEST_F(DesktopMusic, AMovieIsFittedIntoTheWindow) {
    struct Case {
        int sourceW, sourceH, clientW, clientH;
        int left, top, width, height;
    };
    const Case cases[] = {
        {640, 480, 1280, 720, 160, 0, 960, 720},  // 4:3 in 16:9: the height, centred across
        {1280, 720, 800, 600, 0, 75, 800, 450},
        {320, 240, 800, 600, 0, 0, 800, 600},
        {0, 240, 800, 600, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int l = -1, t = -1, w = -1, h = -1;
        FitMovie(c.sourceW, c.sourceH, c.clientW, c.clientH, l, t, w, h);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

// Without looping, a 50 ms clip read in steps of 10 plays once and ends with a stop.
TEST_F(DesktopMusic, AMoviePlaysToItsEndOrAKeyAndLoopsUntilOne) {
    win32host::ResetInputState();
    Win32Input input;
    input.Open(0, nullptr, 0);
    gInput = &input;
    g_media.width = 320;
    g_media.height = 240;
    g_media.length = 50;
    g_media.step = 10;
    RunMovie(BasicString("clip.avi"), 0);
    EXPECT_TRUE(g_media.opened);
    EXPECT_EQ(Count("play"), 1);
    EXPECT_EQ(g_media.calls.back(), "stop");

    // Looping: until a key is pressed.
    g_media = Media{};
    g_media.length = 30;
    g_media.step = 10;
    // Static so that the capture-less lambda below can count the readings.
    static int reads;
    reads = 0;
    SetMediaWindowOpener([](const char*, bool) -> std::unique_ptr<win32host::MediaWindow> {
        class Pressing final : public win32host::MediaWindow {
        public:
            FakeMediaWindow inner;
            void SetTimeFormatMs() override {}
            long Length() override { return inner.Length(); }
            long Start() override { return 0; }
            long Position() override {
                if (++reads == 12) win32host::InputKey(57, true);  // Space, during the third round
                return inner.Position();
            }
            void SetVolume(int v) override { inner.SetVolume(v); }
            bool Play() override { return inner.Play(); }
            void SeekToStart() override { inner.SeekToStart(); }
            void Stop() override { inner.Stop(); }
            bool Playing() override { return inner.Playing(); }
            void SourceSize(int& w, int& h) override { inner.SourceSize(w, h); }
            void Place(int l, int t, int w, int h) override { inner.Place(l, t, w, h); }
        };
        g_media.opened = true;
        return std::make_unique<Pressing>();
    });
    RunMovie(BasicString("clip.avi"), 1);
    EXPECT_GE(Count("seek"), 2) << "started again at its end";
    EXPECT_EQ(reads, 12) << "the key ended it";
    // Space is released and gInput cleared before the local input object goes out of scope.
    win32host::InputKey(57, false);
    gInput = nullptr;

    g_media = Media{};
    // Reset so that opened shows whether the missing file got as far as the opener.
    RunMovie(BasicString("missing.avi"), 0);
    EXPECT_FALSE(g_media.opened) << "not found: returns at once";
}

// The host's own opener returns null both for a path that does not exist and for a null path.
TEST(DesktopMovies, TheHostOpensNoVideo) {
    EXPECT_EQ(win32host::OpenMediaWindow("/no/such.avi", true), nullptr);
    EXPECT_EQ(win32host::OpenMediaWindow(nullptr, false), nullptr);
}

}  // namespace
