// The desktop program's per-line and per-frame costs on Mesa's llvmpipe: the
// debugger hook as every translated line calls it (no debugger attached, so
// every line takes the stop path of stepping), beside an empty function call;
// and one empty frame (the flip: input poll, exit keys, message pump, present
// and the frame reset), finished with glFinish so the renderer's late work is
// counted, on a pinned clock so the limiter does not wait.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "platform/win32/debugger_hook.h"
#include "platform/win32/win32_input.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"

namespace {

[[gnu::noinline]] void EmptyLine(int module, int line, SymbolTable* locals) {
    benchmark::DoNotOptimize(module);
    benchmark::DoNotOptimize(line);
    benchmark::DoNotOptimize(locals);
}

void BM_DebugLineHook(benchmark::State& state) {
    DebugUnit unit;
    BasicNumber a = 1, b = 2;
    DebugLocals locals{{"a", &a}, {"b", &b}};
    DebugLineHook(0, 1, &locals.table);  // the first line: the stop of the load
    int line = 2;
    for (auto _ : state) {
        DebugLineHook(0, line, &locals.table);
        line = line == 200 ? 2 : line + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebugLineHook);

void BM_EmptyCallPerLine(benchmark::State& state) {
    SymbolTable table;
    int line = 2;
    for (auto _ : state) {
        EmptyLine(0, line, &table);
        line = line == 200 ? 2 : line + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyCallPerLine);

void BM_EmptyFrame(benchmark::State& state) {
    ::setenv("GAME_HEADLESS", "1", 1);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    static PinnedClock clock(1000.0);
    SetClockSource(&clock);
    StartFrameClock();
    gProjectOptions = ProjectOptions{800, 600, 0, 60, 1, 0, 0};
    static OpenGLRevovavi* context = [] {
        auto* c = new OpenGLRevovavi();
        c->InitScreen(nullptr, 800, 600, 0, 60, 0);
        return c;
    }();
    gGraphics = context;
    static Win32Input input;
    static const bool opened = [] {
        input.Open(context->window, nullptr, 0);
        return true;
    }();
    benchmark::DoNotOptimize(opened);
    gInput = &input;
    for (auto _ : state) {
        CmdFlipFrame();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    gInput = nullptr;
    gGraphics = nullptr;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
