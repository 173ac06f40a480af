// The pocket-device program's small routines (see wince_routines.h).
#include "platform/wince/wince_routines.h"

#include <string>

#include "host/wince/wince_files.h"
#include "host/wince/wince_process.h"
#include "host/wince/wince_types.h"

const char* FindSubstring(const char* text, const char* sought) {
    for (const char* start = text;; ++start) {
        const char* t = start;
        const char* s = sought;
        while (*s && *t == *s) {
            ++t;
            ++s;
        }
        if (*s == 0) return start;
        if (*start == 0) return nullptr;
    }
}

void LaunchProgram(const char16_t* program, const char16_t* commandLine) {
    // The system may write into the command line it is given: it gets a copy.
    std::u16string line = commandLine ? commandLine : u"";
    wce::STARTUPINFOW startup;
    wce::PROCESS_INFORMATION information;
    if (!wce::CreateProcessW(program, line.data(), nullptr, nullptr, wce::FALSE, 0, nullptr, nullptr, &startup,
                             &information))
        return;
    wce::CloseHandle(information.hProcess);
    wce::CloseHandle(information.hThread);
}

void MulMatrix4(float* out, const float* a, const float* b) {
    // Each row of a is read whole before that row of out is written, so out
    // may be a: row r of the product needs only row r of a.
    for (int r = 0; r < 4; ++r) {
        const float row[4] = {a[r], a[4 + r], a[8 + r], a[12 + r]};
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = row[0] * b[4 * c] + row[1] * b[4 * c + 1] + row[2] * b[4 * c + 2] + row[3] * b[4 * c + 3];
    }
}
