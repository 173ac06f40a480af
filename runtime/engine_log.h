// The engine's log: plain lines without levels.  The handheld writes them to
// standard output; the Windows programs append them to "ErrorLog.txt".
#pragma once

// Writes the text followed by a line end.
void LogLine(const char* text);
// Writes formatted text exactly as given (the format carries its own "\n").
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Pushes what was logged out to its destination.
void LogFlush();

// The log sink of shader messages: one line of the program's log (the
// handheld's goes to standard output, through the debug output in debug mode;
// the Windows programs' to their log file, or in debug mode to an attached
// debugger).
void WriteErrorLog(const char* text);
