// Start-up and program end of the pocket-device program, run in child
// processes: the log they write, the report, the exit status, and the ways
// start-up refuses to go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "files/media_archive.h"
#include "files/private_temp_folder.h"
#include "platform/platform_roles.h"
#include "platform/wince/wince_program.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "tests/platform/wince/wince_test_support.h"
#include "tests/support/child_process.h"

namespace {

class Startup : public wincetest::PocketDevice {
protected:
    // Runs start-up, then body, then program end, in a child; its result.
    testsupport::ChildResult Run(const std::function<void()>& body = [] {}) {
        // The whole run happens in a child, so start-up's globals, its exit status and any early
        // exit stay out of the test process.
        return testsupport::RunInChild([&] {
            gProjectOptions = ProjectOptions{320, 240, 1, 60, 0, 0, 0};
            GlobalInit(reinterpret_cast<void*>(std::uintptr_t{0x10000}), nullptr, "", 1, "plok-100r");
            // Reset after GlobalInit, so whatever start-up left in the error state does not reach
            // the report; body then sets only what a case needs.
            gErrorState = ErrorState{};
            body();
            // Program end writes the report lines and sets the exit status, so a body that calls
            // _Exit skips both.
            __EndProgram();
        });
    }
    static std::size_t Index(const std::vector<std::string>& log, const std::string& line) {
        // Yields log.size() when the line is absent; callers that read the entry after it rely on
        // the line being there.
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), line) - log.begin());
    }
};

TEST_F(Startup, AnOrdinaryRunLogsEveryStepOfStartAndEnd) {
    device_.LogText();  // nothing yet
    const testsupport::ChildResult r = Run();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    const auto log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "GlobalInit");
    // The report's tail: each label is followed by its value in hundredths, then the window is
    // closed and the quit posted.
    const std::vector<std::string> end = {"__EndProgram", "Errorline", "0/100", "Last line", "0/100", "Code", "0/100",
                                          "wm close",     "post quit", "update Desktop"};
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(end.size()), log.end()), end);
    // The frame-buffer choice is logged during start-up, before program end begins.
    EXPECT_LT(Index(log, "Using GETRAWFRAMEBUFFER"), Index(log, "__EndProgram"));
}

TEST_F(Startup, TheReportIsInHundredthsAndTheStatusTellsAnError) {
    struct Case {
        float code, errorLine, currentLine;
        int status;
        const char* codeLine;
        const char* errorLineText;
    };
    // Traces: code -7 gives "-700/100"; 2.9 gives "200/100", so the value is cut to a whole number
    // before scaling; 3.0e9 reads as 2147483647, and 2147483647 × 100 = 214748364700. Any nonzero
    // code gives status 1.
    const Case cases[] = {
        {-7.0f, 12.0f, 3.0f, 1, "-700/100", "1200/100"},
        {2.9f, 0.0f, 0.0f, 1, "200/100", "0/100"},
        // Above 21474836 the hundredths no longer fit 32 bits.
        {7.0f, 3.0e9f, 1.0e8f, 1, "700/100", "214748364700/100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeLine);
        const testsupport::ChildResult r = Run([&] {
            gErrorState.errorCode = c.code;
            gErrorState.errorLine = c.errorLine;
            gErrorState.currentLine = c.currentLine;
        });
        EXPECT_EQ(r.exitCode, c.status);
        const auto log = Log();
        EXPECT_EQ(log[Index(log, "Code") + 1], c.codeLine);
        EXPECT_EQ(log[Index(log, "Errorline") + 1], c.errorLineText);
    }
}

TEST_F(Startup, EachLineToldIsLoggedAndTheLastOneIsTheReportsCurrentLine) {
    const testsupport::ChildResult r = Run([] {
        // Each line number is logged as a whole number: 4711, then -7.9 as "-7", then 31.5 as
        // "31", and the last one, 31, becomes the report's "3100/100".
        SetCurrentLine(2, 4711.0f);
        SetCurrentLine(0, -7.9f);  // cut toward zero
        SetCurrentLine(5, 31.5f);
        // Exit status 9 would show that the module argument was stored.
        if (gErrorState.currentModule != 0) std::_Exit(9);  // no module is kept
    });
    EXPECT_EQ(r.exitCode, 0);
    const auto log = Log();
    const std::size_t at = Index(log, "4711");
    ASSERT_LT(at + 2, log.size());
    EXPECT_EQ(log[at + 1], "-7");
    EXPECT_EQ(log[at + 2], "31");
    EXPECT_EQ(log[at + 3], "__EndProgram");
    EXPECT_EQ(log[Index(log, "Last line") + 1], "3100/100");
    EXPECT_EQ(log[Index(log, "Errorline") + 1], "0/100");
}

TEST_F(Startup, AFreshStartDeletesTheLastRunsLog) {
    // A stale log from an earlier run; a first line of "GlobalInit" shows that start-up removed it
    // instead of appending to it.
    std::ofstream(device_.HostPath("Temp/ErrorLog.txt")) << "old line\r\n";
    Run();
    EXPECT_EQ(Log().front(), "GlobalInit");
}

TEST_F(Startup, WithoutTheGameApiTheLogNamesEachMissingEntry) {
    wcehost::Device().absent.insert("gx.dll");
    const testsupport::ChildResult r = Run();
    EXPECT_EQ(r.exitCode, 0) << "the raw frame buffer needs no Game API";
    const auto log = Log();
    ASSERT_GE(log.size(), 12u);
    EXPECT_EQ(log[1], "Failed to load: GXOpenDisplay in m_hGAPI");
    EXPECT_EQ(log[11], "Failed to load: GXIsDisplayDRAMBuffer in m_hGAPI");
}

TEST_F(Startup, NoDisplayEndsWithStatusOne) {
    // With no display, start-up stops with status 1 before body runs, so the 77 exit is never
    // reached.
    wcehost::PanelNamed("none", wcehost::Device().panel);
    const testsupport::ChildResult r = Run([] { std::_Exit(77); });
    EXPECT_EQ(r.exitCode, 1);
    const auto log = Log();
    EXPECT_EQ(log.back(), "Cannot open Display!?");
    // Index returning the log's size means "__EndProgram" never appears.
    EXPECT_EQ(Index(log, "__EndProgram"), log.size()) << "nothing was drawn, nothing to end";
}

TEST_F(Startup, ASecondInstanceBringsTheFirstForwardAndLeaves) {
    // The child's start-up finds this window's lock, logs the other instance and exits with status
    // 0 before body runs.
    OpenWindow();  // the first instance's window, lock held in the device root
    const testsupport::ChildResult r = Run([] { std::_Exit(77); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(Log().back(), "Another instance is running");
}

TEST_F(Startup, ProgramEndRemovesTheArchivesTemporaryFiles) {
    const testsupport::ChildResult r = Run([] {
        // This run leaves by _Exit, skipping program end, so its "media-" folder stays; the next
        // run ends normally and removes its own, leaving exactly one.
        DataArchive->tempFolder = MakePrivateTempFolder();
        std::_Exit(DataArchive->tempFolder.Length() > 0 ? 0 : 9);
    });
    EXPECT_EQ(r.exitCode, 0);
    const testsupport::ChildResult ended = Run([] { DataArchive->tempFolder = MakePrivateTempFolder(); });
    EXPECT_EQ(ended.exitCode, 0);
    const auto temp = testsupport::FolderEntries(device_.HostPath("Temp"));
    EXPECT_EQ(std::count_if(temp.begin(), temp.end(), [](const std::string& n) { return n.rfind("media-", 0) == 0; }),
              1)
        << "the run that ended removed its folder; the one that vanished left its own";
}

}  // namespace
