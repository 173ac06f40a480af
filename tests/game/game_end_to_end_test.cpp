// The game program end to end: game_gp2x runs headless with the demo's input
// script and a pinned clock, saves frames, and ends through the exit
// combination.  Its first frame, a frame before and after each removal of rows
// and the game-over screen equal golden pictures; a second run gives the same
// frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/game/demo_runs.h"

namespace {

namespace fs = std::filesystem;

// The frames of the demo worth a golden picture (see the comments in the
// script for what happens when).
const std::map<long, std::string> kGoldenFrames = {
    {3, "first_frame.png"},          // empty well, "SCORE: 0", the next shape, "GAMEOVER"
    {186, "before_first_rows.png"},  // the last frame with score 0
    {187, "after_first_rows.png"},   // one row gone: 10
    {214, "before_more_rows.png"},
    {215, "after_more_rows.png"},    // two rows more: 60
    {268, "game_over.png"},          // the game is over again
};

using demoruns::DemoRun;
using demoruns::Saved;

DemoRun RunDemo(const std::string& name) {
    DemoRun run;
    run.folder = demoruns::RunFolder("game-e2e", name);
    run.result = testsupport::RunProgram(
        GAME_PROGRAM_PATH, {},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=100000", "GAME_INPUT_SCRIPT=" DEMO_SCRIPT_PATH,
         demoruns::SaveFramesSetting(kGoldenFrames), "GAME_FRAME_DIR=" + run.folder.string(), "GAME_MAX_FRAMES=400"});
    return run;
}

using GameEndToEnd = demoruns::TwoDemoRuns<RunDemo>;

TEST_F(GameEndToEnd, TheExitCombinationEndsTheProgramNormally) {
    const testsupport::ChildResult& r = first_->result;
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines = testsupport::Lines(r.out);
    auto at = [&](const std::string& text, std::size_t from = 0) {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(text, 0) == 0) return static_cast<long>(i);
        return -1L;
    };
    long init = at("Init OK");
    ASSERT_GE(init, 0) << r.out;
    // Program end: shutdown, the program's folder again, the menu tries, exit.
    long shutdown = at("shutdown", static_cast<std::size_t>(init));
    ASSERT_GT(shutdown, init) << r.out;
    long folder = at("chdir(\"", static_cast<std::size_t>(shutdown));
    long menuFolder = at("chdir(\"/usr/gp2x\")", static_cast<std::size_t>(shutdown));
    EXPECT_GT(folder, shutdown);
    EXPECT_GT(menuFolder, folder);
    EXPECT_GT(at("exit", static_cast<std::size_t>(menuFolder)), menuFolder);
    EXPECT_EQ(r.out.find("-End On Line"), std::string::npos) << "no end report without debug";
    // It ended at the exit combination, long before the frame limit.
    EXPECT_FALSE(fs::exists(first_->folder / "frame_0400.png"));
    for (const auto& [frame, file] : kGoldenFrames)
        EXPECT_NE(r.out.find("saved frame " + std::to_string(frame) + ": "), std::string::npos) << frame;
}

TEST_F(GameEndToEnd, FramesEqualTheGoldenPictures) {
    demoruns::ExpectGoldenFrames(*first_, kGoldenFrames, GOLDEN_FOLDER);
}

TEST_F(GameEndToEnd, TwoRunsGiveTheSameFrames) {
    EXPECT_EQ(second_->result.exitCode, 0);
    demoruns::ExpectSameFrames(*first_, *second_, kGoldenFrames);
}

}  // namespace
