/*
 * Checks how the program ends: the order in which EngineShutdown releases the engine singletons
 * and what a repeated call does, and the report and exit code of a run-time error. Most cases run
 * in a child process, through RunInChild or RunDebugProgram, so the test can read its output and
 * exit code; std::_Exit stops the exit handlers from adding lines. It also covers finding and
 * changing to the folder of the running program, and the shell, exec, sleep, exit-combination and
 * debug-print commands.
 */
#include "runtime/program_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gp2x/gp2x_input.h"
#include "platform/gp2x/sound_output.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "tests/support/end_report.h"

namespace {

using testsupport::ChildResult;
using testsupport::FindEndReport;
using testsupport::Lines;
using testsupport::RunDebugProgram;
using testsupport::RunInChild;

// Sets a 320 by 240 screen at 60 frames per second in the project options, then runs GlobalInit,
// for the tests that need a started engine.
void StartEngine() {
    gProjectOptions.screenWidth = 320;
    gProjectOptions.screenHeight = 240;
    gProjectOptions.framesPerSecond = 60;
    GlobalInit(nullptr, nullptr, "", 0, "test");
}

void PrintRelease(const char* what) { std::printf("released %s\n", what); }

TEST(EngineShutdown, ReleasesEverySingletonOnceInOrder) {
    ChildResult r = RunInChild([] {
        StartEngine();
        // The observer prints one line for each release, so the order of releases can be read from
        // standard output.
        SetShutdownObserver(PrintRelease);
        std::printf("-- first\n");
        EngineShutdown();
        std::printf("-- second\n");
        // A second call prints "shutdown" and releases only the music again; every other pointer
        // is already null.
        EngineShutdown();
        std::printf("-- pointers %d\n", gGraphics || gInput || gSoundOutput || gSoundSlots || gNetSession ||
                                            MusicArchive || DataArchive);
        // g3D is still set after shutdown.
        std::printf("-- 3d %d\n", g3D != nullptr);
        std::fflush(stdout);
        std::_Exit(0);
    });
    ASSERT_TRUE(r.exited);
    std::vector<std::string> lines = Lines(r.out);
    std::vector<std::string> after;
    bool on = false;
    // Lines printed during start-up come before "-- first" and are left out of the comparison.
    for (const std::string& l : lines) {
        if (l == "-- first") on = true;
        if (on) after.push_back(l);
    }
    const std::vector<std::string> expected = {
        "-- first",
        "shutdown",
        "released music",
        "released graphics",
        "released input",
        "released sound slots",
        "released sound output",
        "released network",
        "released music archive",
        "released data archive",
        "-- second",
        "shutdown",
        "released music",
        "-- pointers 0",
        "-- 3d 1",
    };
    EXPECT_EQ(after, expected);
}

TEST(ProgramEnd, NoReportOutsideDebugMode) {
    ChildResult r = RunInChild([] {
        gProjectOptions.debug = 0;
        // Outside debug mode an error prints no report, but the output still runs from "shutdown"
        // to "exit" and the exit code is 1.
        RaiseRuntimeError(9);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1) << "a run-time error is no success";
    EXPECT_FALSE(FindEndReport(r.out).has_value());
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "shutdown");
    EXPECT_EQ(lines.back(), "exit");
}

TEST(ProgramEnd, ReportInDebugMode) {
    struct Case {
        double line, module;
        int code;
        int printedLine;
    };
    for (Case c : {Case{0, 0, 9, -1}, Case{120, 3, 7, 119}}) {
        ChildResult r = RunDebugProgram([c] {
            SetCurrentLine(c.module, c.line);
            RaiseRuntimeError(c.code);
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 1);
        auto report = FindEndReport(r.out);
        ASSERT_TRUE(report.has_value()) << r.out;
        EXPECT_EQ(report->errorCode, c.code);
        EXPECT_EQ(report->errorLineMinusOne, c.printedLine);
        EXPECT_EQ(report->currentLine, static_cast<int>(c.line));
        EXPECT_EQ(report->currentModule, static_cast<int>(c.module));
    }
}

TEST(ProgramEnd, RunsOnceWhenTheExitHandlerFollows) {
    // Start-up registers program end as an exit handler; the end's own exit
    // must not run it a second time.
    ChildResult r = RunDebugProgram([] {
        StartEngine();
        // Ending through RaiseErrorAndEnd exits with code 0.
        RaiseErrorAndEnd();
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    std::size_t first = r.out.find("-End On Line");
    ASSERT_NE(first, std::string::npos);
    // find and rfind agree only when the text occurs exactly once.
    EXPECT_EQ(first, r.out.rfind("-End On Line"));
    EXPECT_EQ(r.out.find("\nexit\n"), r.out.rfind("\nexit\n"));
}

TEST(ProgramEnd, AnOrdinaryExitRunsProgramEndThroughTheHandler) {
    ChildResult r = RunDebugProgram([] {
        StartEngine();
        // returning from the body exits the child through exit(0)
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    auto report = FindEndReport(r.out);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->errorCode, 0);
    // Program end's last line, then the display's clean-up at process exit.
    EXPECT_TRUE(r.out.ends_with("\nexit\nCleaning up...")) << r.out;
}

TEST(ProgramFolder, FolderOfAPath) {
    struct Case {
        const char* path;
        const char* folder;
    };
    // A trailing slash is dropped and a path with no separator is kept whole, and "/prog" stays
    // "/prog" instead of becoming empty. A backslash counts as a separator too.
    const Case cases[] = {{"./", "."},
                          {"/mnt/sd/game/prog", "/mnt/sd/game"},
                          {"/prog", "/prog"},
                          {"prog", "prog"},
                          {"dir\\prog.gpe", "dir"},
                          {"/a/b/", "/a/b"}};
    for (const Case& c : cases) EXPECT_STREQ(FolderOfProgramPath(c.path).CStr(), c.folder) << c.path;
}

TEST(ProgramFolder, ChangesToTheFolderOfTheRunningProgram) {
    ChildResult r = RunInChild([] {
        ::chdir("/");
        BasicString folder = ChangeToProgramFolder();
        char cwd[4096];
        std::printf("folder=%s cwd=%s\n", folder.CStr(), ::getcwd(cwd, sizeof cwd));
        std::fflush(stdout);
        std::_Exit(0);
    });
    std::vector<std::string> lines = Lines(r.out);
    // ChangeToProgramFolder prints four lines of its own before the test's line: get pid, read
    // link, the executable path and the chdir result.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0], "get pid");
    EXPECT_EQ(lines[1], "read link");
    EXPECT_EQ(lines[2].rfind("exepath via /proc/ = ", 0), 0u);
    std::string exe = lines[2].substr(std::string("exepath via /proc/ = ").size());
    // The expected folder is the executable path up to its last slash.
    std::string folder = exe.substr(0, exe.rfind('/'));
    EXPECT_EQ(lines[3], "chdir(\"" + folder + "\") = 1");
    EXPECT_EQ(lines[4], "folder=" + folder + " cwd=" + folder);
}

TEST(SystemCommands, ShellCommandLeavesTheCallersTextAlone) {
    BasicString command("exit 3");
    BasicNumber status = -5;
    EXPECT_EQ(CmdShellCommand(command, 1, 0, status), 1);
    EXPECT_EQ(status, 768);  // the raw wait status of exit code 3
    EXPECT_STREQ(command.CStr(), "exit 3");

    BasicString background("sleep 0");
    EXPECT_EQ(CmdShellCommand(background, 0, 0, status), 1);
    EXPECT_STREQ(background.CStr(), "sleep 0");
    EXPECT_EQ(CmdShellCommand(background, 0, 0, status), 1);  // a second call works the same
    EXPECT_EQ(status, 0);
}

TEST(SystemCommands, ExecProgramReplacesTheProcess) {
    // On success exec replaces the process, so only the engine's "shutdown" line and echo's empty
    // line appear.
    ChildResult r = RunInChild([] { CmdExecProgram(BasicString("/bin/echo")); });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], "shutdown");
    EXPECT_EQ(lines[1], "");  // echo with no arguments
}

TEST(SystemCommands, ExecProgramThatCannotStartEndsTheProgram) {
    ChildResult r = RunDebugProgram([] { CmdExecProgram(BasicString("./no-such-program")); });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    // A program that cannot start prints the failure and ends through program end, with error code
    // 0 and exit code 0.
    EXPECT_NE(r.out.find("failed to call: ./no-such-program\n"), std::string::npos);
    auto report = FindEndReport(r.out);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->errorCode, 0);
}

TEST(SystemCommands, SmallOnes) {
    auto start = std::chrono::steady_clock::now();
    SleepMs(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

    EXPECT_EQ(GetMainWindowHandle(), 0);
    // 0 is stored as 0 and -2 is stored as 1.
    CmdSetExitCombination(0);
    EXPECT_EQ(gExitCombination, 0);
    CmdSetExitCombination(-2);
    EXPECT_EQ(gExitCombination, 1);

    ChildResult r = RunInChild([] {
        // DebugPrint adds no line end of its own.
        DebugPrint(BasicString("no line end"));
        std::fflush(stdout);
        std::_Exit(0);
    });
    EXPECT_EQ(r.out, "no line end");
}

}  // namespace
