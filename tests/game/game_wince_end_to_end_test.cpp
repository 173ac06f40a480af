// The pocket-device program end to end: game_wince runs headless on a device
// of its own with the pocket device's demo script and a pinned clock, saves
// frames, and ends when the script taps the close control.  "Loading...", the
// first game frame, a frame before and after each removal of rows and the
// game-over screen equal golden pictures; the log holds every step of start
// and end; a second run gives the same frames.  Under Xvfb the program also
// runs in a window until its frame limit closes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/demo_runs.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

namespace {

namespace fs = std::filesystem;

const std::map<long, std::string> kGoldenFrames = {
    {0, "loading.png"},              // "Loading..." and the close control
    {3, "first_frame.png"},          // empty well, "SCORE: 0", the next shape, "GAMEOVER"
    {186, "before_first_rows.png"},  // the last frame with score 0
    {187, "after_first_rows.png"},   // one row gone: 10
    {214, "before_more_rows.png"},
    {215, "after_more_rows.png"},    // two rows more: 60
    {268, "game_over.png"},          // over again; the stylus touches the close control
};

using demoruns::DemoRun;
using demoruns::Saved;

DemoRun Play(const std::string& name) {
    DemoRun run;
    run.folder = demoruns::RunFolder("wince-e2e", name);
    fs::create_directories(run.folder / "device");
    run.result = testsupport::RunProgram(
        GAME_WINCE_PATH, {},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=100000", "GAME_INPUT_SCRIPT=" DEMO_SCRIPT_PATH,
         demoruns::SaveFramesSetting(kGoldenFrames), "GAME_FRAME_DIR=" + run.folder.string(),
         "GAME_DEVICE_ROOT=" + (run.folder / "device").string(), "GAME_MAX_FRAMES=400"});
    return run;
}

std::string LogOf(const DemoRun& run) { return demoruns::DeviceLog(run.folder); }

using GameWinceEndToEnd = demoruns::TwoDemoRuns<Play>;

TEST_F(GameWinceEndToEnd, TheCloseControlEndsTheProgramAfterEveryStepOfProgramEnd) {
    const testsupport::ChildResult& r = first_->result;
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> log = demoruns::CrLfLines(LogOf(*first_));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "GlobalInit");
    const std::vector<std::string> end = {"__EndProgram", "Errorline", "0/100", "Last line", "0/100", "Code", "0/100",
                                          "wm close",     "post quit", "update Desktop"};
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(end.size()), log.end()), end) << LogOf(*first_);
    // The tap at frame 268 ended it at the next flip, long before the limit.
    EXPECT_FALSE(fs::exists(Saved(*first_, 400)));
    for (const auto& [frame, file] : kGoldenFrames)
        EXPECT_NE(r.out.find("saved frame " + std::to_string(frame) + ": "), std::string::npos) << frame;
    // Nothing is left in the device's temporary folder but the log.
    std::vector<std::string> temp;
    for (const auto& e : fs::directory_iterator(first_->folder / "device/Temp")) temp.push_back(e.path().filename());
    EXPECT_EQ(temp, std::vector<std::string>{"ErrorLog.txt"});
}

TEST_F(GameWinceEndToEnd, FramesEqualTheGoldenPictures) {
    demoruns::ExpectGoldenFrames(*first_, kGoldenFrames, GOLDEN_FOLDER);
}

TEST_F(GameWinceEndToEnd, TwoRunsGiveTheSameFrames) {
    EXPECT_EQ(second_->result.exitCode, 0);
    demoruns::ExpectSameFrames(*first_, *second_, kGoldenFrames);
}

TEST(GameWinceRuns, AScriptThatEndsWhileTheProgramWaitsEndsTheRun) {
    // A script with nothing but a deactivation: the paused program waits for
    // the activation that never comes.
    const fs::path folder = fs::temp_directory_path() / ("wince-wait-" + std::to_string(::getpid()));
    fs::create_directories(folder / "device");
    std::ofstream(folder / "script.txt") << "2 deactivate\n";
    const testsupport::ChildResult r = testsupport::RunProgram(
        GAME_WINCE_PATH, {},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=100000", "GAME_INPUT_SCRIPT=" + (folder / "script.txt").string(),
         "GAME_DEVICE_ROOT=" + (folder / "device").string()});
    fs::remove_all(folder);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 2);
}

TEST(GameWinceRuns, ABadSettingEndsTheProgramAtStartWithStatusTwo) {
    // The settings every host reads through host/common and the simulated
    // device's own: refused whole, in one format, with the variable named.
    const fs::path folder = fs::temp_directory_path() / ("wince-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder / "device");
    const std::string battery = "expected a percentage from 0 to 100, or 255 for unknown";
    const std::pair<std::string, std::string> cases[] = {
        {"GAME_MAX_FRAMES=5x", "expected a frame number from 0 to 2147483647"},
        {"GAME_SAVE_FRAMES=1,x,3", "expected frame numbers from 0 to 2147483647 separated by commas"},
        {"GAME_CLOCK_MS=1e18", "expected milliseconds from 0 to 9007199254740992 (2^53)"},
        {"GAME_NET_ADDRESS=localhost", "expected a numeric IPv4 or IPv6 address"},
        {"GAME_BATTERY= 50", battery},
        {"GAME_BATTERY=50 ", battery},
        {"GAME_BATTERY=+50", battery},
        {"GAME_BATTERY=101", battery},
        {"GAME_BATTERY=-1", battery},
        {"GAME_BATTERY=99999999999999999999", battery},
        {"GAME_ABSENT=gx.dll,shel", "expected libraries, entries or probes of the device separated by blanks or "
                                    "commas; \"shel\" is none"},
        {"GAME_ABSENT=aygshell.dll:", "expected libraries, entries or probes of the device separated by blanks or "
                                      "commas; \"aygshell.dll:\" is none"},
        {"GAME_DEVICE_ID=abc", "expected an even number of hexadecimal digits, at most 1024"},
        {"GAME_DEVICE_ID=0g", "expected an even number of hexadecimal digits, at most 1024"},
        {"GAME_PANEL=vga", "expected raw, gapi, 480x640, landscape or none"},
        {"GAME_HELD=upside-down", "expected landscape or portrait"},
        {"GAME_PROGRAM_PATH=game.exe", "expected a path from the root of the device"},
        {"GAME_DIALOG_ANSWERS=/no/such/answers", "expected a readable file"},
    };
    for (const auto& [setting, expected] : cases) {
        // A frame limit ends a run that wrongly goes on; a case of the same
        // name replaces it.
        const std::size_t eq = setting.find('=');
        std::vector<std::string> environment = {"GAME_HEADLESS=1", "GAME_MAX_FRAMES=4",
                                                "GAME_DEVICE_ROOT=" + (folder / "device").string()};
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(setting.substr(0, eq + 1), 0) == 0; });
        environment.push_back(setting);
        const testsupport::ChildResult r = testsupport::RunProgram(GAME_WINCE_PATH, {}, environment);
        ASSERT_TRUE(r.exited) << setting;
        EXPECT_EQ(r.exitCode, 2) << setting;
        EXPECT_NE(r.err.find("game_wince: bad setting " + setting.substr(0, eq) + "=\"" + setting.substr(eq + 1) +
                             "\": " + expected),
                  std::string::npos)
            << setting << ": " << r.err;
    }
    // The edges of what the device settings take run as usual.
    const std::vector<std::string> accepted[] = {
        {"GAME_BATTERY=255", "GAME_ABSENT=GX.dll, aygshell.dll:Vibrate", "GAME_DEVICE_ID=00fF", "GAME_HELD=Portrait"},
        {"GAME_BATTERY=0", "GAME_PANEL=GAPI", "GAME_PROGRAM_PATH=\\Games\\plok.exe"},
        {"GAME_BATTERY=100", "GAME_ABSENT= ", "GAME_PANEL="},
    };
    for (const std::vector<std::string>& settings : accepted) {
        std::vector<std::string> environment = {"GAME_HEADLESS=1", "GAME_MAX_FRAMES=4",
                                                "GAME_DEVICE_ROOT=" + (folder / "device").string()};
        environment.insert(environment.end(), settings.begin(), settings.end());
        const testsupport::ChildResult r = testsupport::RunProgram(GAME_WINCE_PATH, {}, environment);
        ASSERT_TRUE(r.exited) << settings[0];
        EXPECT_EQ(r.exitCode, 0) << settings[0] << ": " << r.err;
        EXPECT_EQ(r.err.find("bad setting"), std::string::npos) << r.err;
    }
    fs::remove_all(folder);
}

TEST(GameWinceRuns, WithoutADisplayTheProgramEndsWithStatusOne) {
    const fs::path folder = fs::temp_directory_path() / ("wince-none-" + std::to_string(::getpid()));
    fs::create_directories(folder / "device");
    const testsupport::ChildResult r = testsupport::RunProgram(
        GAME_WINCE_PATH, {}, {"GAME_HEADLESS=1", "GAME_PANEL=none", "GAME_DEVICE_ROOT=" + (folder / "device").string()});
    const std::string log = demoruns::DeviceLog(folder);
    fs::remove_all(folder);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(log.find("Cannot open Display!?\r\n"), std::string::npos);
}

// Runs game_wince in a child on a device of its own with a pinned clock and
// the settings given (no value: the variable is removed); its standard error
// goes with its output.  The result and the log.
using Settings = std::vector<std::pair<const char*, std::optional<std::string>>>;
std::pair<testsupport::ChildResult, std::string> RunOnDevice(const std::string& name, const Settings& settings) {
    const fs::path folder = fs::temp_directory_path() / ("wince-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(folder / "device");
    const std::string root = (folder / "device").string();
    const testsupport::ChildResult r = testsupport::RunInChild([&] {
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        ::setenv("GAME_CLOCK_MS", "100000", 1);
        ::setenv("GAME_DEVICE_ROOT", root.c_str(), 1);
        for (const auto& [variable, value] : settings) {
            if (value)
                ::setenv(variable, value->c_str(), 1);
            else
                ::unsetenv(variable);
        }
        ::execl(GAME_WINCE_PATH, GAME_WINCE_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    });
    const std::string log = demoruns::DeviceLog(folder);
    fs::remove_all(folder);
    return {r, log};
}

// 30 frames headless with the audio settings given.
std::pair<testsupport::ChildResult, std::string> RunWithAudio(const std::string& name, Settings audio) {
    audio.insert(audio.begin(), {{"GAME_HEADLESS", "1"}, {"GAME_MAX_FRAMES", "30"}});
    return RunOnDevice(name, audio);
}

TEST(GameWinceRuns, TheSoundOutputPlaysThroughoutTheRunAndTheProgramEndsCleanly) {
    const fs::path played = fs::temp_directory_path() / ("wince-played-" + std::to_string(::getpid()) + ".raw");
    // The device plays a buffer every millisecond; the run goes by the real
    // clock (30 frames, about half a second), since on the pinned clock a fast
    // build ended before the device had written its first buffer.
    const auto [r, log] = RunWithAudio("disk", {{"SDL_AUDIODRIVER", "disk"},
                                                {"SDL_DISKAUDIOFILE", played.string()},
                                                {"SDL_DISKAUDIODELAY", "1"},
                                                {"GAME_CLOCK_MS", std::nullopt}});
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(log.find("update Desktop\r\n"), std::string::npos) << log;
    // The mixer was open: the device played its buffers, silent ones, since
    // the game plays no sound.
    std::ifstream in(played, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(played);
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_EQ(bytes.find_first_not_of(static_cast<char>(128)), std::string::npos);
}

TEST(GameWinceRuns, WithoutAnAudioDeviceTheProgramRunsSilentAndEndsWithStatusZero) {
    const auto [r, log] = RunWithAudio("silent", {{"SDL_AUDIODRIVER", "no-such-driver"}});
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(log.find("update Desktop\r\n"), std::string::npos) << log;
}

TEST(GameWinceRuns, InAWindowUntilTheFrameLimitClosesIt) {
    const std::string xvfb = testsupport::XvfbServer::Find();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(xvfb));
    const auto [r, log] = RunOnDevice("window", {{"DISPLAY", server.Display()},
                                                 {"SDL_VIDEODRIVER", std::nullopt},
                                                 {"GAME_HEADLESS", std::nullopt},
                                                 {"GAME_MAX_FRAMES", "20"},
                                                 {"LSAN_OPTIONS", "suppressions=" X11_LEAK_SUPPRESSIONS}});
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("no window"), std::string::npos) << r.out;  // its standard error
    EXPECT_NE(log.find("update Desktop\r\n"), std::string::npos) << log;
}

}  // namespace
