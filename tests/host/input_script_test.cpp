// The input script, the keyboard and the mouse driving the simulated buttons
// and touch screen.
#include "host/gp2x/input_script.h"

#include <SDL/SDL_keysym.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/gp2x_presentation.h"
#include "platform/gp2x/gp2x_input.h"
#include "runtime/engine_clock.h"

namespace {

using gp2xhost::Devices;

// Device state and input drivers are reset both before and after each test, so a script, a held
// key or a pen from one test cannot reach the next.
class InputDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        gp2xhost::ResetDevices();
        gp2xhost::ResetInputDrivers();
    }
    void TearDown() override {
        gp2xhost::ResetInputDrivers();
        gp2xhost::ResetDevices();
    }

    // Parses the text and installs it as the active script; a parse failure stops the test and
    // prints the parser's message.
    void Use(const char* text) {
        gp2xhost::InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(text, error)) << error;
        gp2xhost::UseInputScript(script);
    }
};

// The buttonWord mask for bit index b, as returned by ButtonBit; for example, Bit(12) = 0x1000 is
// A.
constexpr std::uint32_t Bit(int b) { return 1u << b; }

TEST_F(InputDrivers, ButtonNames) {
    // Names match in any letter case ("upleft", "Left", "a"). The eight directions take bits 0 to
    // 7, and an unknown or empty name gives -1.
    const std::pair<const char*, int> names[] = {
        {"UP", 0},    {"upleft", 1}, {"Left", 2},  {"DOWNLEFT", 3}, {"DOWN", 4},    {"DOWNRIGHT", 5},
        {"RIGHT", 6}, {"UPRIGHT", 7}, {"START", 8}, {"SELECT", 9},   {"L", 10},      {"R", 11},
        {"a", 12},    {"B", 13},     {"X", 14},    {"Y", 15},       {"VOLUP", 16},  {"VOLDOWN", 17},
        {"PUSH", 18}, {"Z", -1},     {"", -1},
    };
    for (auto [name, bit] : names) EXPECT_EQ(gp2xhost::ButtonBit(name), bit) << name;
}

TEST_F(InputDrivers, ScriptMistakesNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"x down A", "line 1: a frame number must come first, not \"x\""},
        {"# fine\n3", "line 2: an action must follow the frame number"},
        {"1 jump A", "line 1: unknown action \"jump\""},
        {"1 down A Q", "line 1: unknown button \"Q\""},
        {"1 down", "line 1: no button named"},
        {"1 touch 5", "line 1: touch takes two numbers: x y"},
        {"1 touch 5 6 7", "line 1: touch takes two numbers: x y"},
        {"1 lift now", "line 1: lift takes nothing more"},
        {"-1 down A", "line 1: a frame number must come first, not \"-1\""},
    };
    for (auto [text, message] : cases) {
        gp2xhost::InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(text, error)) << text;
        EXPECT_EQ(error, message) << text;
        // A failed parse leaves no events behind, so no part of a bad script is kept.
        EXPECT_TRUE(script.Events().empty());
    }
}

TEST_F(InputDrivers, ScriptHoldsTapsAndReleasesFrameByFrame) {
    // The "1 down A" line comes last in the text but still acts at frame 1. Both frame-4 lines
    // take effect together, so RIGHT goes up as the volume buttons go down.
    Use("# a comment line\n"
        "0 down RIGHT   # held from the start\n"
        "2 tap A B\n"
        "4 up RIGHT\n"
        "4 down VOLUP VOLDOWN\n"
        "1 down A\n");  // out of order: sorted by frame
    // The button word expected after each frame; the array index is the frame number.
    const std::uint32_t expected[] = {
        Bit(6),                            // frame 0
        Bit(6) | Bit(12),                  // 1
        Bit(6) | Bit(12) | Bit(13),        // 2: the tap adds B (A is held anyway)
        Bit(6),                            // 3: the tap lifts both it pressed
        Bit(16) | Bit(17),                 // 4
        Bit(16) | Bit(17),                 // 5
    };
    // Frames are fed one at a time in order, and the word is read after each one.
    for (long frame = 0; frame < 6; ++frame) {
        gp2xhost::InputFrame(frame);
        EXPECT_EQ(Devices().buttonWord, expected[frame]) << frame;
    }
}

TEST_F(InputDrivers, SkippedFramesStillApplyTheirEvents) {
    // Jumping straight to frame 5 still applies frames 1 to 3 in order: A down, B down, then A up,
    // which leaves only B (bit 13).
    Use("1 down A\n2 down B\n3 up A\n");
    gp2xhost::InputFrame(5);
    EXPECT_EQ(Devices().buttonWord, Bit(13));
}

TEST_F(InputDrivers, KeyboardAddsToTheScript) {
    // Key presses add to what the script holds: z is A (bit 12), Escape presses VOLUP and VOLDOWN
    // together, and F1 presses nothing, so only the scripted LEFT remains.
    Use("0 down LEFT\n");
    gp2xhost::InputFrame(0);
    gp2xhost::InputKey(SDLK_z, true);
    EXPECT_EQ(Devices().buttonWord, Bit(2) | Bit(12));
    gp2xhost::InputKey(SDLK_z, false);
    gp2xhost::InputKey(SDLK_ESCAPE, true);
    EXPECT_EQ(Devices().buttonWord, Bit(2) | Bit(16) | Bit(17));
    gp2xhost::InputKey(SDLK_ESCAPE, false);
    gp2xhost::InputKey(SDLK_F1, true);  // no button
    EXPECT_EQ(Devices().buttonWord, Bit(2));

    // The keys read as the scan codes their names say.
    const std::pair<int, int> keys[] = {
        {SDLK_z, 44},      {SDLK_a, 30},     {SDLK_x, 45},      {SDLK_d, 32},       {SDLK_s, 31},
        {SDLK_w, 17},      {SDLK_SPACE, 57}, {SDLK_RETURN, 28}, {SDLK_TAB, 15},     {SDLK_LSHIFT, 42},
        {SDLK_RSHIFT, 54}, {SDLK_UP, 200},   {SDLK_DOWN, 208},  {SDLK_LEFT, 203},   {SDLK_RIGHT, 205},
        {SDLK_PAGEUP, 201}, {SDLK_PAGEDOWN, 209}, {SDLK_ESCAPE, 1}, {SDLK_LCTRL, 29}, {SDLK_CAPSLOCK, 58},
    };
    // Next, each key is checked through the platform input layer. With the script cleared, one key
    // is held at a time, the buttons are polled, and the joystick state must show the expected
    // scan code as pressed.
    gp2xhost::ResetInputDrivers();
    Gp2xInput input;
    input.Open(0, nullptr, 0);
    for (auto [key, code] : keys) {
        gp2xhost::InputKey(key, true);
        input.PollButtons();
        JoystickState s;
        input.ReadJoystick(s, 0);
        EXPECT_EQ(ButtonStateForScanCode(code, s), 1) << key;
        // Releasing each key before the next press keeps exactly one key down per check.
        gp2xhost::InputKey(key, false);
    }
    input.Close();
}

// Checks the default calibration and two pointercal texts. For every pixel of the 320x240 screen,
// the raw sample the panel gives must map back to that same pixel through the layer's
// coefficients: x = (c0*rawX + c2) >> 16 and y = (c4*rawY + c5) >> 16.
TEST_F(InputDrivers, EveryScreenPixelTouchesItself) {
    for (const char* pointercal : {static_cast<const char*>(nullptr), "5000 0 -1000000 0 -3000 16000000 65536",
                                   "-6000 0 21000000 0 4500 -500000 65536"}) {
        gp2xhost::ResetDevices();
        if (pointercal) Devices().pointercal = pointercal;
        Gp2xInput input;
        input.Open(0, nullptr, 0);
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                gp2xhost::TouchSample s = gp2xhost::RawSampleAt(x, y);
                // The coefficient is widened to 64 bits before the multiply, so the product of a
                // 32-bit coefficient and a raw value is computed in 64 bits.
                std::int64_t cx = (static_cast<std::int64_t>(input.calibration[0]) * s.rawX + input.calibration[2]) >> 16;
                std::int64_t cy = (static_cast<std::int64_t>(input.calibration[4]) * s.rawY + input.calibration[5]) >> 16;
                // ASSERT stops at the first pixel that misses, instead of reporting up to 76800
                // failures.
                ASSERT_EQ(cx, x) << (pointercal ? pointercal : "defaults");
                ASSERT_EQ(cy, y) << (pointercal ? pointercal : "defaults");
            }
        }
        input.Close();
    }
}

TEST_F(InputDrivers, CalibrationTextsBeyond32BitsAreClampedAsTheInputLayerClampsThem) {
    // Unclamped, the first overflowed a 64-bit product and the second divided
    // INT64_MIN by -1 (SIGFPE) for a pen at x = -5.  Clamped to 32 bits, as the
    // input layer reads them, no raw value lands on the point: the panel
    // answers the end of its range nearest to it.
    struct Case {
        const char* text;
        int x, y;
        // The raw x value the panel should answer for the point (x, y).
        int rawX;  // -1: not checked
    };
    const Case cases[] = {{"1 0 -9223372036854775808", 100, 50, 65535},
                          {"-1 0 9223372036854448128", -5, 10, 65535},
                          {"-9223372036854775808 0 9223372036854775807 0 -1 -9223372036854775808", -5, -5, -1},
                          {"9223372036854775807 0 -9223372036854775808 0 1 9223372036854775807", 2147483647,
                           -2147483647 - 1, -1}};
    for (const Case& c : cases) {
        gp2xhost::ResetDevices();
        Devices().pointercal = c.text;
        Gp2xInput input;
        input.Open(0, nullptr, 0);
        // The offset the layer read must lie within 32 bits, however large the text's number was.
        EXPECT_GE(input.calibration[2], INT32_MIN);
        gp2xhost::TouchSample s = gp2xhost::RawSampleAt(c.x, c.y);
        // Even for a point off the screen, the panel reports the pen as down.
        EXPECT_EQ(s.pen, 1) << c.text;
        if (c.rawX >= 0) {
            EXPECT_EQ(s.rawX, c.rawX) << c.text;
        }
        // Only a completed read is required here; the mouse values are not checked.
        gp2xhost::PenDownAt(c.x, c.y);
        MouseState m{};
        input.ReadMouse(m);  // the layer reads what the panel gives, off screen or not
        gp2xhost::PenUp();
        input.Close();
    }
}

TEST_F(InputDrivers, ScriptAndMouseTouchTheScreen) {
    // The clock is pinned and advanced by hand, so each mouse read comes exactly 40 ms after the
    // one before. The previous clock source is put back at the end.
    PinnedClock clock(1000);
    ClockSource* previous = SetClockSource(&clock);
    Gp2xInput input;
    input.Open(0, nullptr, 0);
    // The script touches at frame 1 and lifts at frame 3. The touch point is what the layer
    // reports as mouseX and mouseY.
    Use("1 touch 100 50\n3 lift\n");
    MouseState m{};
    gp2xhost::InputFrame(1);
    clock.Advance(40);
    input.ReadMouse(m);
    EXPECT_EQ(m.value[0], 1);
    EXPECT_EQ(input.mouseX, 100);
    EXPECT_EQ(input.mouseY, 50);
    gp2xhost::InputFrame(3);
    clock.Advance(40);
    input.ReadMouse(m);
    EXPECT_EQ(m.value[0], 0);

    // Moves the pen directly, here to the last pixel (319, 239) of the 320x240 screen.
    gp2xhost::InputPointer(319, 239, true);
    clock.Advance(40);
    input.ReadMouse(m);
    EXPECT_EQ(m.value[0], 1);
    EXPECT_EQ(input.mouseX, 319);
    EXPECT_EQ(input.mouseY, 239);
    gp2xhost::InputPointer(319, 239, false);
    clock.Advance(40);
    input.ReadMouse(m);
    EXPECT_EQ(m.value[0], 0);
    input.Close();
    SetClockSource(previous);
}

TEST_F(InputDrivers, TheWindowsKeysAndMouseReachTheDevices) {
    // ConnectWindowInput installs the window hook. Swapping in nullptr returns that hook, so the
    // test can call it directly with its own events.
    gp2xhost::ConnectWindowInput();
    gp2xhost::WindowEventHook hook = gp2xhost::SetWindowEventHook(nullptr);
    ASSERT_NE(hook, nullptr);
    gp2xhost::WindowEvent e;
    e.kind = gp2xhost::WindowEvent::kKeyDown;
    e.key = SDLK_RIGHT;
    hook(e);
    EXPECT_EQ(Devices().buttonWord, Bit(6));
    e.kind = gp2xhost::WindowEvent::kKeyUp;
    hook(e);
    EXPECT_EQ(Devices().buttonWord, 0u);

    // Builds one mouse event and passes it to the hook.
    auto mouse = [&](gp2xhost::WindowEvent::Kind kind, int x, int y, int button) {
        gp2xhost::WindowEvent m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        m.button = button;
        hook(m);
    };
    mouse(gp2xhost::WindowEvent::kMouseMove, 10, 10, 0);
    EXPECT_FALSE(Devices().penDown) << "moving without the button does not touch";
    mouse(gp2xhost::WindowEvent::kMouseButtonDown, 3, 3, 3);
    EXPECT_FALSE(Devices().penDown) << "only the left button is the pen";
    // Pressing button 1, the left button, puts the pen down at the raw sample for that point.
    mouse(gp2xhost::WindowEvent::kMouseButtonDown, 40, 50, 1);
    ASSERT_TRUE(Devices().penDown);
    EXPECT_EQ(Devices().pen.rawX, gp2xhost::RawSampleAt(40, 50).rawX);
    // While the button is held, a move updates the pen's position.
    mouse(gp2xhost::WindowEvent::kMouseMove, 41, 60, 0);  // dragging moves the pen
    EXPECT_EQ(Devices().pen.rawY, gp2xhost::RawSampleAt(41, 60).rawY);
    mouse(gp2xhost::WindowEvent::kMouseButtonUp, 41, 60, 1);
    EXPECT_FALSE(Devices().penDown);
}

}  // namespace
