// A program on the simulated handheld that draws into the display and flips,
// for the end-to-end tests of the presentation.  The first argument picks what
// it does:
//   frames   draws three frames (fills, lines, blends), flipping after each
//   forever  flips empty frames until something ends the program
//   window   draws the first frame, checks that the window shows it, passes a
//            key and a mouse event through the window's hook, then closes the
//            window, which ends the program
#include <SDL/SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/gp2x/gp2x_presentation.h"
#include "platform/gp2x/gp2x_display.h"
#include "runtime/engine_startup.h"

namespace {

void DrawFrame(int n) {
    Gp2xDisplay& d = gDisplay;
    switch (n) {
        case 1:
            d.FillRect(10, 20, 50, 30, 0xF800);
            d.FillRect(100, 50, -20, 10, 0x07E0);
            d.PlotLine(0, 100, 319, 100, 0xFFFF);
            d.PlotLine(200, 0, 200, 239, 0x001F);
            d.PlotLine(0, 0, 5, 2, 0xFFE0);
            d.SetBlendMode(-128);
            d.FillRect(20, 30, 20, 10, 0x001F);
            d.FillRect(50, 40, 20, 5, 0x001F);
            break;
        case 2:
            d.SetBlendMode(128);
            d.FillRect(0, 0, 320, 240, 0xF81F);
            d.SetBlendMode(255);
            d.PlotLine(10, 10, 10, 20, 0xF800);
            d.SetBlendMode(0);
            d.originX = d.originY = 100;
            d.clipWidth = d.clipHeight = 50;
            d.FillRect(-10, -10, 100, 100, 0x07E0);
            d.PlotLine(0, 0, 60, 0, 0xFFFF);
            d.originX = d.originY = 0;
            d.clipWidth = 320;
            d.clipHeight = 240;
            break;
        case 3:
            d.FillRect(300, 230, 50, 50, 0xFFFF);
            d.PlotLine(-5, 235, 5, 235, 0xF800);
            break;
        default:
            break;
    }
}

// What the frame present does after showing a frame.
void FlipAndPrepare() {
    gDisplay.Flip();
    gDisplay.ClearBackBuffer();
}

bool WindowShowsTheFrame() {
    std::vector<std::uint16_t> frame;
    if (!gp2xhost::CopyShownFrame(frame)) return false;
    SDL_Surface* s = SDL_GetVideoSurface();
    if (!s || s->w != 640 || s->h != 480 || s->format->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool same = true;
    for (int y = 0; y < 480 && same; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 640; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], s->format, &r, &g, &b);
            std::uint16_t p = frame[(y / 2) * 320 + x / 2];
            if (r != ((p >> 11) << 3) || g != (((p >> 5) & 0x3F) << 2) || b != ((p & 0x1F) << 3)) {
                same = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return same;
}

void PrintEvent(const gp2xhost::WindowEvent& e) {
    switch (e.kind) {
        case gp2xhost::WindowEvent::kKeyDown:
            std::printf("key down %d\n", e.key);
            break;
        case gp2xhost::WindowEvent::kMouseMove:
            std::printf("mouse move %d %d\n", e.x, e.y);
            break;
        case gp2xhost::WindowEvent::kMouseButtonDown:
            std::printf("mouse down %d at %d %d\n", e.button, e.x, e.y);
            break;
        default:
            std::printf("other event\n");
            break;
    }
}

int RunWindow() {
    std::printf("window %d\n", gp2xhost::HasWindow() ? 1 : 0);
    DrawFrame(1);
    FlipAndPrepare();
    std::printf("window shows frame 1: %s\n", WindowShowsTheFrame() ? "yes" : "no");

    gp2xhost::SetWindowEventHook(PrintEvent);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 61;
    SDL_PushEvent(&e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 640 - 1;
    e.button.y = 10;
    SDL_PushEvent(&e);
    gp2xhost::PumpWindowEvents();
    std::fflush(stdout);

    // The close button ends the program at the next look at the window.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    FlipAndPrepare();
    std::printf("still running after close\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "frames";
    gProjectOptions.debug = 1;  // so that program end writes its report
    gDisplay.Open(0, 320, 240, 0);
    std::fflush(stdout);
    if (std::strcmp(mode, "window") == 0) return RunWindow();
    if (std::strcmp(mode, "forever") == 0) {
        for (long n = 1;; ++n) {
            FlipAndPrepare();
            std::printf("flipped %ld\n", n);
            std::fflush(stdout);
        }
    }
    for (int n = 1; n <= 3; ++n) {
        DrawFrame(n);
        FlipAndPrepare();
    }
    std::printf("done\n");
    return 0;
}
