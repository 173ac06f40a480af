// The pocket device's one window: WinCeWindow, its creation (which also opens
// the screen and makes the graphics and 3D contexts), full screen on the
// device's shell (task bar, input panel and its button moved out of sight),
// the message pump WimMSG that every frame runs, the window procedure, and the
// pause that follows the window's deactivation.
//
// Keys do not come through messages (they are read live, hardware_keys.h);
// the stylus does (stylus.h).  While the program ends, a WM_QUIT that the pump
// takes out ends the pump, not the process, so every step of program end runs.
// The window's handle is what GetMainWindowHandle (runtime/program_end.h)
// answers here, and the graphics context made with the window is bound to it.
#pragma once

#include <cstdint>

#include "host/wince/wince_types.h"

struct WinCeWindow {
    WinCeWindow();

    wce::RECT screenRect;        // 0, 0, screen width, screen height
    wce::RECT inputPanelRect;
    wce::RECT inputButtonRect;
    wce::RECT taskBarRect;
    wce::HWND inputButtonWindow = 0;
    wce::HWND taskBarWindow = 0;
    wce::HWND inputPanelWindow = 0;
    std::uint8_t fullScreen = 0;
    std::uint8_t closeControl = 1;  // the flip shows and honours the close control
    wce::HWND gameWindow = 0;
    wce::HMODULE m_hGAPI = 0;
    wce::HMODULE m_hAYGSHELL = 0;
};

// The window object start-up makes (null before).
extern WinCeWindow* gWinCeWindow;

// Process-wide window state, 0 at load.
extern std::uint8_t gWindowPaused;   // WimMSG waits, the stylus ignores the pen
extern std::uint8_t gWindowClosing;  // WM_CLOSE arrived: WimMSG stops refreshing the stylus
extern std::uint8_t gWindowReady;    // the contexts exist: WM_PAINT redraws
// Set by program end: a WM_QUIT that WimMSG takes out ends the pump only.
extern std::uint8_t gProgramEnding;

// The window's class and titles.
inline constexpr const char16_t* kWindowClass = u"Quarvel";
inline constexpr const char16_t* kWindowTitle = u"Quarvel Game";
inline constexpr const char16_t* kActiveTitle = u"Quarvel";
inline constexpr const char16_t* kPausedTitle = u"Quarvel <pause>";

// 1 when the window exists and everything is set up; 0 when another
// instance's window was found (brought forward) or the window could not be
// made.
int CreateWinCeWindow(WinCeWindow& window, wce::HINSTANCE instance, int width, int height,
                      std::uint8_t landscapeGame);
int SetFullScreen(WinCeWindow& window, std::uint8_t on);
int DestroyWinCeWindow(WinCeWindow& window);
// Drops pending key messages, dispatches the rest, and waits while paused.
void WimMSG(WinCeWindow& window);
wce::LRESULT WinCeWindowProc(wce::HWND window, wce::UINT message, wce::WPARAM wParam, wce::LPARAM lParam);
void SetPaused(std::uint8_t flag);
