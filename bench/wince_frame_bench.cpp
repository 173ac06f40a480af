// The pocket device's frame costs: the copy of a 320 x 240 landscape frame to
// the 240 x 320 display, turned by a quarter on the way (the flip of every
// frame), and one whole frame of the game on game_wince's engine (its key
// reads, its drawing, the capture and stretch, the flip, the message pump; not
// the frame limiter's wait, which a clock that moves only while the program
// waits makes instant).  Beside them, in the same run, a plain copy of the
// 153,600 bytes of one frame for scale.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/plok_game.h"
#include "platform/wince/wince_display.h"
#include "bench/frame_clock.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_startup.h"

namespace {

using benchframe::FrameClock;

FrameClock g_clock;

// The engine started once, on a device of its own under the temporary folder.
void StartEngineOnce() {
    static bool started = [] {
        std::string root = "/tmp/wince-bench-XXXXXX";
        if (const char* made = ::mkdtemp(root.data())) ::setenv("GAME_DEVICE_ROOT", made, 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("GAME_HEADLESS", "1", 0);
        SetClockSource(&g_clock);
        gProjectOptions = kPlokProjectOptions;
        GlobalInit(nullptr, nullptr, "", 0, "plok-100r");
        return true;
    }();
    (void)started;
}

void BM_RotatedFlip320x240(benchmark::State& state) {
    StartEngineOnce();
    for (int i = 0; i < 320 * 240; ++i) gWinCeDisplay.backBuffer[i] = static_cast<std::uint16_t>(i * 7);
    for (auto _ : state) {
        gWinCeDisplay.GapiBlitFast(gWinCeDisplay.backBuffer, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 320 * 240 * 2);
}
BENCHMARK(BM_RotatedFlip320x240);

void BM_GameFrame(benchmark::State& state) {
    StartEngineOnce();
    benchframe::RunFrames(g_clock, state, MainProgram);
}
BENCHMARK(BM_GameFrame);

void BM_CopyFrame153600Bytes(benchmark::State& state) {
    std::vector<std::uint16_t> from(320 * 240, 0x1234), to(320 * 240);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 153600);
}
BENCHMARK(BM_CopyFrame153600Bytes);

}  // namespace

BENCHMARK_MAIN();
