// The desktop's error log and its bodies of the log role (see error_log.h).
#include "platform/win32/error_log.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/common/log_writer.h"
#include "host/win32/host_process.h"
#include "platform/platform_roles.h"
#include "runtime/engine_startup.h"
#include "runtime/string/basic_string.h"

namespace {

LogPause g_pause = nullptr;

void PauseBetweenTries(std::uint32_t milliseconds) {
    if (g_pause)
        g_pause(milliseconds);
    else
        SleepMs(milliseconds);
}

}  // namespace

std::string ErrorLogPath() { return win32host::TemporaryFolder() + "ErrorLog.txt"; }

void DeleteErrorLog() { ::unlink(ErrorLogPath().c_str()); }

void WriteErrorLogLine(const char* text) {
    hostcommon::HostLogFile file(ErrorLogPath(), &PauseBetweenTries);
    hostcommon::AppendLogLine(file, text);
}

void WriteErrorLog(const char* text) {
    if (gProjectOptions.debug != 0) {
        BasicString line(text ? text : "NULL");
        line.AppendText("\n");
        DebugPrint(line);
        return;
    }
    WriteErrorLogLine(text);
}

LogPause SetLogPause(LogPause pause) {
    LogPause previous = g_pause;
    g_pause = pause;
    return previous;
}

// ---- the log role: the engine's own lines go to the file in any case ----

void LogLine(const char* text) { WriteErrorLogLine(text); }

void LogFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = hostcommon::FormatLogText(format, args);
    va_end(args);
    // The format carries its own line end; the writer adds the file's.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    WriteErrorLogLine(text.c_str());
}

// Every line is on disk when it is written.
void LogFlush() {}
