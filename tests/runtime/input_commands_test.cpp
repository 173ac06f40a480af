// The input commands: what the BASIC program reads from the handheld's
// buttons and touch screen.
#include "runtime/input_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/input_script.h"
#include "gfx2d/opengl_revovavi.h"
#include "gfx2d/surface565.h"
#include "host/gp2x/gp2x_presentation.h"
#include "platform/gp2x/gp2x_input.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "tests/support/end_report.h"

namespace {

using gp2xhost::Devices;

// Each test starts with fresh devices and input drivers, and a Gp2xInput opened while a pinned
// clock at 20000 ms is in place. TearDown closes and deletes the input, nulls gInput and restores
// the previous clock.
class InputCommands : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetClockSource(&clock_);
        gp2xhost::ResetDevices();
        gp2xhost::ResetInputDrivers();
        gInput = new Gp2xInput();
        gInput->Open(0, nullptr, 0);
    }
    void TearDown() override {
        gInput->Close();
        delete gInput;
        gInput = nullptr;
        SetClockSource(previous_);
    }
    // Touch and Lift advance the clock 32 ms after changing the pen, so the next read falls
    // outside the window in which a pointer reading is reused.
    void Touch(int x, int y) {
        gp2xhost::PenDownAt(x, y);
        clock_.Advance(32);
    }
    void Lift() {
        gp2xhost::PenUp();
        clock_.Advance(32);
    }

    PinnedClock clock_{20000};
    ClockSource* previous_ = nullptr;
};

// Mask for one bit of the simulated button word.
constexpr std::uint32_t Bit(int b) { return 1u << b; }

TEST_F(InputCommands, KeyStateReadsTheButtonsAtEachCall) {
    Devices().buttonWord = Bit(0);
    EXPECT_EQ(CmdKeyState(200), 1.0);
    EXPECT_EQ(CmdKeyState(456), 1.0);  // its low byte is 200
    EXPECT_EQ(CmdKeyState(200.9), 1.0);
    EXPECT_EQ(CmdKeyState(208), 0.0);
    EXPECT_EQ(CmdKeyState(-56), 0.0);  // negative codes become 0
    Devices().buttonWord = 0;
    EXPECT_EQ(CmdKeyState(200), 0.0);  // no flip needed: each call polls

    // Bit 16 alone does not give key 1, but bits 16 and 17 together give keys 1, 201 and 209.
    Devices().buttonWord = Bit(16);
    EXPECT_EQ(CmdKeyState(1), 0.0);
    Devices().buttonWord = Bit(16) | Bit(17);
    EXPECT_EQ(CmdKeyState(1), 1.0);
    EXPECT_EQ(CmdKeyState(201), 1.0);
    EXPECT_EQ(CmdKeyState(209), 1.0);
}

TEST_F(InputCommands, JoystickCommands) {
    Devices().buttonWord = Bit(18) | Bit(6) | Bit(4) | Bit(11);
    gInput->PollButtons();
    EXPECT_EQ(CmdJoystickButton(0, 4), 1);
    EXPECT_EQ(CmdJoystickButton(0, 4.7), 1);
    EXPECT_EQ(CmdJoystickButton(0, 0), 0);
    for (int b = 11; b < 32; ++b) EXPECT_EQ(CmdJoystickButton(0, b), 0) << b;
    EXPECT_EQ(CmdJoystickButton(0, 32), 0);
    EXPECT_EQ(CmdJoystickButton(0, -1), 0);
    EXPECT_EQ(CmdJoystickHatX(0), 0);
    EXPECT_EQ(CmdJoystickHatY(0), 0);
    // With bits 18, 6, 4 and 11 pressed, the X, Y and RX axes read 1/32767 and the other axes and
    // hats read 0.
    EXPECT_DOUBLE_EQ(CmdJoystickX(0), 1.0 / 32767.0);
    EXPECT_DOUBLE_EQ(CmdJoystickY(0), 1.0 / 32767.0);
    EXPECT_EQ(CmdJoystickZ(0), 0);
    EXPECT_DOUBLE_EQ(CmdJoystickRX(0), 1.0 / 32767.0);
    EXPECT_EQ(CmdJoystickRY(0), 0);
    EXPECT_EQ(CmdJoystickRZ(0), 0);

    Devices().buttonWord = Bit(2) | Bit(12) | Bit(13);
    gInput->PollButtons();
    EXPECT_DOUBLE_EQ(CmdJoystickX(0), -1.0 / 32767.0);
    BasicNumber x = 9, y = 9, b1 = 9, b2 = 9;
    // All four outputs start at 9, so any output the call failed to write would show.
    CmdJoystickState(x, y, b1, b2);
    EXPECT_EQ(x, 0);  // the stick's -1 divided by 30000 truncates to 0
    EXPECT_EQ(y, 0);
    EXPECT_EQ(b1, 1);
    EXPECT_EQ(b2, 1);

    EXPECT_STREQ(CmdJoystickName(0).CStr(), "GP2X");
    EXPECT_STREQ(CmdJoystickName(1).CStr(), "");
    EXPECT_STREQ(CmdJoystickName(256).CStr(), "GP2X");  // the joystick is taken as a byte
    EXPECT_EQ(CmdJoystickCount(), 1);
    CmdForceFeedback(0, 1, 0, 0);  // nothing happens on the handheld
}

// A held button is reported only once. A second call while it is still held gives an empty string,
// and a release followed by a press gives it again.
TEST_F(InputCommands, InkeyGivesEachPressOnce) {
    Devices().buttonWord = Bit(12);
    EXPECT_STREQ(CmdInkey().CStr(), ",");
    EXPECT_STREQ(CmdInkey().CStr(), "");
    // Switching straight from one button to another counts as a new press.
    Devices().buttonWord = Bit(13);
    EXPECT_STREQ(CmdInkey().CStr(), " ");
    Devices().buttonWord = 0;
    EXPECT_STREQ(CmdInkey().CStr(), "");
    Devices().buttonWord = Bit(13);
    EXPECT_STREQ(CmdInkey().CStr(), " ");
}

TEST_F(InputCommands, PointerAxes) {
    Touch(100, 50);
    // Axis 3 is the pen button: 1 while the pen is down, 0 after it is lifted.
    EXPECT_EQ(CmdPointerAxis(3), 1.0);
    clock_.Advance(32);
    Touch(110, 45);
    // Axes 0 and 1 are the movement since the last reading: (110 - 100, 45 - 50) = (10, -5). Axes
    // 2, 4, 5 and 6 stay 0.
    EXPECT_EQ(CmdPointerAxis(0), 10);
    EXPECT_EQ(CmdPointerAxis(1), -5);  // the same result within 32 ms
    EXPECT_EQ(CmdPointerAxis(2), 0);
    EXPECT_EQ(CmdPointerAxis(4), 0);
    EXPECT_EQ(CmdPointerAxis(5), 0);
    EXPECT_EQ(CmdPointerAxis(6), 0);
    Lift();
    EXPECT_EQ(CmdPointerAxis(3), 0.0);
    EXPECT_EQ(CmdPointerAxis(0), 10) << "the last movement stays after the pen is lifted";
    clock_.Advance(32);
    // After another 32 ms with no new reading, the stored movement of 10 gives way to 0.
    EXPECT_EQ(CmdPointerAxis(0), 0) << "nothing read: 0";

    CmdShowPointer(0);
    EXPECT_EQ(gInput->pointerShown, 0);
    // Any non-zero value counts as shown, so 0.5 stores 1.
    CmdShowPointer(0.5);
    EXPECT_EQ(gInput->pointerShown, 1);
}

TEST_F(InputCommands, WaitingReturnsOnInput) {
    Devices().buttonWord = Bit(14);  // button 2: scan codes 29 and 31
    // Each wait in this test has input ready before it starts, so it ends on that input instead of
    // running all its rounds.
    WaitInputEvent();
    Devices().buttonWord = Bit(12);
    CmdWaitKey();  // the press gives ',' once; the wait ends at once
    EXPECT_EQ(gInput->lastKeyChar, ',');
    Devices().buttonWord = 0;
    gp2xhost::PenDownAt(30, 30);
    WaitInputEvent();  // the pen came down since the last reading
}

// A clock that moves a little at every reading and, like the system clock,
// takes no notice of the hints of busy waits.
class CreepingClock final : public ClockSource {
public:
    // Each reading adds 0.001 ms, so spinning through 75 ms would take about 75000 readings.
    double NowMs() override {
        ++reads;
        return now += 0.001;
    }
    long reads = 0;
    double now = 50000;
};

TEST_F(InputCommands, IdleStepSleepsInsteadOfSpinning) {
    CreepingClock creeping;
    SetClockSource(&creeping);
    WaitInputEvent();  // nothing changes: all fifteen rounds of 5 ms
    SetClockSource(&clock_);
    // Fifteen rounds of 5 ms spun on this clock would need tens of thousands of readings, so
    // staying under 1000 shows the rounds sleep.
    EXPECT_LT(creeping.reads, 1000) << "the rounds must sleep, not poll the clock";
}

// A pinned clock on which the pen, held at first, is lifted at one time and
// put down again at a later one.
class PenClock final : public ClockSource {
public:
    double NowMs() override {
        // Every reading applies the scheduled pen events: the lift once the time reaches liftAt,
        // then the touch at (70, 80) once it reaches pressAt. Waits on this clock therefore see
        // both happen in order.
        if (!lifted && now >= liftAt) {
            gp2xhost::PenUp();
            lifted = true;
        }
        if (!pressed && now >= pressAt) {
            gp2xhost::PenDownAt(70, 80);
            pressed = true;
        }
        return now;
    }
    void SpinPast(double target) override {
        // Only spin hints move this clock. A hint jumps 1/1024 ms past the target, and a target
        // already passed leaves the time alone.
        if (now <= target) now = target + 1.0 / 1024;
    }
    double now = 30000, liftAt = 30100, pressAt = 30150;
    bool lifted = false, pressed = false;
};

TEST_F(InputCommands, WaitPointerWaitsForAReleaseThenAPress) {
    gp2xhost::PenDownAt(10, 20);
    PenClock pen;
    SetClockSource(&pen);
    EXPECT_TRUE(gInput->AnyMouseButton()) << "the pen is down before the wait";
    // The wait must first see the held pen lifted and then a new press. Returning on the pen that
    // was already down would leave the time below pressAt and lastX at 10.
    CmdWaitPointer();
    SetClockSource(&clock_);
    EXPECT_TRUE(pen.lifted);
    EXPECT_GE(pen.now, pen.pressAt) << "it returned before the pen came down again";
    // The touch it returned on (without a screen the pointer itself is clamped
    // to 0, 0).
    EXPECT_EQ(gInput->lastX, 70);
    EXPECT_EQ(gInput->lastY, 80);
}

TEST(InputCommandsAfterStartUp, PointerStaysOnTheScreen) {
    testsupport::ChildResult r = testsupport::RunInChild([] {
        static PinnedClock clock(7000);
        SetClockSource(&clock);
        gProjectOptions.screenWidth = 320;
        gProjectOptions.screenHeight = 240;
        GlobalInit(nullptr, nullptr, "", 0, "test");
        BasicNumber x, y, b1, b2;
        // In a started engine the pointer is clamped to the 320 x 240 screen, so 500.7 becomes 319
        // and -3 becomes 0. The later touch at (12, 34) reads back with button 1 once the clock
        // has advanced 40 ms.
        CmdSetPointer(500.7, -3);
        CmdPointerState(x, y, b1, b2);
        std::printf("A %g %g %g %g %d\n", x, y, b1, b2, gInput->mouseX);
        gp2xhost::PenDownAt(12, 34);
        clock.Advance(40);
        CmdPointerState(x, y, b1, b2);
        std::printf("B %g %g %g %g\n", x, y, b1, b2);
        std::fflush(stdout);
        std::_Exit(0);
    });
    std::vector<std::string> lines = testsupport::Lines(r.out);
    auto find = [&](const char* prefix) {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return std::string("missing: ") + r.out;
    };
    EXPECT_EQ(find("A "), "A 319 0 0 0 319");
    EXPECT_EQ(find("B "), "B 12 34 1 0");
}

TEST(InputCommandsAfterStartUp, WaitingHonoursTheExitCombination) {
    int code = testsupport::EndCodeOf([] {
        gProjectOptions.screenWidth = 320;
        gProjectOptions.screenHeight = 240;
        GlobalInit(nullptr, nullptr, "", 0, "test");
        // Bits 16 and 17 held during a wait end the program with end code 0 instead of letting the
        // wait return.
        gp2xhost::Devices().buttonWord = Bit(16) | Bit(17);
        WaitInputEvent();
    });
    EXPECT_EQ(code, 0);
}

// The line editor, fed by the input drivers as an input script would: the
// buttons to tap, one every other frame from the editor's first frame on.
std::vector<const char*> g_taps;
// The frame number at which the editor started. It stays negative while no editor runs, so
// TapInTurn queues nothing.
long g_editorStart = -1;

// Called as each frame is shown. On odd offsets k after the editor's start, it queues a tap of
// g_taps[k / 2], so tap i falls on offset 2i + 1. Even offsets, offset 0 and offsets past the list
// queue nothing.
void TapInTurn(long framesShown) {
    if (g_editorStart < 0) return;
    long k = framesShown - g_editorStart;
    if (k < 1 || k % 2 == 0 || static_cast<std::size_t>(k / 2) >= g_taps.size()) return;
    gp2xhost::ScriptEvent e;
    e.frame = framesShown;
    e.action = gp2xhost::ScriptEvent::Action::Tap;
    e.buttons = 1u << gp2xhost::ButtonBit(g_taps[static_cast<std::size_t>(k / 2)]);
    gp2xhost::QueueInputEvent(e);
}

// Runs the edit lambda in a child after start-up, with TapInTurn feeding the taps. Capturing by
// reference works because the lambda runs in the child's copy of this frame.
std::string EditLine(const std::vector<const char*>& taps, const std::function<std::string()>& edit) {
    testsupport::ChildResult r = testsupport::RunInChild([&] {
        static PinnedClock clock(9000);
        SetClockSource(&clock);
        gProjectOptions.screenWidth = 320;
        gProjectOptions.screenHeight = 240;
        GlobalInit(nullptr, nullptr, "", 0, "test");
        g_taps = taps;
        gp2xhost::SetInputFrameObserver(TapInTurn);
        g_editorStart = gp2xhost::LastFrameNumber();
        std::string text = edit();
        // Reports whether background slot 3 holds any pixels once the edit has returned.
        bool slotFree = !gGraphics->Background(3)->HasPixels();
        std::printf("RESULT [%s] %s\n", text.c_str(), slotFree ? "slot 3 free" : "slot 3 kept");
        std::fflush(stdout);
        std::_Exit(0);
    });
    for (const std::string& l : testsupport::Lines(r.out))
        if (l.rfind("RESULT ", 0) == 0) return l.substr(7);
    return "no result: " + r.out;
}

TEST(LineEditor, TypesUntilEnter) {
    // The taps A, B, A after "x=" add ", ,". The A tapped after START never reaches the text.
    EXPECT_EQ(EditLine({"A", "B", "A", "START", "A"},
                       [] {
                           BasicString text("x=");
                           CmdInputText(text, 10, 20);
                           return std::string(text.CStr());
                       }),
              "[x=, ,] slot 3 free");
    EXPECT_EQ(EditLine({"START"},
                       [] {
                           BasicString text("same");
                           // START alone leaves the text as it was, with fractional coordinates
                           // accepted.
                           CmdInputText(text, 10.7, 20.2);
                           return std::string(text.CStr());
                       }),
              "[same] slot 3 free");
    // Tapping START straight away returns the request's starting text "File:".
    EXPECT_EQ(EditLine({"START"}, [] { return std::string(CmdRequestFile().CStr()); }), "[File:] slot 3 free");
    EXPECT_EQ(EditLine({"PUSH", "PUSH", "START"},
                       [] {
                           char number[32];
                           // Two PUSH taps followed by START return the number 99.
                           std::snprintf(number, sizeof number, "%g", CmdInputNumber(0, 0));
                           return std::string(number);
                       }),
              "[99] slot 3 free");
}

}  // namespace
