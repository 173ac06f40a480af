// The frame flip and the timer commands.  The engine has no main loop: the
// program calls CmdFlipFrame once per frame (declared with the platform roles).
#pragma once

#include "config/build_constants.h"
#include "platform/platform_roles.h"

// Readings of ClockMs: start of the latest flip, start of the one before, and
// the end of start-up.
extern double gFrameClock;
extern double gPreviousFrameTime;
extern double gStartBase;

BasicNumber CmdFrameTime();
BasicNumber CmdTimeSinceStart();
void BusyWaitMs(BasicNumber milliseconds);
