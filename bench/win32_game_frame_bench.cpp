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

#include "game/plok_game.h"
#include "host/win32/desktop_window.h"
#include "platform/graphics_context.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"

namespace {

struct StopGame {};

// Each wait of the frame limiter ends one frame: one benchmark iteration.
class FrameClock final : public ClockSource {
public:
    double NowMs() override { return now_; }
    void SpinPast(double targetMs) override {
        if (now_ <= targetMs) now_ = targetMs + 1.0 / 1024.0;
        if (!state) return;
        glFinish();
        if (!state->KeepRunning()) throw StopGame{};
    }
    benchmark::State* state = nullptr;

private:
    double now_ = 100000;
};

FrameClock g_clock;

void StartEngineOnce() {
    static bool started = [] {
        ::setenv("GAME_HEADLESS", "1", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        SetClockSource(&g_clock);
        gProjectOptions = kPlokProjectOptions;
        GlobalInit(nullptr, nullptr, "", 1, "plok-100r");
        const char* threads = std::getenv("LP_NUM_THREADS");
        benchmark::AddCustomContext("LP_NUM_THREADS", threads ? threads : "(unset: one per core)");
        benchmark::AddCustomContext("GL_RENDERER", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        return true;
    }();
    (void)started;
}

void BM_GameFrameOnGl(benchmark::State& state) {
    StartEngineOnce();
    g_clock.state = &state;
    try {
        MainProgram();
    } catch (const StopGame&) {
    }
    g_clock.state = nullptr;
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
