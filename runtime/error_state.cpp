// The error and line state.
#include "runtime/error_state.h"

ErrorState gErrorState;

BasicNumber SetErrorCode(BasicNumber code) {
    gErrorState.errorCode = code;
    gErrorState.errorLine = gErrorState.currentLine;
    return code;
}

void SetCurrentLine(BasicNumber module, BasicNumber line) {
    gErrorState.currentModule = module;
    gErrorState.currentLine = line;
}

void RaiseRuntimeError(int code) {
    SetErrorCode(static_cast<BasicNumber>(code));
    __EndProgram();
}

void RaiseErrorAndEnd() { RaiseRuntimeError(errcode::kEnd); }
