// Presentation of the simulated handheld's screen.
//
// Whenever the display start address is written, the frame buffer it points to
// is "on screen": it is drawn into a window through SDL 1.2 when a display is
// there (twice the handheld's size), and kept headless otherwise or when asked.
// Either way frames are counted: the picture shown when the display is opened
// is frame 0, and every later page flip shows frame 1, 2, ...; chosen frames are
// saved as PNG and a run can end after a number of frames.
//
// Set by the environment when the first frame is shown: GAME_HEADLESS,
// GAME_MAX_FRAMES, GAME_SAVE_FRAMES and GAME_FRAME_DIR, read as for every host
// layer (host/common/frame_settings.h), together with every other setting of
// the host, so that a bad one is refused before anything is shown.
//
// The presentation owns the window and its event pump: key and mouse events go
// to the hook that the input layer installs, and the window's close button ends
// the program as the exit combination does.
#pragma once

#include <cstdint>
#include <vector>

#include "host/common/frame_settings.h"

namespace gp2xhost {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;
inline constexpr int kWindowScale = 2;

using PresentationSettings = hostcommon::FrameSettings;

// What the environment asks for (see above); a bad value ends the program
// with exit status 2.
inline PresentationSettings PresentationSettingsFromEnvironment() {
    return hostcommon::FrameSettingsFromEnvironment();
}
// Replaces the settings (tests); otherwise the environment's apply.
void SetPresentationSettings(const PresentationSettings& settings);

// The number of the last frame shown, -1 before the first.
long LastFrameNumber();
// The physical address of the frame buffer on screen (0 before the first).
std::uint32_t ShownFrameAddress();
// Copies the frame on screen (320 x 240 RGB565); false when the shown address
// does not lie in memory (the screen is then black) or nothing was shown yet.
bool CopyShownFrame(std::vector<std::uint16_t>& pixels);
bool HasWindow();

// Called to end the program (frame limit reached, window closed).  It is not
// expected to return; when no handler is set, or it returns, the process exits
// with status 0.
using ProgramEndHandler = void (*)();
ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler);

// A key or mouse event of the window, mouse positions in screen pixels.
struct WindowEvent {
    enum Kind { kKeyDown, kKeyUp, kMouseMove, kMouseButtonDown, kMouseButtonUp };
    Kind kind = kKeyDown;
    int key = 0;            // SDL 1.2 key symbol (SDLKey)
    int modifiers = 0;      // SDL 1.2 modifier bits (SDLMod)
    std::uint16_t unicode = 0;
    int x = 0, y = 0;       // mouse position
    int button = 0;         // 1 left, 2 middle, 3 right, 4 and 5 the wheel
};
using WindowEventHook = void (*)(const WindowEvent& event);
// Installs the receiver of the window's events; returns the previous one.
WindowEventHook SetWindowEventHook(WindowEventHook hook);
// Handles the window's pending events (also done whenever a frame is shown).
void PumpWindowEvents();

}  // namespace gp2xhost
