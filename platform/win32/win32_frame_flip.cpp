// The desktop's frame flip and the main window's procedure.
//
// The flip takes the frame time, waits while the program is paused, polls the
// input, ends the program on its exit keys, keeps looping music alive,
// presents the frame (which is also the frame limiter and the message pump)
// and resets the per-frame drawing state.  The window procedure ends the
// program when the window is closed and pauses it while another window has the
// focus (only while the debug flag is 0).  Messages are handled only inside
// the pumps, on the main thread.
#include "host/common/window_messages.h"
#include "host/win32/desktop_window.h"
#include "objects3d/commands3d.h"
#include "objects3d/revovavi3d.h"
#include "platform/graphics_context.h"
#include "platform/win32/debugger_hook.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_program.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/frame_times.h"
#include "runtime/program_end.h"

namespace {

constexpr std::uint32_t kScClose = 0xF060;
constexpr std::uint32_t kScScreenSave = 0xF140;
constexpr std::uint32_t kScMonitorPower = 0xF170;
constexpr std::uint32_t kPausedSleepMs = 100;
constexpr int kEscape = 1, kExitKey = 129, kLeftAlt = 56, kF4 = 62;

void SetTitle(bool paused) {
    BasicString title(gProjectName);
    if (paused) title.AppendText(" <pause>");
    win32host::SetWindowTitle(gMainWindow, title.CStr());
}

}  // namespace

void EndProgramFromFlip() {
    SetErrorCode(0);
    __EndProgram();
}

void CmdFlipFrame() {
    // The debugger hook hid the window while the program stood at a line.
    if (gProjectOptions.debug != 0 && gWindowHiddenByDebugger) {
        gWindowHiddenByDebugger = false;
        win32host::ShowDesktopWindow(gMainWindow, true);
    }
    StampFrameTime();
    while (gPaused) {
        RunMusicCheck();
        if (gGraphics) gGraphics->PumpMessages();
        SleepMs(kPausedSleepMs);
    }
    if (gInput) {
        gInput->PollButtons();
        gInput->firstRead = 1;
        if (gExitCombination) {
            if (gInput->KeyDown(kExitKey)) EndProgramFromFlip();
            if (gInput->KeyDown(kEscape)) EndProgramFromFlip();
        }
        if (gInput->KeyDown(kLeftAlt) && gInput->KeyDown(kF4)) EndProgramFromFlip();
    }
    if (g3D) g3D->SetFrameFlag(0);
    RunMusicCheck();
    if (!gGraphics) return;
    gGraphics->PumpMessages();
    gGraphics->PresentFrame();

    // Every frame starts plain: no blending, full alpha, background slot 0,
    // the whole screen as viewport, 3D texture mode 0, no shader program.
    ApplyBlendFactor(0.0f);
    gGraphics->BlitBackground(0);
    gGraphics->SetViewport(0, 0, 0, 0);
    SetTextureMode3D(0);
    UseShader3D(-1);
}

std::intptr_t MainWindowProc(hostcommon::WindowId window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    switch (message) {
        case WM_CLOSE:
            // The error state stays as it is.
            __EndProgram();
        case WM_SYSCOMMAND: {
            const std::uint32_t command = static_cast<std::uint32_t>(wParam) & 0xFFF0u;
            if (command == kScScreenSave || command == kScMonitorPower) return 0;
            if (command == kScClose) __EndProgram();
            return hostcommon::DefaultWindowProcedure(window, message, wParam, lParam);
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_ACTIVATE: {
            const std::uint16_t state = hostcommon::LowWord(wParam);
            if (gProjectOptions.debug != 0 || !gPauseOnDeactivate) return 0;
            if (state == WA_INACTIVE) {
                SetTitle(true);
                gPaused = 1;
            } else if (state == 1 || state == 2) {
                SetTitle(false);
                gPaused = 0;
            }
            return 0;
        }
        default:
            return hostcommon::DefaultWindowProcedure(window, message, wParam, lParam);
    }
}
