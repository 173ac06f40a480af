// The desktop host's input script: what it accepts and refuses, and what its
// events do to the keys, the mouse, the joysticks and the window.
#include "host/win32/input_script.h"

#include <gtest/gtest.h>

#include <string>

#include "host/common/window_messages.h"
#include "host/win32/input_devices.h"

namespace {

using namespace win32host;

// The script, the key state, the joysticks and the shared message queue all outlive a test, so
// each one is cleared before and after the test.
class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInputScript();
        ResetInputState();
    }
    void TearDown() override {
        ResetInputScript();
        ResetInputState();
        DetachVirtualJoysticks();
        hostcommon::Messages().Reset();
    }
    // This is true when the scan code reads as down in the keyboard device's snapshot.
    bool ScanDown(int code) {
        std::uint8_t state[256];
        ReadKeyboardDevice(state);
        return state[code] != 0;
    }
};

TEST_F(InputScriptTest, RefusesMistakesNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0 down NOSUCH", "line 1: unknown key \"NOSUCH\""},
        {"\n1 jump", "line 2: unknown action \"jump\""},
        {"0 down", "line 1: down needs at least one key"},
        {"0 press thumb", "line 1: unknown mouse button \"thumb\" (left, right, middle)"},
        {"0 move 1", "line 1: move takes two numbers"},
        {"0 move 1 99999999999", "line 1: move takes two numbers"},
        {"0 wheel 5000", "line 1: wheel takes a number of notches -1000..1000"},
        {"0 close now", "line 1: close takes nothing more"},
        {"0 joystick 10 axis 0 1", "line 1: joystick takes a number 0..9 and what changes"},
        {"0 joystick 0 axis 6 1", nullptr},
        {"0 joystick 0 axis 0 40000", nullptr},
        {"0 joystick 0 button 32 down", nullptr},
        {"0 joystick 0 button 1 held", nullptr},
        {"0 joystick 0 hat sideways", nullptr},
        {"x down A", nullptr},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(c.text, error)) << c.text;
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.text;
        }
        EXPECT_FALSE(error.empty()) << c.text;
    }
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.Parse("0 down A\n1 joystick 3 axis 0 5\n2 down NOKEY\n", error));
    EXPECT_TRUE(s.Events().empty()) << "a script with a mistake plays nothing";
    EXPECT_EQ(s.JoystickCount(), 0);
}

TEST_F(InputScriptTest, KeysMouseAndWindowEventsTakeEffectAtTheirFrames) {
    InputScript s;
    std::string error;
    // Lines starting with # are skipped. Events given out of frame order, such as frame 2 before
    // frame 1, still apply at their own frames.
    ASSERT_TRUE(s.Parse("# a comment\n"
                        "2 down LEFT LALT\n"
                        "1 tap ESCAPE\n"
                        "3 up LEFT\n"
                        "3 move 150 60\n"
                        "3 click left\n"
                        "3 wheel 2\n"
                        "4 deactivate\n"
                        "5 close\n",
                        error))
        << error;
    EXPECT_EQ(s.JoystickCount(), 0);
    const hostcommon::WindowId window =
        hostcommon::Messages().CreateWindow("Quarvel", "t", &hostcommon::DefaultWindowProcedure, {}, true);
    // The deactivate and close events are posted to this window.
    SetScriptWindow(window);
    UseInputScript(s);

    ApplyInputScript(0);
    EXPECT_FALSE(ScanDown(1));
    ApplyInputScript(1);
    // A tap presses its key on its frame and releases it on the next.
    EXPECT_TRUE(ScanDown(1)) << "tapped";
    ApplyInputScript(2);
    EXPECT_FALSE(ScanDown(1)) << "a tap lasts one frame";
    EXPECT_TRUE(ScanDown(203));
    EXPECT_TRUE(ScanDown(56));
    ApplyInputScript(3);
    EXPECT_FALSE(ScanDown(203));
    EXPECT_TRUE(ScanDown(56));
    int x = 0, y = 0;
    CursorPosition(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 60);
    MouseDeviceState m;
    ReadMouseDevice(m);
    EXPECT_EQ(m.buttons[0], 0x80);
    // A click holds the button for one frame, and two notches up give 2 × 120 = 240.
    EXPECT_EQ(m.dz, 240);
    ApplyInputScript(4);
    ReadMouseDevice(m);
    EXPECT_EQ(m.buttons[0], 0) << "a click lasts one frame";
    hostcommon::Message message;
    // deactivate posts exactly one WM_ACTIVATE with WA_INACTIVE.
    ASSERT_TRUE(hostcommon::Messages().Peek(message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_ACTIVATE);
    EXPECT_EQ(message.wParam, WA_INACTIVE);
    EXPECT_FALSE(hostcommon::Messages().Peek(message, window, 0, 0, PM_REMOVE));
    ApplyInputScript(6);  // a frame skipped still brings its events
    ASSERT_TRUE(hostcommon::Messages().Peek(message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CLOSE);
}

TEST_F(InputScriptTest, JoysticksNamedAreAttachedAndMoved) {
    const int before = AttachedJoystickCount();
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("0 joystick 1 axis 1 -20000\n1 joystick 1 button 3 down\n1 joystick 0 hat upleft\n", error))
        << error;
    // The script names joysticks 0 and 1, so it needs two, and installing the script attaches
    // them.
    EXPECT_EQ(s.JoystickCount(), 2);
    UseInputScript(s);
    ASSERT_EQ(AttachedJoystickCount(), before + 2);
    ApplyInputScript(1);
    // Script joystick n is attached at index before + n.
    JoystickHandle first = OpenJoystick(before);
    JoystickHandle second = OpenJoystick(before + 1);
    JoystickReading a, b;
    ASSERT_TRUE(ReadJoystick(first, a));
    ASSERT_TRUE(ReadJoystick(second, b));
    // Applying frame 1 first also brings frame 0's axis change. upleft is 315 degrees, which reads
    // as 31500.
    EXPECT_EQ(a.pov, 31500u);
    EXPECT_EQ(b.axes[1], -20000);
    EXPECT_EQ(b.buttons[3], 0x80);
    CloseJoystick(first);
    CloseJoystick(second);
}

TEST_F(InputScriptTest, RandomTextIsReadOrRefusedButNeverMisread) {
    const char* words[] = {"0", "1", "99999999999999999999", "-3", "down", "up", "tap", "move", "press", "click",
                           "wheel", "joystick", "axis", "button", "hat", "close", "LEFT", "SCAN300", "#", "\t",
                           "left", "nan", "1e9", "9", "32767", "-32769", "upleft", "\r", "\x01"};
    // A linear congruential generator with a fixed seed gives the same 2000 texts on every run.
    // Each text has up to 39 words, and about one in five words ends its line.
    std::uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(next() % 40);
        for (int i = 0; i < length; ++i) {
            text += words[next() % (sizeof words / sizeof words[0])];
            text += (next() % 5 == 0) ? "\n" : " ";
        }
        InputScript s;
        std::string error;
        if (s.Parse(text, error)) {
            for (const ScriptEvent& e : s.Events()) {
                EXPECT_GE(e.frame, 0);
                // Any event a successful parse gives must keep to the script's ranges: frames not
                // negative, joystick numbers at most 9, and key codes in 0..255.
                EXPECT_LE(e.joystick, 9);
                for (int code : e.codes) EXPECT_TRUE(code >= 0 && code <= 255);
            }
        } else {
            // rfind with a start of 0 checks only for the prefix. Every refusal must begin by
            // naming its line.
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        }
    }
}

}  // namespace
