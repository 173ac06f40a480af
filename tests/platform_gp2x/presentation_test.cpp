// The presentation of the simulated screen: the settings it takes from the
// environment, frames saved as PNG and compared pixel for pixel, the frame
// limit, the graphics context presenting through the display, and a
// real window under Xvfb.
#include "host/gp2x/gp2x_presentation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/platform_gp2x/png_file.h"
#include "tests/support/child_process.h"
#include "tests/support/end_report.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

namespace {

using testsupport::ChildResult;
using testsupport::FindEndReport;
using testsupport::Lines;
using testsupport::RunInChild;
using testsupport::RunProgram;
using testsupport::XvfbServer;

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    // Each name's earlier value is recorded before it is changed, and a null value unsets the
    // variable instead of setting it; restoring therefore needs only the saved map.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // An unset variable is kept as nullopt, not as an empty string, so the destructor can
            // unset it again; the tests treat empty and unset differently for DISPLAY.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
    }
    // Values are put back in the map's name order. Nested scopes, such as env, zero and unset in
    // the first test, end in reverse order, so the innermost restores its names first and the
    // outermost finally brings back the values from before the test.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // Names are copied into std::string keys because the caller's const char* literals need not
    // outlive the constructor call.
    std::map<std::string, std::optional<std::string>> saved_;
};

// mkdtemp fills in the XXXXXX of the writable array and creates the folder; on failure it returns
// null and an empty path comes back, which every caller asserts against.
std::filesystem::path MakeTempFolder() {
    char templ[] = "/tmp/frames-test-XXXXXX";
    const char* made = ::mkdtemp(templ);
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

TEST(PresentationSettings, FromTheEnvironment) {
    // The folder is taken from where the program started (it must exist).
    testsupport::TempDir started;
    // A relative GAME_FRAME_DIR with a trailing slash must come back as this absolute path, with
    // no slash at the end.
    std::filesystem::path shots = std::filesystem::current_path() / "shots";
    std::filesystem::create_directory(shots);
    ScopedEnvironment env({{"GAME_HEADLESS", "1"},
                           {"GAME_MAX_FRAMES", "12"},
                           {"GAME_SAVE_FRAMES", "1, 3,10 ,7"},
                           {"GAME_FRAME_DIR", "shots/"}});
    gp2xhost::PresentationSettings s = gp2xhost::PresentationSettingsFromEnvironment();
    EXPECT_TRUE(s.headless);
    EXPECT_EQ(s.maxFrames, 12);
    EXPECT_EQ(s.saveFrames, (std::vector<long>{1, 3, 10, 7}));
    EXPECT_EQ(s.frameDirectory, shots.string());
    // Reading headless settings also sets SDL_VIDEODRIVER in the process environment, outside any
    // ScopedEnvironment here.
    EXPECT_STREQ(std::getenv("SDL_VIDEODRIVER"), "dummy");

    // Frame 0 is the first picture: a limit of 0 ends there; unset (or empty)
    // is no limit.  (Bad values end the program: see the settings tests.)
    ScopedEnvironment zero({{"GAME_MAX_FRAMES", "0"}, {"GAME_SAVE_FRAMES", nullptr}, {"GAME_FRAME_DIR", nullptr}});
    s = gp2xhost::PresentationSettingsFromEnvironment();
    EXPECT_EQ(s.maxFrames, 0);
    EXPECT_TRUE(s.saveFrames.empty());
    // With GAME_FRAME_DIR unset the frames go to the current folder.
    EXPECT_EQ(s.frameDirectory, std::filesystem::current_path().string());
    ScopedEnvironment unset({{"GAME_MAX_FRAMES", ""}});
    EXPECT_FALSE(gp2xhost::PresentationSettingsFromEnvironment().maxFrames.has_value());
}

// Headless unless a window is possible: GAME_HEADLESS=1 forces it, "0" with a display does not, a
// missing or empty DISPLAY forces it, and SDL_VIDEODRIVER=dummy forces it even with a display.
TEST(PresentationSettings, WhenThereIsAWindow) {
    const struct {
        const char *headless, *display, *driver;
        bool expected;
    } cases[] = {
        {nullptr, ":5", "x11", false}, {"0", ":5", nullptr, false}, {"1", ":5", "x11", true},
        {nullptr, nullptr, "x11", true}, {nullptr, "", nullptr, true},  {nullptr, ":5", "dummy", true},
    };
    for (const auto& c : cases) {
        // A fresh scope each pass, so every case starts from the variables as they were before the
        // loop.
        ScopedEnvironment env({{"GAME_HEADLESS", c.headless}, {"DISPLAY", c.display}, {"SDL_VIDEODRIVER", c.driver}});
        EXPECT_EQ(gp2xhost::PresentationSettingsFromEnvironment().headless, c.expected)
            << (c.headless ? c.headless : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.driver ? c.driver : "-");
    }
}

// The three frames of the test program, as they must come out.
std::vector<std::uint16_t> ExpectedFrame(int n) {
    // One RGB565 value a pixel, row after row, starting all black.
    std::vector<std::uint16_t> f(320 * 240, 0);
    // Fills columns x0 to x0+w-1 and rows y0 to y0+h-1; there is no bounds check, so every
    // rectangle must lie on the screen.
    auto rect = [&](int x0, int y0, int w, int h, std::uint16_t c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) f[y * 320 + x] = c;
    };
    // Returns a reference so single pixels can be set in place.
    auto at = [&](int x, int y) -> std::uint16_t& { return f[y * 320 + x]; };
    switch (n) {
        case 1:
            rect(10, 20, 50, 30, 0xF800);
            rect(80, 50, 20, 10, 0x07E0);
            rect(0, 100, 320, 1, 0xFFFF);
            rect(200, 0, 1, 240, 0x001F);
            // A staircase of yellow pixel pairs, one row down every two columns.
            for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}) at(x, y) = 0xFFE0;
            // Blue mixed half and half into red, and into black.
            rect(20, 30, 20, 10, 0x780F);
            rect(50, 40, 10, 5, 0x780F);
            rect(60, 40, 10, 5, 0x000F);
            break;
        case 2:
            rect(0, 0, 320, 240, 0x780F);   // half of magenta added to black
            rect(10, 10, 1, 11, 0xF80F);    // all of red added: saturated
            rect(100, 100, 50, 50, 0x07E0); // clipped at the origin's rectangle
            rect(100, 100, 61, 1, 0xFFFF);  // lines only stop at the screen
            break;
        case 3:
            rect(300, 230, 20, 10, 0xFFFF);
            rect(0, 235, 6, 1, 0xF800);
            break;
    }
    return f;
}

// ASSERT failures here return only from this helper, and the caller's loop goes on to the next
// frame.
void ExpectFrameFile(const std::string& path, int n) {
    RgbPicture picture;
    ASSERT_TRUE(ReadPng(path, picture)) << path;
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    std::vector<std::uint16_t> expected = ExpectedFrame(n);
    int wrong = 0;
    // Reporting stops after ten wrong pixels, so one bad frame does not flood the output.
    for (int i = 0; i < 320 * 240 && wrong < 10; ++i) {
        std::uint16_t p = expected[i];
        const std::uint8_t* rgb = &picture.rgb[i * 3];
        // Each channel is shifted up without repeating its top bits; for 0x780F red is 15<<3 =
        // 120, green (0x3C0 & 0x3F) = 0 and blue 15<<3 = 120, so the PNG must hold 120, 0, 120.
        if (rgb[0] != ((p >> 11) << 3) || rgb[1] != (((p >> 5) & 0x3F) << 2) || rgb[2] != ((p & 0x1F) << 3)) {
            ADD_FAILURE() << "frame " << n << " pixel " << i % 320 << "," << i / 320 << ": " << int(rgb[0]) << " "
                          << int(rgb[1]) << " " << int(rgb[2]) << ", expected RGB565 " << std::hex << p;
            ++wrong;
        }
    }
}

TEST(SavedFrames, AProgramDrawingThreeFrames) {
    std::filesystem::path dir = MakeTempFolder();
    ASSERT_FALSE(dir.empty());
    ChildResult r = RunProgram(FRAMES_PROGRAM_PATH, {"frames"},
                               {"GAME_HEADLESS=1", "GAME_SAVE_FRAMES=1,2,3,9", "GAME_FRAME_DIR=" + dir.string()});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> saved;
    // rfind with position 0 is a prefix test: only lines that begin with "saved frame " are kept.
    for (const std::string& line : Lines(r.out))
        if (line.rfind("saved frame ", 0) == 0) saved.push_back(line);
    EXPECT_EQ(saved, (std::vector<std::string>{"saved frame 1: " + (dir / "frame_0001.png").string(),
                                               "saved frame 2: " + (dir / "frame_0002.png").string(),
                                               "saved frame 3: " + (dir / "frame_0003.png").string()}));
    for (int n = 1; n <= 3; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", n);
        ExpectFrameFile((dir / name).string(), n);
    }
    // Frame 9 was asked for, but the program ends after three frames, so it leaves neither a file
    // nor a "saved" line.
    EXPECT_FALSE(std::filesystem::exists(dir / "frame_0009.png"));
    std::filesystem::remove_all(dir);
}

TEST(SavedFrames, AFrameThatCannotBeSavedIsReportedWithTheReason) {
    std::filesystem::path dir = MakeTempFolder();
    ASSERT_FALSE(dir.empty());
    // Frame 1's name is taken by a folder; frame 2 goes to a full disk.
    std::filesystem::create_directory(dir / "frame_0001.png");
    std::filesystem::create_symlink("/dev/full", dir / "frame_0002.png");
    ChildResult r = RunProgram(FRAMES_PROGRAM_PATH, {"frames"},
                               {"GAME_HEADLESS=1", "GAME_SAVE_FRAMES=1,2,3", "GAME_FRAME_DIR=" + dir.string()});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << "a frame that cannot be saved does not end the program";
    const std::string one = (dir / "frame_0001.png").string(), two = (dir / "frame_0002.png").string();
    EXPECT_NE(r.err.find("could not save frame 1: " + one + ": Is a directory\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not save frame 2: " + two + ": "), std::string::npos) << r.err;
    // The reason for frame 2 is matched on its own, apart from the path prefix on the line before.
    EXPECT_NE(r.err.find("No space left on device\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("saved frame 3: "), std::string::npos) << r.out;
    // After the failed write the symlink is still there, so cleanup of a partial frame removes
    // only plain files.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "frame_0002.png")) << "only plain files are removed";
    std::filesystem::remove_all(dir);
}

TEST(SavedFrames, TheFrameLimitEndsTheProgramAsTheExitCombinationDoes) {
    // Frames count from 0, so a limit of 4 shows frames 0 to 3 and the program ends while frame 4
    // is on screen.
    ChildResult r = RunProgram(FRAMES_PROGRAM_PATH, {"forever"}, {"GAME_HEADLESS=1", "GAME_MAX_FRAMES=4"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("flipped 3\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("flipped 4"), std::string::npos) << "ended while showing frame 4";
    auto report = FindEndReport(r.out);
    ASSERT_TRUE(report.has_value()) << r.out;
    EXPECT_EQ(report->errorCode, 0);
    // The first and last match are equal only if "shutdown" occurs at most once, so shutdown never
    // runs twice.
    EXPECT_EQ(r.out.find("shutdown"), r.out.rfind("shutdown"));
    EXPECT_TRUE(r.out.ends_with("Cleaning up...")) << "the display is put back at exit";
}

TEST(SavedFrames, TheGameShowsItsFramesThroughTheDisplay) {
    std::filesystem::path dir = MakeTempFolder();
    ASSERT_FALSE(dir.empty());
    ChildResult r = RunProgram(GAME_PROGRAM_PATH, {},
                               {"GAME_HEADLESS=1", "GAME_MAX_FRAMES=3", "GAME_SAVE_FRAMES=3", "GAME_CLOCK_MS=1000",
                                "GAME_FRAME_DIR=" + dir.string()});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Init OK"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saved frame 3: "), std::string::npos);
    EXPECT_EQ(r.out.find("shutdown"), r.out.rfind("shutdown"));
    // Frame 3 is the game's first picture (its exact pixels are checked by the
    // game's own end-to-end test): it reached the display, so it is not black.
    RgbPicture picture;
    ASSERT_TRUE(ReadPng((dir / "frame_0003.png").string(), picture));
    // Counts bytes, not pixels: more than half of all channel values must be nonzero.
    std::size_t lit = 0;
    for (std::uint8_t v : picture.rgb) lit += v != 0;
    EXPECT_GT(lit, picture.rgb.size() / 2);
    std::filesystem::remove_all(dir);
}

// An X server of its own on a free display, for the window tests.
TEST(Window, ShowsTheFramesAndPassesItsEvents) {
    std::string xvfb = XvfbServer::Find();
    // Find gives an empty path when Xvfb is missing, and the test is skipped rather than failed.
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start(xvfb));
    const std::string display = server.Display();
    // The lambda runs in a child, so these environment changes never reach the test process;
    // _exit(127) is reached only if execl fails, and it skips the child's copy of the parent's
    // exit handlers.
    ChildResult r = RunInChild([&] {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("SDL_VIDEODRIVER");
        ::unsetenv("GAME_HEADLESS");
        ::unsetenv("GAME_MAX_FRAMES");
        ::setenv("LSAN_OPTIONS", "suppressions=" X11_LEAK_SUPPRESSIONS, 1);
        ::execl(FRAMES_PROGRAM_PATH, FRAMES_PROGRAM_PATH, "window", static_cast<char*>(nullptr));
        ::_exit(127);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> lines = Lines(r.out);
    // Exact whole-line matches, so "key down 97" does not also match "key down 970".
    auto has = [&](const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    };
    EXPECT_TRUE(has("window 1")) << r.out;
    EXPECT_TRUE(has("window shows frame 1: yes")) << r.out;
    EXPECT_TRUE(has("key down 97")) << r.out;
    EXPECT_TRUE(has("mouse move 50 30")) << r.out;
    // Column 319 is the last column of the 320-wide screen.
    EXPECT_TRUE(has("mouse down 1 at 319 5")) << r.out;
    // The close button ends the program through program end, code 0.
    EXPECT_FALSE(has("still running after close"));
    auto report = FindEndReport(r.out);
    ASSERT_TRUE(report.has_value()) << r.out;
    EXPECT_EQ(report->errorCode, 0);
}

}  // namespace
