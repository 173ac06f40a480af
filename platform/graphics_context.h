// The graphics-context role: the class of the program's one OpenGLRevovavi.
// The software-drawing programs share the 2D graphics subsystem's class; the
// desktop has its own on OpenGL (platform/win32/gl).  Shared code that calls the
// context's members (the 2D, input and 3D commands, program end) includes this
// header, so it compiles against whichever class its program has; both keep
// the member names and forms those callers use.
#pragma once

#include "config/build_constants.h"

#if defined(GAME_BUILD_WIN32)
#include "platform/win32/gl/opengl_revovavi.h"
#else
#include "gfx2d/opengl_revovavi.h"
#endif
