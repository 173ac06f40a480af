// The current line of the handheld's and the desktop's programs: stored with
// its module for the end report.  The desktop's debugger hook records every
// translated line here; the pocket device, which also writes each line it is
// told into its log, gives its own body (platform/wince).
#include "runtime/error_state.h"

void SetCurrentLine(BasicNumber module, BasicNumber line) {
    gErrorState.currentModule = module;
    gErrorState.currentLine = line;
}
