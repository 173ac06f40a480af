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
#include <map>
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

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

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

std::string LogOf(const DemoRun& run) {
    std::ifstream in(run.folder / "device/Temp/ErrorLog.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using GameWinceEndToEnd = demoruns::TwoDemoRuns<Play>;

TEST_F(GameWinceEndToEnd, TheCloseControlEndsTheProgramAfterEveryStepOfProgramEnd) {
    const testsupport::ChildResult& r = first_->result;
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> log = CrLfLines(LogOf(*first_));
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

TEST(GameWinceRuns, ABadSharedSettingEndsTheProgramAtStartWithStatusTwo) {
    // The settings every host reads through host/common: refused whole, with
    // the variable named.
    const fs::path folder = fs::temp_directory_path() / ("wince-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder / "device");
    const std::pair<std::string, std::string> cases[] = {
        {"GAME_MAX_FRAMES=5x", "expected a frame number from 0 to 2147483647"},
        {"GAME_SAVE_FRAMES=1,x,3", "expected frame numbers from 0 to 2147483647 separated by commas"},
        {"GAME_CLOCK_MS=1e18", "expected milliseconds from 0 to 9007199254740992 (2^53)"},
        {"GAME_NET_ADDRESS=localhost", "expected a numeric IPv4 or IPv6 address"},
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
        EXPECT_NE(r.err.find("bad setting " + setting.substr(0, eq) + "=\"" + setting.substr(eq + 1) + "\": " +
                             expected),
                  std::string::npos)
            << setting << ": " << r.err;
    }
    fs::remove_all(folder);
}

TEST(GameWinceRuns, WithoutADisplayTheProgramEndsWithStatusOne) {
    const fs::path folder = fs::temp_directory_path() / ("wince-none-" + std::to_string(::getpid()));
    fs::create_directories(folder / "device");
    const testsupport::ChildResult r = testsupport::RunProgram(
        GAME_WINCE_PATH, {}, {"GAME_HEADLESS=1", "GAME_PANEL=none", "GAME_DEVICE_ROOT=" + (folder / "device").string()});
    std::ifstream in(folder / "device/Temp/ErrorLog.txt", std::ios::binary);
    std::ostringstream log;
    log << in.rdbuf();
    fs::remove_all(folder);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(log.str().find("Cannot open Display!?\r\n"), std::string::npos);
}

TEST(GameWinceRuns, InAWindowUntilTheFrameLimitClosesIt) {
    const std::string xvfb = testsupport::XvfbServer::Find();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Start(xvfb));
    const fs::path folder = fs::temp_directory_path() / ("wince-window-" + std::to_string(::getpid()));
    fs::create_directories(folder / "device");
    const std::string display = server.Display(), root = (folder / "device").string();
    const testsupport::ChildResult r = testsupport::RunInChild([&] {
        ::dup2(STDOUT_FILENO, STDERR_FILENO);  // "no window" would show here
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("SDL_VIDEODRIVER");
        ::unsetenv("GAME_HEADLESS");
        ::setenv("GAME_MAX_FRAMES", "20", 1);
        ::setenv("GAME_CLOCK_MS", "100000", 1);
        ::setenv("GAME_DEVICE_ROOT", root.c_str(), 1);
        ::setenv("LSAN_OPTIONS", "suppressions=" X11_LEAK_SUPPRESSIONS, 1);
        ::execl(GAME_WINCE_PATH, GAME_WINCE_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    });
    std::ifstream in(folder / "device/Temp/ErrorLog.txt", std::ios::binary);
    std::ostringstream log;
    log << in.rdbuf();
    fs::remove_all(folder);
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("no window"), std::string::npos) << r.out;
    EXPECT_NE(log.str().find("update Desktop\r\n"), std::string::npos) << log.str();
}

}  // namespace
