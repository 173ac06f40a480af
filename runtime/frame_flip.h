// The frame flip and the timer commands.  The engine has no main loop: the
// program calls CmdFlipFrame once per frame (declared with the platform roles;
// each program has its own body), and the flip stamps the time bases that the
// timer commands read (frame_times.h, shared by every program).
#pragma once

#include "platform/platform_roles.h"
#include "runtime/frame_times.h"
