// Start-up and program end of the pocket-device program, and the objects that
// exist before the program's entry runs.
//
// Start-up makes every engine object of this build, the window and the screen,
// and shows "Loading..." for one frame; it does not go on without a screen: a
// second instance brings the first forward and ends with status 0, a window or
// screen that cannot be made ends the program with status 1.  Program end
// (__EndProgram) writes the error report into the log, removes the media
// archives' temporary files, closes the window, ends the network session and
// ends the process: with status 0 after an ordinary end, 1 after a run-time
// error.
#pragma once

#include <cstdint>

#include "gfx2d/surface565.h"

// The close control's picture, made by start-up.
extern Surface565 gCloseControl;

// Set when start-up found the window of another instance.
extern std::uint8_t gAnotherInstance;

// __EndProgram, unless program end already runs (the window procedure's
// messages during program end come back here and return).
void EndProgramUnlessEnding();

// The exit status program end leaves with: 0 after an ordinary end, 1 when a
// run-time error ended the program.
int ProgramExitStatus();
