// The cost of one frame of 2D work like the game's: about 240 filled
// rectangles (the well, its cells and the side panel), three texts, the capture
// of the 160 x 120 picture and its stretch to 320 x 240; beside it the stretch
// alone and a plain copy of a 320 x 240 frame, so the figures can be read
// against each other.  The frame present and its limiter are not included.
#include <benchmark/benchmark.h>

#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "platform/gp2x/gp2x_display.h"
#include "runtime/engine_singletons.h"

namespace {

// The graphics context with its screen opened, for the whole run.
OpenGLRevovavi& Context() {
    static OpenGLRevovavi* context = [] {
        gGraphics = new OpenGLRevovavi();
        gGraphics->InitScreen(nullptr, 320, 240, 0, 15, 0, 1);
        CmdLoadFont(BasicString(""), 0);
        return gGraphics;
    }();
    return *context;
}

void DrawGameScene() {
    CmdFillRect(0, 0, 160, 120, 0x000000);
    CmdFillRect(40, 0, 82, 120, 0x403020);
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 10; ++col)
            CmdFillRect(41 + col * 8, 8 + row * 7, 7, 6, static_cast<double>(((row + col) % 7 + 1) * 0x1F2F3F));
    for (int i = 0; i < 16; ++i) CmdFillRect(126 + (i % 4) * 7, 12 + (i / 4) * 7, 6, 6, 0x00C0FF);
    for (int i = 0; i < 62; ++i) CmdFillRect(i % 2 ? 39 : 122, i * 2, 1, 2, 0x808080);
    CmdPrintText(BasicString("SCORE: "), 2, 2);
    CmdPrintNumber(1450, 2, 12);
    CmdPrintText(BasicString("NEXT"), 126, 2);
}

void BM_GameFrame2D(benchmark::State& state) {
    Context();
    for (auto _ : state) {
        DrawGameScene();
        CmdCaptureSprite(0, 0, 0, 160, 120);
        CmdBlitSpriteScaled(0, 0, 0, 320, 240);
        benchmark::DoNotOptimize(gDisplay.backBuffer[320 * 240 - 1]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrame2D);

void BM_Stretch160To320(benchmark::State& state) {
    Context();
    DrawGameScene();
    CmdCaptureSprite(0, 0, 0, 160, 120);
    for (auto _ : state) {
        CmdBlitSpriteScaled(0, 0, 0, 320, 240);
        benchmark::DoNotOptimize(gDisplay.backBuffer[320 * 240 - 1]);
    }
    state.SetBytesProcessed(state.iterations() * 320 * 240 * 2);
}
BENCHMARK(BM_Stretch160To320);

void BM_CopyFrame320x240(benchmark::State& state) {
    OpenGLRevovavi& g = Context();
    DrawGameScene();
    CmdCaptureSprite(1, 0, 0, 320, 240);
    for (auto _ : state) {
        g.BlitSprite(1, 0, 0);
        benchmark::DoNotOptimize(gDisplay.backBuffer[320 * 240 - 1]);
    }
    state.SetBytesProcessed(state.iterations() * 320 * 240 * 2);
}
BENCHMARK(BM_CopyFrame320x240);

}  // namespace

BENCHMARK_MAIN();
