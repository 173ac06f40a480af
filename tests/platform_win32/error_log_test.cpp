// The desktop's error log: its place, the exact bytes of its lines, the five
// tries while another writer holds it, and the debug mode's redirect.
#include "platform/win32/error_log.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/debugger_hook.h"
#include "runtime/engine_log.h"
#include "runtime/engine_startup.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ReadAll;

// Pauses the log asks for between tries are recorded here instead of slept, so the retry test runs
// at once and can count them.
std::vector<std::uint32_t> g_pauses;
void RecordPause(std::uint32_t ms) { g_pauses.push_back(ms); }

std::vector<std::string> g_logMessages;
void RecordMessage(const char* message) { g_logMessages.emplace_back(message); }

class ErrorLogTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, which the log's path must follow; debug mode is off
    // so writes go to the file.
    void SetUp() override {
        tmp_ = dir_.UseAsTmpdir();
        gProjectOptions.debug = 0;
        SetLogPause(&RecordPause);
        g_pauses.clear();
    }
    // The hooks are undone so that later tests pause for real and see no debugger.
    void TearDown() override {
        SetLogPause(nullptr);
        SetDebuggerStandIn(nullptr);
        gProjectOptions.debug = 0;
    }
    testsupport::TempDir dir_;
    std::string tmp_;
};

// Every write ends in CRLF: a null text is written as NULL, an empty one as a bare CRLF, and a
// CRLF inside the text is kept as given. The engine's own log calls land in the same file, and the
// format's trailing newline comes out as CRLF.
TEST_F(ErrorLogTest, LinesAreTheBytesGivenInTheTemporaryFolder) {
    EXPECT_EQ(ErrorLogPath(), tmp_ + "/ErrorLog.txt");
    WriteErrorLog("A");
    WriteErrorLogLine("B");
    WriteErrorLog(nullptr);
    WriteErrorLog("");
    WriteErrorLog("x\r\ny");
    LogLine("engine line");
    LogFormat("%s %d\n", "format", 7);
    EXPECT_EQ(ReadAll(ErrorLogPath()), "A\r\nB\r\nNULL\r\n\r\nx\r\ny\r\nengine line\r\nformat 7\r\n");
    DeleteErrorLog();
    EXPECT_FALSE(std::ifstream(ErrorLogPath()).good()) << "start-up begins a new log";
}

// While another descriptor holds an exclusive lock, the write tries five times with a 100 ms pause
// before each and then drops the line; once the lock is gone, writing works again.
TEST_F(ErrorLogTest, AHolderOfTheFileCostsFiveTriesAndTheLine) {
    WriteErrorLogLine("first");
    const int holder = ::open(ErrorLogPath().c_str(), O_WRONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    WriteErrorLogLine("lost");
    EXPECT_EQ(g_pauses, std::vector<std::uint32_t>(5, 100));
    ::close(holder);
    WriteErrorLogLine("kept");
    EXPECT_EQ(ReadAll(ErrorLogPath()), "first\r\nkept\r\n");
}

// In debug mode WriteErrorLog goes only to the debugger, or nowhere when there is none, while
// WriteErrorLogLine still writes the file.
TEST_F(ErrorLogTest, InDebugModeTheLogCommandTalksToTheDebugger) {
    gProjectOptions.debug = 1;
    WriteErrorLog("to nobody");  // no debugger: nothing happens at all
    EXPECT_FALSE(std::ifstream(ErrorLogPath()).good());
    g_logMessages.clear();
    SetDebuggerStandIn(&RecordMessage);
    WriteErrorLog("x");
    WriteErrorLogLine("always the file");
    EXPECT_EQ(g_logMessages, std::vector<std::string>{"TXx\n"});
    EXPECT_EQ(ReadAll(ErrorLogPath()), "always the file\r\n");
}

}  // namespace
