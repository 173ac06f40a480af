// The time bases of the timer commands, kept in milliseconds of the engine
// clock (ClockMs): the start of the latest frame flip, the start of the one
// before, and the end of start-up.  Every program keeps them the same way:
// start-up sets all three, and each program's frame flip stamps the frame.
#pragma once

#include "config/build_constants.h"

extern double gFrameClock;
extern double gPreviousFrameTime;
extern double gStartBase;

// All three time bases := now (start-up, at its start and at its end).
void ResetTimeBases();
// The frame flip's stamp: the latest frame becomes the previous one, and now
// the latest.
void StampFrameTime();

// Milliseconds between the last two flips; 1 when that is 0 or less.
BasicNumber CmdFrameTime();
// Milliseconds since the end of start-up.
BasicNumber CmdTimeSinceStart();
// Spins until the clock has moved on by the amount (0 or less: at once).
void BusyWaitMs(BasicNumber milliseconds);
