// The display panel, the Game API over it, and the presentation of its frames
// (see wince_panel.h).
#include "host/wince/wince_panel.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/common/frame_png.h"
#include "host/wince/wince_device.h"
#include "host/wince/wince_gdi.h"
#include "host/wince/wince_input.h"
#include "host/wince/wince_windows.h"

namespace wcehost {
namespace {

// Each held-picture pixel becomes a 2×2 block in the window, and window coordinates are divided by
// this to get back to held coordinates. A 320×240 held picture, for example, opens a 640×480
// window.
constexpr int kWindowScale = 2;

// The one process-wide record behind the panel. Ready() sizes the memory from the device's panel,
// the GX calls set the Game API fields, and FrameShown and PumpWindowEvents drive the presentation
// fields.
struct PanelState {
    // Ready compares these five geometry fields with the device's panel and rebuilds the memory
    // when any of them differs.
    Panel panel;                          // as the memory was laid out
    std::unique_ptr<std::uint8_t[]> memory;
    std::size_t size = 0;
    // Nonzero only when a pitch is negative, so that pixels reached with negative offsets from it
    // still fall inside the memory.
    std::size_t zero = 0;                 // offset of pixel (0, 0)
    bool gameApiOpen = false;
    // Counts GXOpenInput calls; GXCloseInput never lowers it.
    int inputOpens = 0;

    bool configured = false;
    hostcommon::FrameSettings settings;
    // Starts at -1, so the first FrameShown makes it frame 0.
    long frameNumber = -1;
    // Makes sure the frame limit posts WM_CLOSE only once, however many frames follow.
    bool closePosted = false;
    // Set before the first attempt, so a window that failed to open is not retried on every frame.
    bool windowTried = false;
    SDL_Window* window = nullptr;
    std::int64_t lastPumpNs = 0;  // steady clock, when the window's events were last read
};

// Allocated and never deleted, so CloseWindowAtExit, registered with atexit, can still reach it
// after static objects have been destroyed.
PanelState& State() {
    static PanelState* state = new PanelState();
    return *state;
}

// The panel's memory for the device's panel, made when first needed and again
// when the device's panel changed.
PanelState& Ready() {
    PanelState& s = State();
    const Panel& p = Device().panel;
    // The memory is kept only if it exists and all five geometry fields match; the panel's
    // rawFrameBuffer and gameApi flags play no part.
    const bool same = s.memory && p.width == s.panel.width && p.height == s.panel.height &&
                      p.bitsPerPixel == s.panel.bitsPerPixel && p.xPitch == s.panel.xPitch &&
                      p.yPitch == s.panel.yPitch;
    if (same) return s;
    s.panel = p;
    const std::int64_t bytesPerPixel = p.bitsPerPixel >= 8 ? p.bitsPerPixel / 8 : 1;
    // The byte span from the first to the last pixel of a row. For pixels below 8 bits the x pitch
    // is ignored, because PanelPixel addresses them as x/2 within a row.
    const std::int64_t across = std::int64_t{p.width - 1} * std::abs(p.bitsPerPixel >= 8 ? p.xPitch : 0);
    const std::int64_t down = std::int64_t{p.height - 1} * std::abs(p.yPitch);
    // The bytes of the last pixel itself, or, for packed 4-bit pixels, of a whole last row at two
    // pixels per byte, rounded up.
    const std::int64_t rowBytes = p.bitsPerPixel >= 8 ? bytesPerPixel : (p.width + 1) / 2;
    // Example: a 240×320 panel at 16 bits with x pitch 2 and y pitch 480 gives 239*2 + 319*480 + 2
    // = 153600 bytes. A 4-bit 240×320 panel with y pitch 120 gives 0 + 38280 + 120 = 38400.
    s.size = static_cast<std::size_t>(across + down + rowBytes);
    // With a negative pitch, pixel (0, 0) sits at the far end. In the 16-bit example with y pitch
    // -480, zero is 153120, so row 319 lands at offset 0.
    s.zero = static_cast<std::size_t>((p.xPitch < 0 && p.bitsPerPixel >= 8 ? across : 0) + (p.yPitch < 0 ? down : 0));
    s.memory.reset(new std::uint8_t[s.size]);
    // Until the program draws, every pixel reads as 0.
    std::memset(s.memory.get(), 0, s.size);
    return s;
}

// Reads the environment on first use unless SetPresentationSettings came first. ResetPanel clears
// configured, so the next call reads the environment again.
const hostcommon::FrameSettings& Settings() {
    PanelState& s = State();
    if (!s.configured) {
        s.settings = hostcommon::FrameSettingsFromEnvironment();
        s.configured = true;
    }
    return s.settings;
}

// Panel pixel (x, y) as RGB565.
std::uint16_t PanelPixel(const PanelState& s, int x, int y) {
    const Panel& p = s.panel;
    const std::uint8_t* zero = s.memory.get() + s.zero;
    if (p.bitsPerPixel == 16) {
        std::uint16_t v;
        // memcpy reads the two bytes at any alignment, in host byte order.
        std::memcpy(&v, zero + std::int64_t{x} * p.xPitch + std::int64_t{y} * p.yPitch, 2);
        return v;
    }
    if (p.bitsPerPixel == 8) {
        const std::uint8_t index = zero[std::int64_t{x} * p.xPitch + std::int64_t{y} * p.yPitch];
        const auto& palette = ScreenPalette();
        std::uint8_t r = index, g = index, b = index;
        // An index past the realised palette becomes the grey of the same value.
        if (index < palette.size()) {
            r = palette[index].peRed;
            g = palette[index].peGreen;
            b = palette[index].peBlue;
        }
        // Packs to RGB565. For example, r=255, g=128, b=0 gives (31<<11)|(32<<5)|0 = 0xFC00.
        return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
    if (p.bitsPerPixel == 4) {
        // Packed two to a byte along the row: x/2 picks the byte, and an even x takes the high
        // nibble.
        const std::uint8_t byte = zero[std::int64_t{y} * p.yPitch + x / 2];
        const int grey = (x % 2 == 0 ? byte >> 4 : byte) & 0x0F;
        // Multiplying by 17 spreads 0..15 over 0..255 (15*17 = 255). Grey 8 becomes 136, which
        // packs as (17<<11)|(34<<5)|17.
        const int g8 = grey * 17;
        return static_cast<std::uint16_t>((g8 >> 3) << 11 | (g8 >> 2) << 5 | (g8 >> 3));
    }
    // Any other depth reads as black.
    return 0;
}

// Whether the player's picture is the panel turned by a quarter.
bool Turned() {
    const Panel& p = Device().panel;
    // Turned when a portrait panel (width < height) is held for landscape, or a landscape panel is
    // held upright.
    return Device().heldLandscape ? p.width < p.height : p.width > p.height;
}

// Used both at exit and by ResetPanel. The early return makes a second call do nothing, and
// quitting the video subsystem balances OpenWindow's init.
void CloseWindowAtExit() {
    PanelState& s = State();
    if (!s.window) return;
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OpenWindow() {
    PanelState& s = State();
    s.windowTried = true;
    // The window is opened at the first shown frame, not at start. On failure it stays headless
    // for the rest of the run, since windowTried is already set.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no window (%s): running headless\n", SDL_GetError());
        return;
    }
    int w = 0, h = 0;
    HeldSize(w, h);
    s.window = SDL_CreateWindow("game_wince", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w * kWindowScale,
                                h * kWindowScale, 0);
    if (!s.window) {
        std::fprintf(stderr, "no window (%s): running headless\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // Registered on each successful open; the null check in CloseWindowAtExit keeps extra
    // registrations harmless after a reset.
    std::atexit(CloseWindowAtExit);
}

// Rebuilds the held picture from panel memory on every frame and scales it by repetition. Both
// loops stop at the surface's size if the surface is smaller than the scaled picture.
void DrawToWindow() {
    SDL_Surface* surface = SDL_GetWindowSurface(State().window);
    if (!surface) return;
    std::vector<std::uint16_t> picture;
    int w = 0, h = 0;
    HeldPicture(picture, w, h);
    // If the surface cannot be locked, this frame is simply not drawn.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    for (int y = 0; y < h * kWindowScale && y < surface->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w * kWindowScale && x < surface->w; ++x) {
            std::uint8_t r, g, b;
            // Each window pixel reads the held pixel it covers. With scale 2, window (5, 3) reads
            // held (2, 1).
            hostcommon::Rgb565ToRgb(picture[static_cast<std::size_t>(y / kWindowScale) * w + x / kWindowScale], r, g, b);
            row[x] = SDL_MapRGB(surface->format, r, g, b);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(State().window);
}

void PostToProgram(std::uint32_t message, std::uintptr_t wParam) {
    // Nothing is posted while the program has no window.
    if (const wce::HWND w = ProgramWindow()) wce::PostMessageW(w, message, wParam, 0);
}

// The order per frame is: number it, open the window on the first frame, draw and read window
// events, let the input script reach this frame, save it, and finally post the close at the limit.
void FrameShown() {
    PanelState& s = State();
    const hostcommon::FrameSettings& settings = Settings();
    ++s.frameNumber;
    if (!settings.headless && !s.windowTried) OpenWindow();
    if (s.window) {
        DrawToWindow();
        PumpWindowEvents();
    }
    // Gets the number after the increment, so script events up to and including this frame take
    // effect now.
    InputFrame(s.frameNumber);
    if (hostcommon::ShouldSaveFrame(settings, s.frameNumber)) {
        std::vector<std::uint16_t> picture;
        int w = 0, h = 0;
        HeldPicture(picture, w, h);
        // The held picture is packed without padding, so its stride equals its width.
        hostcommon::SaveFramePng(settings, s.frameNumber, picture.data(), w, h, w);
    }
    // With maxFrames 100, the close is posted at frame 100, the 101st shown. Later frames keep
    // counting but post nothing more.
    if (settings.maxFrames > 0 && s.frameNumber >= settings.maxFrames && !s.closePosted) {
        s.closePosted = true;
        PostToProgram(WM_CLOSE, 0);
    }
}

}  // namespace

// Ready makes sure memory of the right shape exists before its address is handed out. The pointer
// is pixel (0, 0), so negative pitches reach the rest.
bool DescribeRawFrameBuffer(wce::RawFrameBufferInfo& info) {
    const Panel& p = Device().panel;
    if (!p.rawFrameBuffer) return false;
    PanelState& s = Ready();
    info.wFormat = 1;
    info.wBPP = static_cast<wce::WORD>(p.bitsPerPixel);
    info.pFramePointer = s.memory.get() + s.zero;
    info.cxStride = p.xPitch;
    info.cyStride = p.yPitch;
    info.cxPixels = p.width;
    info.cyPixels = p.height;
    return true;
}

// Counts a frame just as GXEndDraw does, but without requiring the Game API display to be open.
void PanelScanOut() { FrameShown(); }

long LastFrameNumber() { return State().frameNumber; }

void HeldSize(int& width, int& height) {
    const Panel& p = Device().panel;
    // Width and height swap when the picture is turned.
    width = Turned() ? p.height : p.width;
    height = Turned() ? p.width : p.height;
}

void HeldToPanel(int heldX, int heldY, int& panelX, int& panelY) {
    const Panel& p = Device().panel;
    if (!Turned()) {
        panelX = heldX;
        panelY = heldY;
    } else if (p.width < p.height) {
        // A portrait panel held on its side: the game's top is the panel's
        // left edge, its left the panel's bottom.
        panelX = heldY;
        // On a 240×320 panel held landscape, the held picture is 320×240. Held (0, 0) maps to
        // panel (0, 319), and held (319, 0) maps to panel (0, 0).
        panelY = p.height - 1 - heldX;
    } else {
        // On a 320×240 panel held upright, held (0, 0) maps to panel (319, 0).
        panelX = p.width - 1 - heldY;
        panelY = heldX;
    }
}

// Goes through Ready, so the picture always reflects memory shaped like the device's current
// panel. Every pixel goes through HeldToPanel and PanelPixel.
void HeldPicture(std::vector<std::uint16_t>& pixels, int& width, int& height) {
    PanelState& s = Ready();
    HeldSize(width, height);
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int px = 0, py = 0;
            HeldToPanel(x, y, px, py);
            pixels[static_cast<std::size_t>(y) * width + x] = PanelPixel(s, px, py);
        }
    }
}

// Ready frees the old memory when the device's panel changed, so an address from an earlier call
// no longer points into the panel after that.
std::uint8_t* PanelPixelZero() {
    PanelState& s = Ready();
    return s.memory.get() + s.zero;
}

bool GameApiDisplayOpen() { return State().gameApiOpen; }
int GameApiInputOpens() { return State().inputOpens; }

void SetPresentationSettings(const hostcommon::FrameSettings& settings) {
    // Takes precedence over the environment until ResetPanel clears configured.
    State().settings = settings;
    State().configured = true;
}

bool HasWindow() { return State().window != nullptr; }

bool RunsHeadless() { return Settings().headless; }

void PumpWindowEvents() {
    PanelState& s = State();
    if (!s.window) return;
    // The pumps run on every peek; the window's events need not be read more
    // than once a millisecond.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    // Calls within 1,000,000 ns of the last read return at once. Two peeks 0.4 ms apart, for
    // example, read the events only once.
    if (now - s.lastPumpNs < 1000000) return;
    s.lastPumpNs = now;
    SDL_Event event;
    // Drains every pending event on each read.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                PostToProgram(WM_CLOSE, 0);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostToProgram(WM_ACTIVATE, WA_INACTIVE);
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostToProgram(WM_ACTIVATE, WA_ACTIVE);
                // An exposed window makes the program repaint by invalidating its whole window.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED && ProgramWindow())
                    wce::InvalidateRect(ProgramWindow(), nullptr, 0);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped, so a held key gives one down and one up.
                if (!event.key.repeat) WindowKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                // Window coordinates are divided by the scale to give held coordinates, so (101,
                // 57) becomes (50, 28). Motion passes false as the last argument and button
                // changes pass true.
                WindowMouse(event.motion.x / kWindowScale, event.motion.y / kWindowScale,
                            (event.motion.state & SDL_BUTTON_LMASK) != 0, false);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    WindowMouse(event.button.x / kWindowScale, event.button.y / kWindowScale,
                                event.type == SDL_MOUSEBUTTONDOWN, true);
                break;
            default:
                break;
        }
    }
}

// Closes any window and frees the memory, then reallocates it for the device's current panel. The
// last pump time and the stored settings value are kept, but configured is cleared so the settings
// are read again.
void ResetPanel() {
    PanelState& s = State();
    if (s.window) CloseWindowAtExit();
    s.memory.reset();
    s.gameApiOpen = false;
    s.inputOpens = 0;
    s.frameNumber = -1;
    s.closePosted = false;
    s.windowTried = false;
    s.configured = false;
    Ready();
}

}  // namespace wcehost

namespace wce {

int GXOpenDisplay(HWND, DWORD) {
    // Returns 0 when the device offers no Game API; otherwise the memory is made ready before any
    // GXBeginDraw.
    if (!wcehost::Device().panel.gameApi) return 0;
    wcehost::Ready();
    wcehost::State().gameApiOpen = true;
    return 1;
}

int GXCloseDisplay() {
    // Returns 1 only when the display was open, so a second close returns 0. The memory itself is
    // kept.
    const bool was = wcehost::State().gameApiOpen;
    wcehost::State().gameApiOpen = false;
    return was ? 1 : 0;
}

void* GXBeginDraw() {
    // Returns null while the display is closed. The address is pixel (0, 0), not the start of the
    // memory.
    if (!wcehost::State().gameApiOpen) return nullptr;
    return wcehost::PanelPixelZero();
}

int GXEndDraw() {
    if (!wcehost::State().gameApiOpen) return 0;
    // Each successful call shows and numbers one frame.
    wcehost::FrameShown();
    return 1;
}

int GXOpenInput() {
    ++wcehost::State().inputOpens;
    return 1;
}

int GXCloseInput() { return 1; }

GXDisplayProperties GXGetDisplayProperties() {
    // Reads the device's panel directly, without Ready, so the memory need not exist yet.
    const wcehost::Panel& p = wcehost::Device().panel;
    GXDisplayProperties d;
    d.cxWidth = static_cast<DWORD>(p.width);
    d.cyHeight = static_cast<DWORD>(p.height);
    d.cbxPitch = p.xPitch;
    d.cbyPitch = p.yPitch;
    d.cBPP = p.bitsPerPixel;
    d.ffFormat = 0;
    return d;
}

// These accept every call and change nothing.
int GXSuspend() { return 1; }
int GXResume() { return 1; }
int GXSetViewport(DWORD, DWORD, DWORD, DWORD) { return 1; }
BOOL GXIsDisplayDRAMBuffer() { return FALSE; }

}  // namespace wce
