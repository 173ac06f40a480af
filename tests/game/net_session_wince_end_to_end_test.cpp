// A program on the pocket-device engine that uses the network, run headless
// with no input script and a pinned clock: its session commands wait for the
// session thread many times without a frame, which is no wait for input, so
// the run goes on to the answers and ends as the program ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/demo_runs.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_net_peer.h"

namespace {

namespace fs = std::filesystem;

TEST(NetSessionWinceRun, AHostedSessionAnswersHeadlessAndTheRunEndsWithStatusZero) {
    const fs::path folder = demoruns::RunFolder("wince-net", "host");
    fs::create_directories(folder / "device");
    const int port = testsupport::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    const testsupport::ChildResult r = testsupport::RunProgram(
        NET_SESSION_PROGRAM, {std::to_string(port)},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=100000", "GAME_DEVICE_ROOT=" + (folder / "device").string(),
         "GAME_MAX_FRAMES=20"});
    const std::string logText = demoruns::DeviceLog(folder);
    const std::vector<std::string> log = demoruns::CrLfLines(logText);
    fs::remove_all(folder);
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("waits for input"), std::string::npos) << r.err;
    // The answers came from the session thread, which had the real time its
    // work takes although the program's clock is pinned.
    const std::vector<std::string> answers = {"hosted: 1",    "player: 101",      "name: Ann",
                                              "unknown: NO_DATA", "waited: 1000"};
    const auto at = std::search(log.begin(), log.end(), answers.begin(), answers.end());
    EXPECT_NE(at, log.end()) << logText;
    EXPECT_EQ(log.empty() ? "" : log.back(), "update Desktop");
}

}  // namespace
