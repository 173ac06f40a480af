// The time bases and the timer commands (see frame_times.h).
#include "runtime/frame_times.h"

#include "runtime/engine_clock.h"

double gFrameClock = 0.0;
double gPreviousFrameTime = 0.0;
double gStartBase = 0.0;

void ResetTimeBases() {
    const double now = ClockMs();
    gFrameClock = now;
    gPreviousFrameTime = now;
    gStartBase = now;
}

void StampFrameTime() {
    gPreviousFrameTime = gFrameClock;
    gFrameClock = ClockMs();
}

BasicNumber CmdFrameTime() {
    double d = gFrameClock - gPreviousFrameTime;
    return static_cast<BasicNumber>(d <= 0.0 ? 1.0 : d);
}

BasicNumber CmdTimeSinceStart() { return static_cast<BasicNumber>(ClockMs() - gStartBase); }

void BusyWaitMs(BasicNumber milliseconds) {
    // The time since start grows by the amount when the clock does: a spin that
    // reads the clock at least once, so 0 or less returns at once.
    SpinUntilReached(ClockMs() + static_cast<double>(milliseconds));
}
