// The handheld's log: standard output.
#include <cstdarg>
#include <cstdio>

#include "runtime/engine_log.h"
#include "runtime/engine_startup.h"

// Writes go through the stdio buffer with no flush per line; LogFlush pushes them out.
void LogLine(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

void LogFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void LogFlush() { std::fflush(stdout); }

// Either branch writes the text and one line end to standard output; debug mode only passes it as
// a %s argument.
void WriteErrorLog(const char* text) {
    if (gProjectOptions.debug)
        LogFormat("%s\n", text);
    else
        LogLine(text);
}
