// The cost of one frame of the game on the desktop program, drawn by OpenGL
// on Mesa's llvmpipe: its key reads, its filled rectangles, its texts, the
// capture of its 160 x 120 picture, the stretch to 800 x 600 and the flip with
// the frame reset, every line through the debugger hook; not the frame
// limiter's wait, which a clock that moves only while the program waits makes
// instant.  Each frame ends with glFinish, as llvmpipe renders late.  Beside
// it, in the same run, a plain frame: glClear, the swap and glFinish.
// LP_NUM_THREADS (llvmpipe's rendering threads) is printed with the figures.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>

#include "game/plok_game.h"
#include "host/win32/desktop_window.h"
#include "platform/graphics_context.h"
#include "bench/frame_clock.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"

namespace {

using benchframe::FrameClock;

FrameClock g_clock;

// Printed with the run's context, before the benchmarks run.
[[maybe_unused]] const bool kThreadsNoted = [] {
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("LP_NUM_THREADS", threads ? threads : "unset (llvmpipe: one per core)");
    return true;
}();

void StartEngineOnce() {
    static bool started = [] {
        ::setenv("GAME_HEADLESS", "1", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        SetClockSource(&g_clock);
        g_clock.frameEnd = [] { glFinish(); };
        gProjectOptions = kPlokProjectOptions;
        GlobalInit(nullptr, nullptr, "", 1, "plok-100r");
        return true;
    }();
    (void)started;
}

void BM_GameFrameOnGl(benchmark::State& state) {
    StartEngineOnce();
    benchframe::RunFrames(g_clock, state, MainProgram);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrameOnGl)->Unit(benchmark::kMicrosecond);

void BM_ClearAndSwap(benchmark::State& state) {
    StartEngineOnce();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        win32host::SwapDesktopWindow(gGraphics->window);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
