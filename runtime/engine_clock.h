// The engine's clock: milliseconds with a fraction, read from a 64-bit
// monotonic source, so that only differences are ever visible and setting the
// wall clock changes nothing.  The frame limiter, the timer commands and the
// background fade read it through ClockMs; start-up seeds the random generator
// from it.
//
// The source can be replaced: tests and repeatable runs use a pinned clock that
// stands still while the program works and moves only when the program waits
// (environment variable GAME_CLOCK_MS=<start milliseconds>).
#pragma once

#include <cstdint>

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Milliseconds since an arbitrary origin (for the system clock: since boot).
    virtual double NowMs() = 0;
    // Called from inside a busy wait that spins until NowMs() exceeds target.
    // The system clock ignores it; a pinned clock jumps just past the target.
    virtual void SpinPast(double targetMs) { (void)targetMs; }
    // Lets about ms milliseconds pass without using the processor (the system
    // clock sleeps; the pinned clock only moves in waits, so it does nothing).
    virtual void Sleep(double ms) { (void)ms; }
};

// The monotonic system clock; its Sleep sleeps.
ClockSource& SystemClock();

// A clock that reads a fixed time until it is set or a wait moves it on.
class PinnedClock final : public ClockSource {
public:
    explicit PinnedClock(double startMs) : now_(startMs) {}
    double NowMs() override { return now_; }
    void SpinPast(double targetMs) override;
    void Set(double ms) { now_ = ms; }
    void Advance(double ms) { now_ += ms; }

private:
    double now_;
};

// Makes source the engine's clock (null: the default); returns the previous one.
ClockSource* SetClockSource(ClockSource* source);
ClockSource& CurrentClock();

// The context clock: current time minus the clock base.
double ClockMs();
// Sets the clock base to the current time, so ClockMs counts from now.
void StartFrameClock();
// Whole milliseconds of the source, as the 32-bit count that seeds the
// random generator.
std::uint32_t ClockTickCount();

// Inside a busy wait for ClockMs() to pass targetMs: lets a pinned clock move.
void ClockSpinHint(double targetMs);

// Busy-waits until ClockMs() > deadlineMs (strictly: "while deadline >= now");
// returns the last reading.  The clock is read at least once; waitStep, when
// given, runs on every pass of the wait (a platform's message pump).
double SpinUntilAfter(double deadlineMs, void (*waitStep)() = nullptr);
// Busy-waits until ClockMs() >= targetMs; returns the last reading.
double SpinUntilReached(double targetMs);

// The frame limiter's wait: returns, as SpinUntilAfter does, once ClockMs() >
// deadlineMs, with the last reading; but while more than kSleepMarginMs
// remain it sleeps instead of spinning, so a waiting program leaves the
// processor alone, and it spins only the rest, so the deadline is kept to the
// clock's resolution.  waitStep, when given, runs on every pass, and the
// sleeps between its runs are then at most kWaitStepSliceMs long (a window's
// messages keep flowing).  A clock that does not move while sleeping (the
// pinned one) is spun on as before.
inline constexpr double kSleepMarginMs = 2.0;
inline constexpr double kWaitStepSliceMs = 2.0;
double WaitUntilAfter(double deadlineMs, void (*waitStep)() = nullptr);

// The frame limiter's next deadline after the frame that ended at now: the
// deadline moved on by one period, then by whole periods while now is past it,
// so missed frames are skipped, never caught up.  Where the numbers are too
// large for a period to move them (or a period of 0 or less), it is now.
double NextFrameDeadline(double deadlineMs, double periodMs, double nowMs);
