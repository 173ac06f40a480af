// The pocket device's window, full screen, message pump and window procedure
// (see wince_window.h).
#include "platform/wince/wince_window.h"

#include "gfx2d/opengl_revovavi.h"
#include "host/wince/wince_gdi.h"
#include "host/wince/wince_system.h"
#include "host/wince/wince_windows.h"
#include "objects3d/revovavi3d.h"
#include "platform/platform_roles.h"
#include "platform/wince/hardware_keys.h"
#include "platform/wince/shell_libraries.h"
#include "platform/wince/stylus.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_file.h"
#include "platform/wince/wince_program.h"
#include "runtime/engine_log.h"
#include "runtime/engine_singletons.h"
#include "runtime/program_end.h"

// The one window object, null until start-up makes it and again after program end deletes it; the
// input commands pump messages only while it exists.
WinCeWindow* gWinCeWindow = nullptr;
// Set by deactivation and by menu loops; while it is 1, WimMSG does not return once the queue is
// empty but sleeps in 100 ms steps, so the program stands still until the window is active again.
std::uint8_t gWindowPaused = 0;
// Set by WM_CLOSE; from then on WimMSG no longer refreshes the stylus for each message.
std::uint8_t gWindowClosing = 0;
// Set once CreateWinCeWindow has bound the graphics context to the window; WM_PAINT flips the
// display only after that.
std::uint8_t gWindowReady = 0;
// Set by program end and by a start-up that cannot go on; it makes a WM_QUIT end only the current
// pump and makes EndProgramUnlessEnding return.
std::uint8_t gProgramEnding = 0;

namespace {

constexpr wce::DWORD kWindowStyle = 0x00C90000;  // caption, system menu, maximise box
constexpr wce::DWORD kHideShell = 0x2A;          // task bar, input-panel button and start icon hidden
constexpr wce::DWORD kShowShell = 0x15;
// SetWindowPos with these flags changes only the z-order and shows the window, keeping its place
// and size.
constexpr wce::UINT kKeepPlace = wce::SWP_NOSIZE | wce::SWP_NOMOVE | wce::SWP_SHOWWINDOW;
// Compared with the wParam of WM_HOTKEY: that hot key ends the program, and every other hot key is
// swallowed.
constexpr wce::WPARAM kHomeKey = 0x5B;

// The rectangle is read while the shell window is still in its place, so SetFullScreen can later
// move it back; when no such window exists the handle is null and rect is left untouched.
wce::HWND FindShellWindow(const char16_t* className, wce::RECT& rect) {
    const wce::HWND w = wce::FindWindowW(className, nullptr);
    if (w) wce::GetWindowRect(w, &rect);
    return w;
}

// Moves a shell window just below the screen, out of sight.
void HideBelowScreen(wce::HWND w, const wce::RECT& rect, int screenHeight) {
    // A shell window this device lacks has a null handle and is skipped.
    if (!w) return;
    wce::ShowWindow(w, wce::SW_HIDE);
    // The window keeps its size and moves to y equal to the screen height, with no repaint.
    wce::MoveWindow(w, 0, screenHeight, rect.right - rect.left, rect.bottom - rect.top, 0);
}

// Puts a shell window back at the rectangle the constructor saved, repainting it.
void MoveBack(wce::HWND w, const wce::RECT& rect) {
    wce::MoveWindow(w, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 1);
}

// Before the window exists the title is not set.
void SetTitle(const char16_t* title) {
    if (gWinCeWindow && gWinCeWindow->gameWindow) wce::SetWindowTextW(gWinCeWindow->gameWindow, title);
}

// The raw position of a mouse message.
void TakePosition(wce::LPARAM lParam) {
    // The low 16 bits of lParam are x and the high 16 bits are y.
    gStylus.rawX = hostcommon::LowWord(static_cast<std::uintptr_t>(lParam));
    gStylus.rawY = hostcommon::HighWord(static_cast<std::uintptr_t>(lParam));
}

}  // namespace

// The three window flags are cleared, so a new window starts unpaused, open and not ready; the
// shell windows are found before full screen moves them, so their saved rectangles are their
// normal places.
WinCeWindow::WinCeWindow() {
    gWindowPaused = gWindowClosing = gWindowReady = 0;
    LoadShellLibraries(*this);
    fullScreen = 0;
    inputButtonWindow = FindShellWindow(u"MS_SIPBUTTON", inputButtonRect);
    taskBarWindow = FindShellWindow(u"HHTaskBar", taskBarRect);
    inputPanelWindow = FindShellWindow(u"SipWndClass", inputPanelRect);
    screenRect = wce::RECT{0, 0, wce::GetSystemMetrics(wce::SM_CXSCREEN), wce::GetSystemMetrics(wce::SM_CYSCREEN)};
}

// Returns 1 with the window, display, keys, stylus, graphics context and 3D object set up; returns
// 0 when another instance's window exists (setting gAnotherInstance) or when the window cannot be
// made.
int CreateWinCeWindow(WinCeWindow& window, wce::HINSTANCE instance, int width, int height,
                      std::uint8_t landscapeGame) {
    wce::WNDCLASSW windowClass;
    windowClass.style = wce::CS_HREDRAW | wce::CS_VREDRAW;
    windowClass.lpfnWndProc = &WinCeWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = wce::GetStockObject(wce::WHITE_BRUSH);
    windowClass.lpszClassName = kWindowClass;
    wce::RegisterClassW(&windowClass);

    // The window is always portrait.
    wce::RECT rect{0, 0, width < height ? width : height, width < height ? height : width};
    // The portrait rectangle is grown by the frame that kWindowStyle adds; a 320 x 240 game, for
    // example, gives a 240 x 320 rectangle before it is grown.
    wce::AdjustWindowRectEx(&rect, kWindowStyle, 0, 0);
    const int windowWidth = rect.right - rect.left, windowHeight = rect.bottom - rect.top;

    // The search runs before this instance's window is created, so it can only find another
    // instance.
    if (const wce::HWND other = wce::FindWindowW(kWindowClass, kWindowTitle)) {
        wce::SetForegroundWindow(other | 1);
        gAnotherInstance = 1;
        return 0;
    }
    window.gameWindow = wce::CreateWindowExW(0, kWindowClass, kWindowTitle, wce::WS_VISIBLE, 0, 0, windowWidth,
                                             windowHeight, 0, 0, instance, nullptr);
    if (!window.gameWindow) return 0;

    // The display is given the game's own width and height and the landscape flag, not the
    // portrait window's size.
    gWinCeDisplay.Open(window.gameWindow, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                       landscapeGame);
    SetFullScreen(window, 1);
    wce::SetForegroundWindow(window.gameWindow | 1);
    wce::ShowWindow(window.gameWindow, wce::SW_SHOW);
    wce::UpdateWindow(window.gameWindow);
    // Keys are enabled only now because they are bound to the window's handle.
    EnableHardwareKeys(gHardwareKeys, window.gameWindow);
    ResetStylus(gStylus);

    // The context bound to the window replaces the one start-up made, which
    // nothing else holds.
    OpenGLRevovavi* first = gGraphics;
    gGraphics = new OpenGLRevovavi();
    gGraphics->window = window.gameWindow;
    delete first;
    // The 3D object is built on the new context, so it never refers to the deleted one.
    g3D = new Revovavi3D(gGraphics);
    gWindowReady = 1;
    gWindowPaused = 0;
    // gWindowReady is set before this first pump, so paint messages handled here may already flip.
    WimMSG(window);
    gGraphics->SetFrameRateLimit(60);
    return 1;
}

// Acts only when the state changes, so repeated calls do nothing, and it always returns 1; it
// works on the display's window rather than gameWindow.
int SetFullScreen(WinCeWindow& window, std::uint8_t on) {
    const wce::HWND screenWindow = gWinCeDisplay.window;
    const int screenHeight = wce::GetSystemMetrics(wce::SM_CYSCREEN);
    if (on && !window.fullScreen) {
        window.fullScreen = 1;
        wce::SetCapture(screenWindow);
        // SHFullScreen is used only when the shell library supplied it; the shell windows are
        // moved by hand either way.
        if (gShellEntries.SHFullScreen) gShellEntries.SHFullScreen(screenWindow, kHideShell);
        HideBelowScreen(window.taskBarWindow, window.taskBarRect, screenHeight);
        HideBelowScreen(window.inputPanelWindow, window.inputPanelRect, screenHeight);
        HideBelowScreen(window.inputButtonWindow, window.inputButtonRect, screenHeight);
        wce::SetWindowPos(screenWindow, wce::HWND_TOPMOST, 0, 0, wce::GetSystemMetrics(wce::SM_CXSCREEN),
                          screenHeight, wce::SWP_SHOWWINDOW);
        wce::BringWindowToTop(screenWindow);
    } else if (!on && window.fullScreen) {
        window.fullScreen = 0;
        wce::ReleaseCapture();
        if (gShellEntries.SHFullScreen) gShellEntries.SHFullScreen(screenWindow, kShowShell);
        // On the way back the task bar returns, is shown and raised; the input panel returns to
        // its place but stays hidden; its button is shown.
        if (window.taskBarWindow) {
            MoveBack(window.taskBarWindow, window.taskBarRect);
            wce::ShowWindow(window.taskBarWindow, wce::SW_SHOW);
            wce::SetWindowPos(window.taskBarWindow, wce::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
            wce::BringWindowToTop(window.taskBarWindow);
        }
        if (window.inputPanelWindow) {
            MoveBack(window.inputPanelWindow, window.inputPanelRect);
            wce::SetWindowPos(window.inputPanelWindow, wce::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
            wce::BringWindowToTop(window.inputPanelWindow);
            wce::ShowWindow(window.inputPanelWindow, wce::SW_HIDE);
        }
        if (window.inputButtonWindow) {
            MoveBack(window.inputButtonWindow, window.inputButtonRect);
            wce::ShowWindow(window.inputButtonWindow, wce::SW_SHOW);
        }
    }
    return 1;
}

// Keys are disabled and the shell restored first; gameWindow is cleared before DestroyWindow, so
// anything that reads it during destruction finds 0; always returns 1.
int DestroyWinCeWindow(WinCeWindow& window) {
    DisableHardwareKeys(gHardwareKeys);
    SetFullScreen(window, 0);
    if (window.gameWindow) {
        const wce::HWND w = window.gameWindow;
        window.gameWindow = 0;
        wce::DestroyWindow(w);
    }
    gWinCeDisplay.ReleaseBuffers();
    return 1;
}

void WimMSG(WinCeWindow& window) {
    wce::MSG message;
    // Every queued key message of any window is discarded, because keys are read live through the
    // hardware-key layer.
    while (wce::PeekMessageW(&message, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    for (;;) {
        // Only the game window's messages are taken, one at a time, until none is left.
        if (wce::PeekMessageW(&message, window.gameWindow, 0, 0, PM_REMOVE)) {
            if (!gWindowClosing) UpdateStylus(gStylus, 0);
            if (message.message == WM_QUIT) {
                // While the program ends, the quit it posted ends this pump
                // only: program end goes on with its own steps.
                if (gProgramEnding) return;
                LogLine("PostQuitting in WimMSG");
                char text[12];
                LogLine(IntToText(message.message == WM_CLOSE ? 1 : 0, text, 10));
                LogLine(IntToText(message.message == WM_QUIT ? 1 : 0, text, 10));
                // Outside program end a quit is posted again and program end runs, which ends the
                // process.
                wce::PostQuitMessage(0);
                __EndProgram();
            }
            wce::DispatchMessageW(&message);
            continue;
        }
        // When the queue is empty, an active window returns to its caller.
        if (!gWindowPaused) return;
        // The paused program waits for the window to come back: for input.
        const wcehost::InputWait waiting;
        wce::Sleep(100);
    }
}

// The handle is given as an int, or 0 when there is no window.
int GetMainWindowHandle() { return gWinCeWindow ? static_cast<int>(gWinCeWindow->gameWindow) : 0; }

void SetPaused(std::uint8_t flag) {
    if (gWindowPaused != flag) gWindowPaused = flag;
}

// Every message that ends the program goes through EndProgramUnlessEnding, so the ones that arrive
// during program end itself simply return.
wce::LRESULT WinCeWindowProc(wce::HWND window, wce::UINT message, wce::WPARAM wParam, wce::LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            EndProgramUnlessEnding();
            return 0;
        case WM_ACTIVATE:
            // A nonzero low word of wParam means the window became active.
            if (hostcommon::LowWord(wParam) != 0) {
                SetTitle(kActiveTitle);
                SetPaused(0);
            } else {
                SetTitle(kPausedTitle);
                SetPaused(1);
            }
            break;
        case WM_PAINT:
            // A paused program flips no frames of its own, so a repaint shows the display's last
            // frame.
            if (gWindowReady && gWindowPaused) gWinCeDisplay.Flip();
            break;
        case WM_CLOSE:
            gWindowClosing = 1;
            wce::PostQuitMessage(0);
            EndProgramUnlessEnding();
            return 0;
        case WM_QUIT:
            EndProgramUnlessEnding();
            return 0;
        // Returning 1 reports the background as erased, so the white class brush is never painted.
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE:
            // Moves are tracked only while a button is down and the window is not paused.
            if (!gWindowPaused && (gStylus.leftButton || gStylus.rightButton)) {
                TakePosition(lParam);
                UpdateStylus(gStylus, 1);
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            if (!gWindowPaused) {
                // down is 1 for both down messages; the message kind picks the left or the right
                // button.
                const std::uint8_t down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
                if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
                    gStylus.leftButton = down;
                else
                    gStylus.rightButton = down;
                TakePosition(lParam);
                UpdateStylus(gStylus, 0);
            }
            break;
        // A menu loop pauses the program just as deactivation does.
        case WM_ENTERMENULOOP:
            SetPaused(1);
            break;
        case WM_EXITMENULOOP:
            SetPaused(0);
            break;
        case WM_HOTKEY:
            if (wParam == kHomeKey) EndProgramUnlessEnding();
            return 0;
        default:
            break;
    }
    // Messages that only break out of the switch also get the default handling; those that return
    // earlier skip it.
    return wce::DefWindowProcW(window, message, wParam, lParam);
}
