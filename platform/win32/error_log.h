// The desktop's error log: "ErrorLog.txt" in the temporary folder ($TMPDIR,
// else /tmp), one line per call, each the bytes given followed by "\r\n", the
// file opened anew for every line (host/common/log_writer.h: at most five opens
// 100 ms apart, then the line is dropped).  Start-up deletes the file, so it
// holds the lines of one run.
//
// The file is the user's own: created 0600, never through a link, and written
// only when it is a regular file of the user with one link; an exclusive lock
// keeps two writers apart.  The engine's log role (runtime/engine_log.h) writes
// here too.
#pragma once

#include <cstdint>
#include <string>

// The path of the log: the temporary folder followed by "ErrorLog.txt".
std::string ErrorLogPath();
// Removes the log (a link in its place goes, not what it points to).
void DeleteErrorLog();

// One line; null is written as "NULL".  While the project's debug flag is set
// the text goes to an attached debugger as DebugPrint (text + "\n") instead.
void WriteErrorLog(const char* text);
// One line, whatever the debug flag.
void WriteErrorLogLine(const char* text);

// How the writer waits between two opens (tests: a recorder; null: a sleep).
using LogPause = void (*)(std::uint32_t milliseconds);
LogPause SetLogPause(LogPause pause);
