// The 3D test program of the desktop build (demo3d_program.cpp) and its entry.
#pragma once

#include "runtime/engine_startup.h"

// The program's options: 800 x 600 in a window, 60 frames per second, debug
// on (the collision commands draw their shapes), as the desktop game has them.
inline constexpr ProjectOptions kDemo3dProjectOptions{800, 600, 0, 60, 1, 0, 0};

// The BASIC main program: never returns.
[[noreturn]] void Demo3dProgram();
