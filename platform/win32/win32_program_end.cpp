// Program end on the desktop: shut-down, the end report in the log in debug
// mode, the quit message and the end of the process; and the command that
// replaces the program by another.
//
// The exit status is 0 after an ordinary end (END, the exit keys, the closed
// window, the debugger's stop) and 1 after a run-time error, whose code the
// report names.  A second entry while program end runs (an error during it)
// leaves at once.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "host/common/message_queue.h"
#include "host/win32/desktop_window.h"
#include "host/win32/host_process.h"
#include "platform/win32/error_log.h"
#include "platform/win32/win32_program.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"
#include "runtime/program_end.h"

namespace {

std::atomic<bool> g_ending{false};

void WriteReportLine(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", conv::ToInt(value));
    WriteErrorLogLine(text);
}

}  // namespace

void EngineShutdown() {
    ReleaseEngineSingletons();
    if (gMainWindow) win32host::DestroyDesktopWindow(gMainWindow);
    gMainWindow = 0;
}

void __EndProgram() {
    if (g_ending.exchange(true)) std::_Exit(gErrorState.errorCode != 0 ? 1 : 0);
    EngineShutdown();
    if (gProjectOptions.debug != 0) {
        WriteErrorLogLine("-End On Line");
        WriteReportLine(static_cast<double>(gErrorState.errorCode));
        WriteReportLine(static_cast<double>(gErrorState.errorLine) - 1.0);
        WriteReportLine(static_cast<double>(gErrorState.currentLine));
        WriteReportLine(static_cast<double>(gErrorState.currentModule));
    }
    hostcommon::Messages().PostQuit(0);
    std::fflush(stdout);
    std::exit(gErrorState.errorCode != 0 ? 1 : 0);
}

void CmdExecProgram(const BasicString& commandLine) {
    // The text may belong to what shut-down releases: a copy first.
    const std::string line = commandLine.CStr();
    EngineShutdown();
    if (win32host::StartProgram(win32host::SplitCommandLine(line)) < 0) {
        const std::string report = "failed to call: " + line;
        WriteErrorLogLine(report.c_str());
    }
    std::fflush(stdout);
    std::exit(0);
}
