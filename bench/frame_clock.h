// The clock of the game-frame benchmarks: it moves only while the program
// waits, and each wait of the frame limiter ends one frame, which is one
// iteration of the benchmark; when the benchmark has run enough, the wait
// throws StopGame out of the game's main program.  A program that draws late
// (on OpenGL) finishes its frame in frameEnd before the iteration is counted.
#pragma once

#include <benchmark/benchmark.h>

#include "runtime/engine_clock.h"

namespace benchframe {

struct StopGame {};

class FrameClock final : public ClockSource {
public:
    double NowMs() override { return now_; }
    void SpinPast(double targetMs) override {
        if (now_ <= targetMs) now_ = targetMs + 1.0 / 1024.0;
        if (!state) return;
        if (frameEnd) frameEnd();
        if (!state->KeepRunning()) throw StopGame{};
    }
    benchmark::State* state = nullptr;
    void (*frameEnd)() = nullptr;

private:
    double now_ = 100000;
};

// Runs the main program, one frame per iteration, until the state has enough.
template <typename Program>
void RunFrames(FrameClock& clock, benchmark::State& state, Program mainProgram) {
    clock.state = &state;
    try {
        mainProgram();
    } catch (const StopGame&) {
    }
    clock.state = nullptr;
}

}  // namespace benchframe
