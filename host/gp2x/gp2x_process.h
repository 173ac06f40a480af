// Starting programs on the simulated handheld: the system's menu program at
// program end and the program-start command.  A start replaces the process
// image when it succeeds and returns false when it fails.
#pragma once

namespace gp2xhost {

// Replaces the process with the program file at path (relative names are taken
// from the working directory, never searched along PATH), passing argv0 as its
// argument 0 and nothing else.  Returns only when the start failed.
bool StartProgramImage(const char* path, const char* argv0);

}  // namespace gp2xhost
