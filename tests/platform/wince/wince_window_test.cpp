// The game window: its creation, full screen on the shell, the message pump
// and the window procedure with its pause.
#include "platform/wince/wince_window.h"

#include <gtest/gtest.h>

#include "host/common/message_queue.h"
#include "host/wince/wince_input.h"
#include "host/wince/wince_panel.h"
#include "host/wince/wince_windows.h"
#include "runtime/program_end.h"
#include "tests/platform/wince/wince_test_support.h"
#include "tests/support/child_process.h"

namespace {

class WindowTest : public wincetest::PocketDevice {
protected:
    // Reads the game window's title from the host's message tables.
    static std::string Title() { return hostcommon::Messages().Title(gWinCeWindow->gameWindow); }
    // Only queues the message; nothing happens until a pump or a dispatch takes it.
    static void Post(wce::UINT message, wce::WPARAM w = 0, wce::LPARAM l = 0) {
        wce::PostMessageW(gWinCeWindow->gameWindow, message, w, l);
    }
};

TEST_F(WindowTest, CreationMakesAPortraitWindowTheScreenAndTheContexts) {
    // A 320 by 240 request is turned into a portrait window 240 wide and 320 tall, as the
    // rectangle checks below show.
    OpenWindow(320, 240);
    const wce::HWND w = gWinCeWindow->gameWindow;
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Title(), "Quarvel Game");
    EXPECT_EQ(hostcommon::Messages().ClassName(w), "Quarvel");
    EXPECT_TRUE(gWinCeDisplay.HasBuffers());
    EXPECT_EQ(gWinCeDisplay.window, w);
    EXPECT_NE(gGraphics, nullptr);
    EXPECT_NE(g3D, nullptr);
    EXPECT_EQ(gWindowReady, 1);
    EXPECT_EQ(gHardwareKeys.window, w);
    // A frame period of 1000 / 60 ms, about 16.67 ms.
    EXPECT_DOUBLE_EQ(gGraphics->framePeriod, 1000.0 / 60.0);
    // Full screen: the window covers the screen, the shell is out of sight.
    wce::RECT r;
    ASSERT_TRUE(wce::GetWindowRect(w, &r));
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 320);
    EXPECT_EQ(wcehost::LastFullScreenState(), 0x2Au);
    EXPECT_EQ(wce::GetCapture(), w);
    // In full screen the task bar is hidden and pushed to top 320, just below the 320-tall screen.
    const wce::HWND bar = wcehost::ShellWindow("HHTaskBar");
    EXPECT_FALSE(hostcommon::Messages().IsVisible(bar));
    ASSERT_TRUE(wce::GetWindowRect(bar, &r));
    EXPECT_EQ(r.top, 320);

    // Twice on changes nothing; off brings the shell back; off again nothing.
    EXPECT_EQ(SetFullScreen(*gWinCeWindow, 1), 1);
    // Turning full screen off shows the bar again at top 0 and releases the capture, while the
    // input panel stays hidden.
    EXPECT_EQ(SetFullScreen(*gWinCeWindow, 0), 1);
    EXPECT_EQ(wcehost::LastFullScreenState(), 0x15u);
    EXPECT_TRUE(hostcommon::Messages().IsVisible(bar));
    EXPECT_FALSE(hostcommon::Messages().IsVisible(wcehost::ShellWindow("SipWndClass")));
    ASSERT_TRUE(wce::GetWindowRect(bar, &r));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(wce::GetCapture(), 0u);
    EXPECT_EQ(SetFullScreen(*gWinCeWindow, 0), 1);
}

TEST_F(WindowTest, WithoutAShellFullScreenStillCoversTheScreen) {
    // The absences are set before the windows are reset and the game window is made, so creation
    // meets a device without a shell.
    wcehost::Device().absent = {"shell", "aygshell.dll"};
    wcehost::ResetWindows();
    OpenWindow();
    EXPECT_EQ(gWinCeWindow->taskBarWindow, 0u);
    EXPECT_EQ(wcehost::LastFullScreenState(), 0u);
    EXPECT_EQ(gWinCeWindow->fullScreen, 1);
}

TEST_F(WindowTest, DeactivationPausesRetitlesAndIgnoresThePen) {
    OpenWindow();
    // The reactivation comes from outside while the pump waits: the input
    // script moves on after the program has slept a while.
    wcehost::InputScript script;
    std::string error;
    // The script activates the window again only after the program has slept, so the pump's pause
    // loop is what advances the clock.
    ASSERT_TRUE(script.Parse("1 activate\n", error)) << error;
    wcehost::UseInputScript(script);
    // The deactivation and the pen press are queued together; the press is taken while paused and
    // has no effect.
    Post(WM_ACTIVATE, WA_INACTIVE);
    Post(WM_LBUTTONDOWN, 1, hostcommon::MakeLongParam(5, 5));
    const double before = ClockMs();
    WimMSG(*gWinCeWindow);
    EXPECT_DOUBLE_EQ(ClockMs() - before, 900.0) << "nine sleeps of 100 ms, then the activation";
    EXPECT_EQ(gWindowPaused, 0);
    EXPECT_EQ(Title(), "Quarvel");
    EXPECT_EQ(gStylus.leftButton, 0) << "the pen was ignored while paused";
    Post(WM_ACTIVATE, WA_INACTIVE);
    // Dispatching a null message takes nothing from the queue, so the deactivation is still there
    // to be peeked and dispatched.
    wce::DispatchMessageW(nullptr);
    wce::MSG m;
    ASSERT_TRUE(wce::PeekMessageW(&m, 0, 0, 0, PM_REMOVE));
    wce::DispatchMessageW(&m);
    EXPECT_EQ(Title(), "Quarvel <pause>");
    EXPECT_EQ(gWindowPaused, 1);
}

TEST_F(WindowTest, ThePumpDropsKeyMessagesAndFeedsTheStylus) {
    OpenWindow();
    // The key message this posts is taken from the queue by the pump and has no effect.
    wcehost::SetKey(0x0D, true);  // posts WM_KEYDOWN to the window
    // Window point (x, y) becomes screen (319 - y, x): (10, 300) gives screenX 19 and screenY 10.
    Post(WM_LBUTTONDOWN, 1, hostcommon::MakeLongParam(10, 300));
    WimMSG(*gWinCeWindow);
    wce::MSG m;
    EXPECT_FALSE(wce::PeekMessageW(&m, 0, 0, 0, PM_NOREMOVE)) << "everything taken, key messages dropped";
    EXPECT_EQ(gStylus.leftButton, 1);
    EXPECT_EQ(gStylus.screenX, 19);
    EXPECT_EQ(gStylus.screenY, 10);
    // A move with a button down accumulates; with none it changes nothing.
    Post(WM_MOUSEMOVE, 1, hostcommon::MakeLongParam(10, 290));
    WimMSG(*gWinCeWindow);
    EXPECT_EQ(gStylus.movementX, 10);
    Post(WM_LBUTTONUP, 0, hostcommon::MakeLongParam(10, 290));
    // After the button is released, a move to (100, 100) leaves screenX at 29.
    Post(WM_MOUSEMOVE, 0, hostcommon::MakeLongParam(100, 100));
    WimMSG(*gWinCeWindow);
    EXPECT_EQ(gStylus.leftButton, 0);
    EXPECT_EQ(gStylus.screenX, 29);
    // The right button works the same way.
    Post(WM_RBUTTONDOWN, 0, hostcommon::MakeLongParam(20, 20));
    WimMSG(*gWinCeWindow);
    EXPECT_EQ(gStylus.rightButton, 1);
}

// Answers 0 to every message; it serves as the window procedure of the second class.
std::intptr_t QuietWindow(hostcommon::WindowId, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

TEST_F(WindowTest, TheGraphicsContextsPumpDispatchesItsWindowsMessagesOnly) {
    EXPECT_EQ(GetMainWindowHandle(), 0) << "no window yet";
    OpenWindow();
    const wce::HWND w = gWinCeWindow->gameWindow;
    EXPECT_EQ(GetMainWindowHandle(), static_cast<int>(w));
    wce::WNDCLASSW c;
    c.lpfnWndProc = &QuietWindow;
    c.lpszClassName = u"Other";
    wce::RegisterClassW(&c);
    const wce::HWND other = wce::CreateWindowExW(0, u"Other", u"o", 0, 0, 0, 10, 10, 0, 0, 0x10000, nullptr);
    ASSERT_NE(other, 0u);
    // A message for the other window, which the graphics pump must leave in the queue.
    wce::PostMessageW(other, WM_USER, 0, 0);
    Post(WM_LBUTTONDOWN, 1, hostcommon::MakeLongParam(10, 300));
    Post(WM_LBUTTONUP, 0, hostcommon::MakeLongParam(20, 300));
    // Both pen messages are dispatched: the up clears leftButton, screenX 19 comes from y = 300
    // and screenY 20 from the up's x.
    EXPECT_EQ(gGraphics->PumpMessages(), 1);
    EXPECT_EQ(gStylus.leftButton, 0) << "both dispatched";
    EXPECT_EQ(gStylus.screenX, 19);
    EXPECT_EQ(gStylus.screenY, 20);
    wce::MSG m;
    EXPECT_FALSE(wce::PeekMessageW(&m, w, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(wce::PeekMessageW(&m, other, 0, 0, PM_NOREMOVE)) << "another window's message waits";
    wce::DestroyWindow(other);
}

TEST_F(WindowTest, WhilePausedPaintingShowsTheLastFrameAgain) {
    OpenWindow();
    const long frames = wcehost::LastFrameNumber();
    // Not paused, a paint presents no frame; paused, it presents one more frame.
    wce::SendMessageW(gWinCeWindow->gameWindow, WM_PAINT, 0, 0);
    EXPECT_EQ(wcehost::LastFrameNumber(), frames) << "not paused: no redraw";
    gWindowPaused = 1;
    wce::SendMessageW(gWinCeWindow->gameWindow, WM_PAINT, 0, 0);
    EXPECT_EQ(wcehost::LastFrameNumber(), frames + 1);
    // The background erase returns 1 and hot key 0x72 returns 0; leaving the menu loop clears the
    // pause.
    EXPECT_EQ(wce::SendMessageW(gWinCeWindow->gameWindow, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(wce::SendMessageW(gWinCeWindow->gameWindow, WM_HOTKEY, 0x72, 0), 0) << "other hot keys are swallowed";
    wce::SendMessageW(gWinCeWindow->gameWindow, WM_ENTERMENULOOP, 0, 0);
    EXPECT_EQ(gWindowPaused, 1);
    wce::SendMessageW(gWinCeWindow->gameWindow, WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(gWindowPaused, 0);
}

TEST_F(WindowTest, TheHomeKeyClosingAndAQuitEndTheProgram) {
    // Each of these messages, sent with 0x5B as its word parameter, ends the child with status 0
    // through program end, never returning to the _Exit(77).
    for (const wce::UINT message : {WM_HOTKEY, WM_CLOSE, WM_QUIT, WM_DESTROY}) {
        SCOPED_TRACE(message);
        const testsupport::ChildResult r = testsupport::RunInChild([&] {
            OpenWindow();
            wce::SendMessageW(gWinCeWindow->gameWindow, message, 0x5B, 0);
            std::_Exit(77);
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0) << "program end, not a return";
    }
}

TEST_F(WindowTest, AnotherInstancesWindowIsBroughtForward) {
    OpenWindow();  // this process holds the window's lock in the device root
    const testsupport::ChildResult r = testsupport::RunInChild([] {
        // A second program on the same device: nothing of the first's in its
        // own tables.
        wcehost::ResetWindows();
        // Clearing the host windows and gWinCeWindow makes the child look like a second program
        // that shares only the device root and its lock.
        gWinCeWindow = nullptr;
        WinCeWindow window;
        const int made = CreateWinCeWindow(window, 0x10000, 320, 240, 1);
        // Success means creation returned 0, made no game window and asked once to bring the other
        // instance forward.
        std::_Exit(made == 0 && window.gameWindow == 0 && wcehost::Device().foregroundRequests == 1 ? 0 : 1);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
