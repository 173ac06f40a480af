// The CPU cost of one frame of the game: its key reads, its 240-odd filled
// rectangles, its texts, the capture of its 160 x 120 picture and the stretch
// to the screen, and the flip; not the frame limiter's wait, which a clock that
// moves only while the program waits makes instant.  Beside it, in the same
// run, a plain copy of one 320 x 240 RGB565 frame for scale, and their ratio
// (the frame's goal: at most 20 copies).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/frame_clock.h"
#include "bench/ratio_reporter.h"
#include "game/plok_game.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_startup.h"

namespace {

using benchframe::FrameClock;

FrameClock g_clock;

void StartEngineOnce() {
    static bool started = [] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("GAME_HEADLESS", "1", 0);
        SetClockSource(&g_clock);
        gProjectOptions.screenWidth = 320;
        gProjectOptions.screenHeight = 240;
        gProjectOptions.fullscreen = 1;
        gProjectOptions.framesPerSecond = 60;
        GlobalInit(nullptr, nullptr, "", 0, "plok-100r");
        return true;
    }();
    (void)started;
}

void BM_GameFrame(benchmark::State& state) {
    StartEngineOnce();
    benchframe::RunFrames(g_clock, state, MainProgram);
}
BENCHMARK(BM_GameFrame);

void BM_CopyFrame320x240(benchmark::State& state) {
    std::vector<std::uint16_t> from(320 * 240, 0x1234), to(320 * 240);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame320x240);

}  // namespace

int main(int argc, char** argv) {
    return benchratio::Run(argc, argv, {{"frame / copy", "BM_GameFrame", "BM_CopyFrame320x240"}});
}
