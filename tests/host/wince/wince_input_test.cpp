// The device's keys and stylus from a script: names, turned pad, touches in
// the player's picture, and the script moving on while the program waits.
#include "host/wince/wince_input.h"

#include <gtest/gtest.h>

#include "host/common/message_queue.h"
#include "host/wince/wince_panel.h"
#include "host/wince/wince_system.h"
#include "host/wince/wince_windows.h"
#include "runtime/engine_clock.h"
#include "tests/support/child_process.h"
#include "tests/support/wince_device.h"

namespace {

using hostcommon::Messages;

std::intptr_t Quiet(hostcommon::WindowId, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

class ScriptedInput : public ::testing::Test {
protected:
    void SetUp() override {
        wce::WNDCLASSW c;
        c.lpfnWndProc = &Quiet;
        c.lpszClassName = u"Test";
        wce::RegisterClassW(&c);
        window_ = wce::CreateWindowExW(0, u"Test", u"t", 0, 0, 0, 240, 320, 0, 0, 0, nullptr);
        ASSERT_EQ(window_, wcehost::ProgramWindow());
    }
    void Use(const char* text) {
        wcehost::InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(text, error)) << error;
        wcehost::UseInputScript(script);
    }
    // The program's messages so far, taken out.
    std::vector<hostcommon::Message> Taken() {
        std::vector<hostcommon::Message> out;
        hostcommon::Message m;
        while (Messages().Peek(m, 0, 0, 0, PM_REMOVE)) out.push_back(m);
        return out;
    }

    testsupport::FreshDevice device_;
    wce::HWND window_ = 0;
};

TEST_F(ScriptedInput, MistakesAreNamedByLine) {
    const std::pair<const char*, const char*> bad[] = {
        {"0 down\n", "line 1: no key named"},
        {"# c\n3 down UP Z\n", "line 2: unknown key \"Z\""},
        {"1 touch 5\n", "line 1: touch takes two numbers: x y"},
        {"1 touch 320 0\n", "line 1: touch lies off the screen"},
        {"1 lift now\n", "line 1: lift takes nothing more"},
        {"1 jump\n", "line 1: unknown action \"jump\""},
        {"x down UP\n", "line 1: a frame number must come first, not \"x\""},
    };
    for (auto [text, message] : bad) {
        wcehost::InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(text, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST_F(ScriptedInput, KeysFollowTheWayTheDeviceIsHeld) {
    // Held on its side for the game: the game's up is the pad's left.
    EXPECT_EQ(wcehost::KeyNamed("up"), 0x25);
    EXPECT_EQ(wcehost::KeyNamed("LEFT"), 0x28);
    EXPECT_EQ(wcehost::KeyNamed("Enter"), 0x0D);
    EXPECT_EQ(wcehost::KeyNamed("home"), 0x5B);
    EXPECT_EQ(wcehost::KeyNamed("7"), '7');
    EXPECT_EQ(wcehost::KeyNamed("APP6"), 0xC6);
    EXPECT_EQ(wcehost::KeyNamed("APP7"), -1);
    wcehost::Device().heldLandscape = false;
    EXPECT_EQ(wcehost::KeyNamed("up"), 0x26);
}

TEST_F(ScriptedInput, EventsComeAtTheirFramesAsMessagesAndKeyStates) {
    Use("0 tap ENTER\n2 down UP\n2 touch 10 20\n3 lift\n3 up UP\n4 deactivate\n4 activate\n5 close\n");
    wcehost::InputFrame(0);
    EXPECT_TRUE(wcehost::KeyIsDown(0x0D));
    wcehost::InputFrame(1);
    EXPECT_FALSE(wcehost::KeyIsDown(0x0D)) << "a tap lasts one frame";
    auto m = Taken();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].message, WM_KEYDOWN);
    EXPECT_EQ(m[1].message, WM_KEYUP);
    wcehost::InputFrame(2);
    EXPECT_TRUE(wcehost::KeyIsDown(0x25));
    m = Taken();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].message, WM_LBUTTONDOWN);
    // Game pixel (10, 20) on the portrait panel held on its side: (20, 309).
    EXPECT_EQ(hostcommon::LowWord(m[1].lParam), 20);
    EXPECT_EQ(hostcommon::HighWord(m[1].lParam), 309);
    wcehost::InputFrame(5);
    m = Taken();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].message, WM_LBUTTONUP);
    EXPECT_EQ(m[1].message, WM_KEYUP);
    EXPECT_EQ(m[2].message, WM_ACTIVATE);
    EXPECT_EQ(m[2].wParam, WA_INACTIVE);
    EXPECT_EQ(m[3].wParam, WA_ACTIVE);
    EXPECT_EQ(m[4].message, WM_CLOSE);
}

TEST_F(ScriptedInput, AHotKeyPostsItsMessageAsWell) {
    ASSERT_TRUE(wce::RegisterHotKey(window_, 0x5B, wce::MOD_WIN, 0x5B));
    wcehost::SetKey(0x5B, true);
    const auto m = Taken();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].message, WM_HOTKEY);
    EXPECT_EQ(m[1].wParam, 0x5Bu);
    EXPECT_EQ(static_cast<std::uint16_t>(wce::GetAsyncKeyState(0x5B)), 0x8000);
}

TEST_F(ScriptedInput, AWaitingProgramMovesTheScriptOnOrEndsTheRun) {
    PinnedClock clock(1000.0);
    ClockSource* previous = SetClockSource(&clock);
    Use("40 down 5\n90 up 5\n");
    {
        const wcehost::InputWait waiting;
        for (int i = 0; i < 8; ++i) wce::Sleep(5);
        EXPECT_FALSE(wcehost::KeyIsDown('5')) << "one input wait between two frames is no waiting program";
        wce::Sleep(5);
        EXPECT_TRUE(wcehost::KeyIsDown('5')) << "nine sleeps without a frame: frame 40's events";
        EXPECT_DOUBLE_EQ(clock.NowMs(), 1045.0) << "the sleeps moved the pinned clock";
        for (int i = 0; i < 9; ++i) wce::Sleep(5);
        EXPECT_FALSE(wcehost::KeyIsDown('5'));
    }
    SetClockSource(previous);
    // With nothing left to play the waiting run ends.
    const testsupport::ChildResult r = testsupport::RunInChild([] {
        const wcehost::InputWait waiting;
        for (int i = 0; i < 100; ++i) wce::Sleep(1);
        std::_Exit(77);
    });
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(ScriptedInput, SleepsThatWaitForNoInputNeitherMoveTheScriptNorEndTheRun) {
    // A session command polling for the session thread's answer: many sleeps
    // without a frame.  On a pinned clock they move it by the time asked and
    // pass in real time too, so the thread they wait for gets its time.
    PinnedClock clock(1000.0);
    ClockSource* previous = SetClockSource(&clock);
    Use("40 down 5\n");
    const double realStart = SystemClock().NowMs();
    for (int i = 0; i < 20; ++i) wce::Sleep(2);
    EXPECT_GE(SystemClock().NowMs() - realStart, 40.0);
    EXPECT_DOUBLE_EQ(clock.NowMs(), 1040.0);
    EXPECT_FALSE(wcehost::KeyIsDown('5'));
    SetClockSource(previous);
    // With an empty script, and so nothing left to play, the run goes on.
    const testsupport::ChildResult r = testsupport::RunInChild([] {
        wcehost::UseInputScript(wcehost::InputScript());
        for (int i = 0; i < 100; ++i) wce::Sleep(0);
        std::_Exit(77);
    });
    EXPECT_EQ(r.exitCode, 77);
}

TEST_F(ScriptedInput, TheFrameLimitClosesTheProgramsWindow) {
    hostcommon::FrameSettings settings;
    settings.maxFrames = 2;
    wcehost::SetPresentationSettings(settings);
    for (int frame = 0; frame < 4; ++frame) wcehost::PanelScanOut();
    const auto m = Taken();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_CLOSE);
    EXPECT_EQ(m[0].window, window_);
    EXPECT_EQ(wcehost::LastFrameNumber(), 3);
}

}  // namespace
