// The desktop program's own state around its start-up, frame flip and program
// end: the window-handle copy, the pause flags, the command that sets one of
// them, and the screen-mode option the file requester reads.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "host/common/message_queue.h"

// The main window, as start-up, the flip, the window procedure and the
// debugger hook know it (0 before start-up and after program end).
extern hostcommon::WindowId gMainWindow;
// 1: losing the focus pauses the program (only while the debug flag is 0).
extern std::uint8_t gPauseOnDeactivate;
// Set by the window procedure while the program is paused.
extern std::uint8_t gPaused;

void CmdSetPauseOnDeactivate(BasicNumber flag);

// Ends the program from the flip: error code 0, the current line as the error
// line, then program end.
[[noreturn]] void EndProgramFromFlip();
