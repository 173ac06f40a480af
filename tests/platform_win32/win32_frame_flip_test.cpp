// The main window's procedure: the messages it swallows, the close requests
// that end the program without touching the error state, and the pause while
// another window has the focus (only with the debug flag 0); and the flip that
// waits, pumping messages, until the window is active again.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/common/message_queue.h"
#include "host/common/window_messages.h"
#include "host/win32/desktop_window.h"
#include "platform/platform_roles.h"
#include "platform/win32/win32_program.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "tests/platform_win32/desktop_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using hostcommon::Messages;

class WindowProcedure : public ::testing::Test {
protected:
    void SetUp() override {
        options_ = gProjectOptions;
        gProjectName.AssignText("plok-100r");
        gPaused = 0;
        gPauseOnDeactivate = 1;
    }
    void TearDown() override {
        gProjectOptions = options_;
        gPaused = 0;
        gPauseOnDeactivate = 1;
    }
    ProjectOptions options_{};
};

TEST_F(WindowProcedure, SwallowedMessagesAndThePauseOfAnInactiveWindow) {
    constexpr std::uint32_t kScMinimize = 0xF020;
    struct Case {
        const char* what;
        int debug;
        std::uint8_t pauseOnDeactivate;
        std::uint8_t pausedBefore;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t result;
        std::uint8_t pausedAfter;
        const char* title;  // after the message; "before" when left alone
    };
    const Case cases[] = {
        {"deactivated", 0, 1, 0, WM_ACTIVATE, 0, 0, 1, "plok-100r <pause>"},
        {"deactivated while minimised (high word)", 0, 1, 0, WM_ACTIVATE, 0x10000, 0, 1, "plok-100r <pause>"},
        {"activated", 0, 1, 1, WM_ACTIVATE, 1, 0, 0, "plok-100r"},
        {"activated by a click", 0, 1, 1, WM_ACTIVATE, 2, 0, 0, "plok-100r"},
        {"an unknown activation", 0, 1, 1, WM_ACTIVATE, 3, 0, 1, "before"},
        {"deactivated in debug mode", 1, 1, 0, WM_ACTIVATE, 0, 0, 0, "before"},
        {"activated in debug mode", 1, 1, 1, WM_ACTIVATE, 1, 0, 1, "before"},
        {"deactivated without the pause setting", 0, 0, 0, WM_ACTIVATE, 0, 0, 0, "before"},
        {"background erase", 0, 1, 0, WM_ERASEBKGND, 0, 1, 0, "before"},
        {"screen saver", 0, 1, 0, WM_SYSCOMMAND, 0xF140, 0, 0, "before"},
        {"monitor power, low bits set", 0, 1, 0, WM_SYSCOMMAND, 0xF172, 0, 0, "before"},
        {"another system command", 0, 1, 0, WM_SYSCOMMAND, kScMinimize, 0, 0, "before"},
    };
    for (const Case& c : cases) {
        const hostcommon::WindowId window = Messages().CreateWindow("Quarvel", "before", &MainWindowProc, {}, true);
        gMainWindow = window;
        gProjectOptions.debug = c.debug;
        gPauseOnDeactivate = c.pauseOnDeactivate;
        gPaused = c.pausedBefore;
        EXPECT_EQ(Messages().Send(window, c.message, c.wParam, 0), c.result) << c.what;
        EXPECT_EQ(gPaused, c.pausedAfter) << c.what;
        EXPECT_EQ(Messages().Title(window), c.title) << c.what;
        EXPECT_TRUE(Messages().IsWindow(window)) << c.what;
        Messages().DestroyWindow(window);
        gMainWindow = 0;
    }
}

using testsupport::ReadAll;

// Listed before the tests that open the graphics context: the ending runs in
// a forked child, which must not own one.
TEST_F(WindowProcedure, CloseRequestsEndTheProgramWithTheErrorStateAsItWas) {
    constexpr std::uint32_t kScClose = 0xF060;
    struct Case {
        const char* what;
        std::uint32_t message;
        std::uintptr_t wParam;
    };
    const Case cases[] = {
        {"the close message", WM_CLOSE, 0},
        {"the close command", WM_SYSCOMMAND, kScClose},
        {"the close command with low bits set", WM_SYSCOMMAND, kScClose | 2},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        dir.UseAsTmpdir();
        const testsupport::ChildResult r = testsupport::RunInChild([&c] {
            const hostcommon::WindowId window =
                Messages().CreateWindow("Quarvel", "plok-100r", &MainWindowProc, {}, true);
            gMainWindow = window;
            gProjectOptions.debug = 1;  // the end report is written
            gErrorState.errorCode = 0;
            gErrorState.errorLine = 5;
            gErrorState.currentLine = 7;
            Messages().Send(window, c.message, c.wParam, 0);
            std::printf("returned\n");
        });
        ASSERT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.exitCode, 0) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(ReadAll(dir / "tmp/ErrorLog.txt"), "-End On Line\r\n0\r\n4\r\n7\r\n0\r\n")
            << c.what << ": the error line stays as it was, unlike the exit keys' end";
    }
}

TEST_F(WindowProcedure, APausedFlipPumpsUntilTheWindowIsActiveAgainAndThenPresents) {
    OpenGLRevovavi& context = desktoptest::Context();
    gMainWindow = context.window;
    gProjectOptions.debug = 0;
    Messages().Post(context.window, WM_ACTIVATE, 0, 0);
    context.PumpMessages();
    ASSERT_EQ(gPaused, 1);
    EXPECT_EQ(Messages().Title(context.window), "plok-100r <pause>");

    // The flip finds the program paused; the activation waiting in the queue
    // is dispatched by the paused loop's pump.
    const long shown = win32host::FramesShown();
    Messages().Post(context.window, WM_ACTIVATE, 1, 0);
    CmdFlipFrame();
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(Messages().Title(context.window), "plok-100r");
    EXPECT_EQ(win32host::FramesShown(), shown + 1) << "one frame, presented after the pause";
    gMainWindow = 0;
}

// A copy of the process forked after it has drawn inherits the driver's state
// but not its worker threads: its exit must not wait for them, and the
// parent's context must keep drawing.
TEST(GraphicsContext, AForkedCopyThatExitsLeavesTheContextToTheParent) {
    OpenGLRevovavi& context = desktoptest::Context();
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const testsupport::ChildResult r = testsupport::RunInChild([] {});
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    (void)context;
}

}  // namespace
