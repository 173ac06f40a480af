// End to end: a translated program starts the engine headless, flips frames on
// a pinned clock and ends, as its command line asks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/gfx2d/picture_writer.h"
#include "tests/support/end_report.h"

namespace {

using testsupport::ChildResult;
using testsupport::FindEndReport;
using testsupport::Lines;
using testsupport::RunProgram;

ChildResult RunMode(const std::string& mode, const std::string& program = TRANSLATED_PROGRAM_PATH) {
    return RunProgram(program, {mode}, {"GAME_CLOCK_MS=5000"});
}

TEST(TranslatedProgram, FlipsFramesAtThePinnedClock) {
    ChildResult r = RunMode("frames");
    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines = Lines(r.out);
    // Start-up's own lines, in order, then five frame times.
    auto at = [&](const std::string& text) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text || lines[i].rfind(text, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    int pid = at("get pid"), link = at("read link"), exe = at("exepath via /proc/ = "),
        chdirLine = at("chdir(\""), init = at("Init OK");
    ASSERT_GE(pid, 0);
    EXPECT_LT(pid, link);
    EXPECT_LT(link, exe);
    EXPECT_LT(exe, chdirLine);
    EXPECT_LT(chdirLine, init);
    EXPECT_NE(lines[chdirLine].find("= 1"), std::string::npos);
    ASSERT_GE(init, 0);
    ASSERT_GT(lines.size(), static_cast<std::size_t>(init + 5));
    // The first flip comes at the very time start-up ended (the pinned clock has
    // not moved), so its frame time is 1; then one period per frame.
    EXPECT_EQ(lines[init + 1], "1");
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(lines[init + i], "16.66666667") << i;

    auto report = FindEndReport(r.out);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->errorCode, 0);
    EXPECT_EQ(r.out.find("shutdown"), r.out.rfind("shutdown")) << "program end ran once";
    EXPECT_EQ(r.out.find("\nexit\n"), r.out.rfind("\nexit\n"));
}

TEST(TranslatedProgram, RunTimeErrorsEndWithTheReport) {
    struct Case {
        const char* mode;
        int code, errorLineMinusOne, currentLine, module;
    };
    const Case cases[] = {
        {"error7", 7, -1, 0, 0},
        {"error9", 9, -1, 0, 0},
        {"error20", 20, -1, 0, 0},
        {"read-without-restore", 20, -1, 0, 0},
        {"line120", 9, 119, 120, 2},
        {"exit-combination", 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        ChildResult r = RunMode(c.mode);
        ASSERT_TRUE(r.exited) << c.mode;
        // The process tells whoever started it: 1 after a run-time error, 0
        // after an ordinary end.
        EXPECT_EQ(r.exitCode, c.code != 0 ? 1 : 0) << c.mode;
        auto report = FindEndReport(r.out);
        ASSERT_TRUE(report.has_value()) << c.mode << "\n" << r.out;
        EXPECT_EQ(report->errorCode, c.code) << c.mode;
        EXPECT_EQ(report->errorLineMinusOne, c.errorLineMinusOne) << c.mode;
        EXPECT_EQ(report->currentLine, c.currentLine) << c.mode;
        EXPECT_EQ(report->currentModule, c.module) << c.mode;
        // The whole end sequence, once: shutdown, report, folder, exit; then
        // the display cleans up as the process exits.
        EXPECT_TRUE(r.out.ends_with("\nexit\nCleaning up...")) << c.mode << "\n" << r.out;
        EXPECT_EQ(r.out.find("shutdown"), r.out.rfind("shutdown")) << c.mode;
    }
}

TEST(TranslatedProgram, ProgramEndStartsTheMenuProgramBesideIt) {
    // A copy of the program in a folder of its own, with a menu program there:
    // program end replaces the process with it, so "exit" is never written.
    char templ[] = "/tmp/menu-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    std::filesystem::path dir(templ);
    std::filesystem::copy_file(TRANSLATED_PROGRAM_PATH, dir / "prog");
    {
        std::ofstream menu(dir / "gp2xmenu.pgu");
        menu << "#!/bin/sh\necho \"menu started as $0 in $(pwd)\"\n";
    }
    ::chmod((dir / "gp2xmenu.pgu").c_str(), 0755);

    ChildResult r = RunMode("error9", (dir / "prog").string());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    // $0 is the argument 0 the program passed; the shell sees the script path.
    EXPECT_NE(lines.back().find("menu started as"), std::string::npos) << r.out;
    EXPECT_NE(lines.back().find(dir.string()), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nexit\n"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(TranslatedProgram, StartUpLoadsTheFontFileBesideTheProgram) {
    // A copy of the program in a folder of its own: first alone (the built-in
    // 8 x 8 font stays), then with a "smalfont.bmp" of 16 x 8 glyphs of 6 x 6.
    char templ[] = "/tmp/font-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    std::filesystem::path dir(templ);
    std::filesystem::copy_file(TRANSLATED_PROGRAM_PATH, dir / "prog");
    auto fontLine = [&] {
        ChildResult r = RunMode("font", (dir / "prog").string());
        for (const std::string& l : Lines(r.out))
            if (l.rfind("font ", 0) == 0) return l;
        return "no font line: " + r.out;
    };
    EXPECT_EQ(fontLine(), "font 8 8");
    ASSERT_TRUE(gfxtest::WriteBmpFile((dir / "smalfont.bmp").string(), 96, 48,
                                      [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; }));
    EXPECT_EQ(fontLine(), "font 6 6");
    std::filesystem::remove_all(dir);
}

}  // namespace
