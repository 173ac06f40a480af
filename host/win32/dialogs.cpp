// The desktop host's dialogs (see dialogs.h).
#include "host/win32/dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace win32host {

// A null caption or text prints as an empty line; the flush makes the message show at once.
void ShowMessageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}

// The open flag, filter and folder play no part: every call answers with GAME_FILE_DIALOG, and
// when it is unset or empty chosen is left untouched.
bool AskForFile(bool, const char*, const char*, std::string& chosen) {
    const char* answer = std::getenv("GAME_FILE_DIALOG");
    if (!answer || !*answer) return false;
    chosen = answer;
    return true;
}

}  // namespace win32host
