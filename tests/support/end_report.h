// Running a piece of BASIC-program code that is expected to end the program,
// and reading the end report it writes in debug mode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine_startup.h"
#include "tests/support/child_process.h"
#if defined(GAME_BUILD_WINCE)
#include "tests/support/wince_device.h"
#endif

namespace testsupport {

struct EndReport {
    int errorCode;
    int errorLineMinusOne;
    int currentLine;
    int currentModule;
};

// The end report in the output, if there is one.
inline std::optional<EndReport> FindEndReport(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    for (std::size_t i = 0; i + 4 < lines.size(); ++i) {
        if (lines[i] == "-End On Line") {
            return EndReport{std::stoi(lines[i + 1]), std::stoi(lines[i + 2]), std::stoi(lines[i + 3]),
                             std::stoi(lines[i + 4])};
        }
    }
    return std::nullopt;
}

// Runs body in a child with the debug option on; the child's result.
inline ChildResult RunDebugProgram(const std::function<void()>& body) {
    return RunInChild([&] {
        gProjectOptions.debug = 1;
        body();
    });
}

// The error code with which body ends the program, or -1 when it returns or
// the process's exit status does not match the code (program end leaves with
// 1 after a run-time error, 0 after an ordinary end).  The handheld reports
// the code on standard output in debug mode; the pocket device writes it into
// its log: the error log of its device (a fresh one for each call).
inline int EndCodeOf(const std::function<void()>& body) {
#if defined(GAME_BUILD_WINCE)
    FreshDevice device;
    ChildResult w = RunInChild([&] {
        body();
        std::fflush(stdout);
        std::_Exit(77);  // returned: no program end
    });
    if (!w.exited || (w.exitCode != 0 && w.exitCode != 1)) return -1;
    // In the device's log, or on standard output where a test program takes
    // the handheld's log instead.
    std::optional<int> code = ReportedCode(device.LogLines());
    if (!code) code = ReportedCode(Lines(w.out));
    if (!code || w.exitCode != (*code != 0 ? 1 : 0)) return -1;
    return *code;
#endif
    ChildResult r = RunDebugProgram([&] {
        body();
        std::fflush(stdout);
        std::_Exit(77);  // returned: no program end
    });
    if (!r.exited) return -1;
    auto report = FindEndReport(r.out);
    if (!report || r.exitCode != (report->errorCode != 0 ? 1 : 0)) return -1;
    return report->errorCode;
}

}  // namespace testsupport
