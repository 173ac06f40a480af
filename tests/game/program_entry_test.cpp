// The game's generated entry: the command line it gathers, the options and
// project name it starts the engine with, and the error state its main program
// starts from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

std::string LineStarting(const std::string& out, const std::string& prefix) {
    for (const std::string& l : testsupport::Lines(out))
        if (l.rfind(prefix, 0) == 0) return l;
    return "missing " + prefix + " in: " + out;
}

TEST(GameEntry, CommandLineIsEveryArgumentWithABlankAfterEach) {
    struct Case {
        std::vector<std::string> args;
        std::string tail;
    };
    const Case cases[] = {{{}, " "}, {{"-x", "5"}, " -x 5 "}};
    for (const Case& c : cases) {
        testsupport::ChildResult r =
            testsupport::RunProgram(ENTRY_PROBE_PATH, c.args, {"GAME_HEADLESS=1", "GAME_CLOCK_MS=1000"});
        ASSERT_TRUE(r.exited) << r.out;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(LineStarting(r.out, "command line "), "command line [" ENTRY_PROBE_PATH + c.tail + "]");
    }
}

TEST(GameEntry, StartsTheEngineWithTheGamesOptionsAndAClearedErrorState) {
    testsupport::ChildResult r =
        testsupport::RunProgram(ENTRY_PROBE_PATH, {}, {"GAME_HEADLESS=1", "GAME_CLOCK_MS=1000"});
    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(LineStarting(r.out, "project "), "project [plok-100r]");
    EXPECT_EQ(LineStarting(r.out, "options "), "options 320 240 1 60 0 0 0");
    // Error code, error line and current line are cleared; the module is not.
    EXPECT_EQ(LineStarting(r.out, "error state "), "error state 0 0 7 0");
    EXPECT_EQ(r.out.find("-End On Line"), std::string::npos) << "no end report without debug";
}

}  // namespace
