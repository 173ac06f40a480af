// The engine clock and its replaceable source.
#include "runtime/engine_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "host/common/setting_values.h"

namespace {

class MonotonicClock final : public ClockSource {
public:
    double NowMs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
    }
    void Sleep(double ms) override {
        if (!(ms > 0.0)) return;
        const double ns = std::min(ms, 1.0e9) * 1.0e6;
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(ns / 1.0e9);
        ts.tv_nsec = static_cast<long>(ns - static_cast<double>(ts.tv_sec) * 1.0e9);
        // An interrupted sleep ends early; the caller reads the clock again.
        ::nanosleep(&ts, nullptr);
    }
};

// A pinned wait lands this far past its target, so "deadline >= now" ends at
// once while frame times stay exact to well below a microsecond.
constexpr double kPinnedStepMs = 1.0 / 1024.0;

ClockSource* g_source = nullptr;
double g_baseMs = 0.0;

ClockSource* DefaultSource() {
    static std::unique_ptr<ClockSource> fromEnvironment = [] {
        std::unique_ptr<ClockSource> c;
        // A bad GAME_CLOCK_MS ends the program with a message.
        if (std::optional<double> start = hostcommon::PinnedClockSetting()) c = std::make_unique<PinnedClock>(*start);
        return c;
    }();
    return fromEnvironment ? fromEnvironment.get() : &SystemClock();
}

}  // namespace

ClockSource& SystemClock() {
    static MonotonicClock clock;
    return clock;
}

void PinnedClock::SpinPast(double targetMs) {
    if (now_ > targetMs) return;
    double next = targetMs + kPinnedStepMs;
    // Far from the origin the step can vanish in rounding; move by one unit then.
    now_ = next > targetMs ? next : std::nextafter(targetMs, INFINITY);
}

ClockSource* SetClockSource(ClockSource* source) {
    ClockSource* previous = g_source;
    g_source = source;
    return previous;
}

ClockSource& CurrentClock() { return g_source ? *g_source : *DefaultSource(); }

double ClockMs() { return CurrentClock().NowMs() - g_baseMs; }

void StartFrameClock() { g_baseMs = CurrentClock().NowMs(); }

std::uint32_t ClockTickCount() {
    double ms = CurrentClock().NowMs();
    if (!(ms > 0.0)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(ms, 4294967296.0)));
}

void ClockSpinHint(double targetMs) { CurrentClock().SpinPast(targetMs + g_baseMs); }

double SpinUntilAfter(double deadlineMs, void (*waitStep)()) {
    double now = ClockMs();
    while (deadlineMs >= now) {
        if (waitStep) waitStep();
        ClockSpinHint(deadlineMs);
        now = ClockMs();
    }
    return now;
}

double WaitUntilAfter(double deadlineMs, void (*waitStep)()) {
    double now = ClockMs();
    while (deadlineMs - now > kSleepMarginMs) {
        double sleep = deadlineMs - now - kSleepMarginMs;
        if (waitStep) {
            waitStep();
            sleep = std::min(sleep, kWaitStepSliceMs);
        }
        CurrentClock().Sleep(sleep);
        const double later = ClockMs();
        if (!(later > now)) break;  // the clock stands still while sleeping
        now = later;
    }
    return SpinUntilAfter(deadlineMs, waitStep);
}

double SpinUntilReached(double targetMs) {
    double now = ClockMs();
    while (targetMs > now) {
        ClockSpinHint(targetMs);
        now = ClockMs();
    }
    return now;
}

double NextFrameDeadline(double deadline, double period, double now) {
    if (!(period > 0.0)) return now;
    // A long pause is a few million periods at most; beyond, or where adding a
    // period changes nothing, the grid is given up for now.
    constexpr int kMostSteps = 1 << 24;
    double next = deadline + period;
    for (int steps = 0; now > next; ++steps) {
        const double moved = next + period;
        if (moved == next || steps >= kMostSteps) return now;
        next = moved;
    }
    return next == deadline ? now : next;
}
