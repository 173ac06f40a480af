// Presentation of the simulated screen: window, frame counting, frame saving,
// the window's events (see gp2x_presentation.h).
#include "host/gp2x/gp2x_presentation.h"

#include "host/gp2x/input_script.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/common/frame_png.h"
#include "host/common/setting_values.h"
#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/machine_state.h"

namespace gp2xhost {

namespace {

// One full screen of RGB565, 320 × 240 × 2 = 153,600 bytes. A shown address counts as a frame only
// when all of these bytes lie in upper memory.
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 2;

struct Presentation {
    bool configured = false;
    PresentationSettings settings;
    // Stays -1 until the first ShowFrame, which makes it 0. That first change is also what
    // triggers the one-time reading of every setting.
    long frameNumber = -1;
    std::uint32_t shownAddress = 0;
    // Set by the first window attempt, whether it works or not, so a failed window is never tried
    // again and the run stays headless.
    bool windowTried = false;
    SDL_Surface* window = nullptr;
    ProgramEndHandler endHandler = nullptr;
    WindowEventHook eventHook = nullptr;
};

// Made on first use and never destroyed: frames may still be shown while the
// process exits.
Presentation& State() {
    static Presentation* state = new Presentation();
    return *state;
}

const PresentationSettings& Settings() {
    Presentation& s = State();
    // The environment is read lazily, and only when SetPresentationSettings has not already
    // supplied settings.
    if (!s.configured) {
        s.settings = PresentationSettingsFromEnvironment();
        s.configured = true;
    }
    return s.settings;
}

// The frame buffer at a physical address, or null when it does not lie wholly
// in memory.
const std::uint16_t* FrameAt(std::uint32_t physical) {
    // Odd addresses are refused because the buffer is read as 16-bit pixels.
    if (physical & 1u) return nullptr;
    return reinterpret_cast<const std::uint16_t*>(UpperMemoryAt(physical, kFrameBytes));
}

void EndProgram() {
    // The handler is expected not to return; if it does, or none is set, the process exits with
    // status 0.
    if (ProgramEndHandler handler = State().endHandler) handler();
    std::exit(0);
}

void CloseWindowAtExit() {
    Presentation& s = State();
    if (!s.window) return;
    s.window = nullptr;
    // Registered through atexit by a successful OpenWindow, which runs at most once, so it is
    // registered at most once. Clearing the pointer first makes HasWindow false from here on.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OpenWindow() {
    Presentation& s = State();
    s.windowTried = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no window (%s): running headless\n", SDL_GetError());
        return;
    }
    SDL_WM_SetCaption("game_gp2x", "game_gp2x");
    s.window = SDL_SetVideoMode(kScreenWidth * kWindowScale, kScreenHeight * kWindowScale, 32, SDL_SWSURFACE);
    if (!s.window) {
        std::fprintf(stderr, "no window (%s): running headless\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // Turns on character translation so that key events carry the typed character in
    // WindowEvent::unicode.
    SDL_EnableUNICODE(1);
    std::atexit(CloseWindowAtExit);
}

void DrawToWindow(const std::uint16_t* frame) {
    SDL_Surface* w = State().window;
    // If the surface cannot be locked, this frame is not drawn at all.
    if (SDL_MUSTLOCK(w) && SDL_LockSurface(w) != 0) return;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            Uint8 r, g, b;
            // A null frame, meaning an address outside memory, is drawn black.
            hostcommon::Rgb565ToRgb(frame ? frame[y * kScreenWidth + x] : 0, r, g, b);
            const Uint32 colour = SDL_MapRGB(w->format, r, g, b);
            // Each screen pixel fills a kWindowScale × kWindowScale block. For example, screen
            // pixel (10, 5) fills window rows 10 and 11 at columns 20 and 21.
            for (int dy = 0; dy < kWindowScale; ++dy) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(w->pixels) +
                                                      (y * kWindowScale + dy) * w->pitch);
                for (int dx = 0; dx < kWindowScale; ++dx) row[x * kWindowScale + dx] = colour;
            }
        }
    }
    if (SDL_MUSTLOCK(w)) SDL_UnlockSurface(w);
    SDL_Flip(w);
}

WindowEvent MouseEvent(WindowEvent::Kind kind, int x, int y, int button) {
    WindowEvent e;
    e.kind = kind;
    // Window positions are divided down to screen pixels by integer division: (101, 57) becomes
    // (50, 28).
    e.x = x / kWindowScale;
    e.y = y / kWindowScale;
    e.button = button;
    return e;
}

}  // namespace

void SetPresentationSettings(const PresentationSettings& settings) {
    Presentation& s = State();
    s.settings = settings;
    s.configured = true;
}

long LastFrameNumber() { return State().frameNumber; }
std::uint32_t ShownFrameAddress() { return State().shownAddress; }
bool HasWindow() { return State().window != nullptr; }

bool CopyShownFrame(std::vector<std::uint16_t>& pixels) {
    const std::uint16_t* frame = State().frameNumber >= 0 ? FrameAt(State().shownAddress) : nullptr;
    // The buffer is always resized to a full screen of zeros, so on a false return the caller
    // holds a black screen.
    pixels.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
    if (!frame) return false;
    std::copy(frame, frame + pixels.size(), pixels.begin());
    return true;
}

ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler) {
    ProgramEndHandler previous = State().endHandler;
    State().endHandler = handler;
    // The previous handler is returned so that a caller can put it back.
    return previous;
}

WindowEventHook SetWindowEventHook(WindowEventHook hook) {
    WindowEventHook previous = State().eventHook;
    State().eventHook = hook;
    return previous;
}

void PumpWindowEvents() {
    Presentation& s = State();
    if (!s.window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        WindowEvent e;
        switch (event.type) {
            case SDL_QUIT:
                // The close button ends the program just as the frame limit does. Event kinds not
                // handled here are dropped without reaching the hook.
                EndProgram();
                continue;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.kind = event.type == SDL_KEYDOWN ? WindowEvent::kKeyDown : WindowEvent::kKeyUp;
                e.key = event.key.keysym.sym;
                e.modifiers = event.key.keysym.mod;
                e.unicode = event.key.keysym.unicode;
                break;
            case SDL_MOUSEMOTION:
                e = MouseEvent(WindowEvent::kMouseMove, event.motion.x, event.motion.y, 0);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e = MouseEvent(event.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::kMouseButtonDown
                                                                 : WindowEvent::kMouseButtonUp,
                               event.button.x, event.button.y, event.button.button);
                break;
            default:
                continue;
        }
        // Events that arrive while no hook is installed are consumed and lost.
        if (s.eventHook) s.eventHook(e);
    }
}

// Every setting of the host is read before the first frame is shown, so that a
// bad one ends the program before a window opens or a frame is saved.
void ReadSettingsAtStart() {
    Settings();
    Devices();
    hostcommon::PinnedClockSetting();
    LoadInputScriptSetting();
}

void ShowFrame(std::uint32_t physical) {
    Presentation& s = State();
    // Runs only before frame 0, so a bad setting ends the program before any window opens or frame
    // is saved.
    if (s.frameNumber < 0) ReadSettingsAtStart();
    const PresentationSettings& settings = Settings();
    ++s.frameNumber;
    s.shownAddress = physical;
    const std::uint16_t* frame = FrameAt(physical);
    // The window is attempted once, on the first frame that is not headless.
    if (!settings.headless && !s.windowTried) OpenWindow();
    if (s.window) {
        DrawToWindow(frame);
        PumpWindowEvents();
    }
    // What the program reads while it makes the next frame: the input
    // script's events up to this one.
    InputFrame(s.frameNumber);
    if (hostcommon::ShouldSaveFrame(settings, s.frameNumber))
        hostcommon::SaveFramePng(settings, s.frameNumber, frame, kScreenWidth, kScreenHeight, kScreenWidth);
    // With a limit of 3, frames 0 to 3 are all shown and saved, so four frames in total, and the
    // program ends after frame 3.
    if (settings.maxFrames && s.frameNumber >= *settings.maxFrames) EndProgram();
}

}  // namespace gp2xhost
