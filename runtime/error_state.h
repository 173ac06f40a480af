// The error and line state of the BASIC program, and the run-time error codes.
// Run-time errors are not exceptions: the failing command stores its code with
// SetErrorCode and ends the program through __EndProgram.
#pragma once

#include "config/build_constants.h"
#include "platform/platform_roles.h"

struct ErrorState {
    BasicNumber errorCode = 0;
    BasicNumber errorLine = 0;
    BasicNumber currentModule = 0;
    BasicNumber currentLine = 0;
};

extern ErrorState gErrorState;

// Run-time error codes.
namespace errcode {
inline constexpr int kEnd = 0;            // ordinary end, exit combination, failed start
inline constexpr int kFileIo = 3;         // a file read or write failed or ran past the end
inline constexpr int kBadChannel = 7;     // bad channel, line number or size; no memory
inline constexpr int kBadIndex = 9;       // array index out of range, array never dimensioned
inline constexpr int kOutOfData = 20;     // READ with no DATA block or past its end
}  // namespace errcode

// error code = code; error line = current line.  Does not end the program.
BasicNumber SetErrorCode(BasicNumber code);
// Records the line being run as the current line (with its module, where the
// program keeps one).  The pocket device also writes the line's number to its
// log and keeps no module; translated programs call it only in their debug
// form, so the game calls it on the desktop alone.
void SetCurrentLine(BasicNumber module, BasicNumber line);

// SetErrorCode(code), then __EndProgram.
[[noreturn]] void RaiseRuntimeError(int code);
// The ordinary end of the program: code 0.
[[noreturn]] void RaiseErrorAndEnd();
