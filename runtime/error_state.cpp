// The error and line state.  Recording the current line is each program's own
// (runtime/current_line.cpp on the handheld and the desktop).
#include "runtime/error_state.h"

ErrorState gErrorState;

BasicNumber SetErrorCode(BasicNumber code) {
    gErrorState.errorCode = code;
    gErrorState.errorLine = gErrorState.currentLine;
    return code;
}

void RaiseRuntimeError(int code) {
    SetErrorCode(static_cast<BasicNumber>(code));
    __EndProgram();
}

void RaiseErrorAndEnd() { RaiseRuntimeError(errcode::kEnd); }
