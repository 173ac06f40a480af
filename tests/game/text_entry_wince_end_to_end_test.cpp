// A program on the pocket-device engine end to end: text typed on the
// on-screen keyboard by a script, written to a channel file, the folder
// listed, the file read back, the file requester answered from a script.  The
// keyboard's frames equal golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/demo_runs.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

const std::map<long, std::string> kGoldenFrames = {
    {5, "keyboard_shifted.png"},  // shift on: capitals and symbols, the stylus lifted
    {13, "keyboard_typed.png"},   // "Hi 5" typed, the cursor shown
};

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

demoruns::DemoRun Play(const std::string& name) {
    demoruns::DemoRun run;
    run.folder = demoruns::RunFolder("wince-text-entry", name);
    fs::create_directories(run.folder / "device");
    run.result = testsupport::RunProgram(
        TEXT_ENTRY_PROGRAM, {},
        {"GAME_HEADLESS=1", "GAME_CLOCK_MS=100000", "GAME_INPUT_SCRIPT=" FIXTURES "/text-entry-input.txt",
         "GAME_DIALOG_ANSWERS=" FIXTURES "/text-entry-answers.txt", demoruns::SaveFramesSetting(kGoldenFrames),
         "GAME_FRAME_DIR=" + run.folder.string(), "GAME_DEVICE_ROOT=" + (run.folder / "device").string(),
         "GAME_MAX_FRAMES=100"});
    return run;
}

using TextEntryEndToEnd = demoruns::TwoDemoRuns<Play>;

TEST_F(TextEntryEndToEnd, TypedTextIsWrittenListedReadBackAndChosen) {
    const testsupport::ChildResult& r = first_->result;
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const fs::path device = first_->folder / "device";
    EXPECT_EQ(FileText(device / "Program Files/Plok/typed.txt"), "Hi 5\r\n");
    const std::vector<std::string> log = demoruns::CrLfLines(demoruns::DeviceLog(first_->folder));
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has("typed: Hi 5"));
    EXPECT_TRUE(has("listed: 1"));
    EXPECT_TRUE(has("name: typed.txt"));
    EXPECT_TRUE(has("read back: Hi 5"));
    EXPECT_TRUE(has("opened: /Program Files/Plok/typed.txt"));
    EXPECT_TRUE(has("saved: NO_FILE"));
    // Each dialog request is told on standard output.
    EXPECT_NE(r.out.find("open dialog in \"\\Program Files\\Plok\" (filter \"Text|*.txt|All|*.*|\"): "
                         "\\Program Files\\Plok\\typed.txt"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("save dialog in \"\\Program Files\\Plok\" (filter \"Text|*.txt|\"): cancelled"),
              std::string::npos)
        << r.out;
}

TEST_F(TextEntryEndToEnd, KeyboardFramesEqualGoldenPicturesAndRepeat) {
    demoruns::ExpectGoldenFrames(*first_, kGoldenFrames, GOLDEN_FOLDER);
    demoruns::ExpectSameFrames(*first_, *second_, kGoldenFrames);
}

}  // namespace
