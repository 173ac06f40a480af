// The handheld's input device over the simulated button word and touch screen.
#include "platform/gp2x/gp2x_input.h"

#include <gtest/gtest.h>

#include <string>

#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/input_script.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_log.h"

namespace {

using gp2xhost::Devices;

class InputDevice : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetClockSource(&clock_);
        gp2xhost::ResetDevices();
        gp2xhost::ResetInputDrivers();
    }
    void TearDown() override { SetClockSource(previous_); }

    // Opens a device and returns what opening it logged.
    std::string Open(Gp2xInput& input) {
        ::testing::internal::CaptureStdout();
        input.Open(0, nullptr, 0);
        LogFlush();
        return ::testing::internal::GetCapturedStdout();
    }

    void Hold(std::uint32_t word, Gp2xInput& input) {
        Devices().buttonWord = word;
        input.PollButtons();
    }

    // A touch with the pen at raw position (x, y), read after the 32 ms pause.
    MouseState Touch(Gp2xInput& input, int rawX, int rawY) {
        Devices().penDown = true;
        Devices().pen = {1, static_cast<std::uint16_t>(rawX), static_cast<std::uint16_t>(rawY)};
        clock_.Advance(32);
        MouseState m{};
        EXPECT_EQ(input.ReadMouse(m), 1);
        return m;
    }

    PinnedClock clock_{10000};
    ClockSource* previous_ = nullptr;
};

TEST_F(InputDevice, StickDirectionsAndButtons) {
    struct Case {
        std::uint32_t word;
        int x, y;
    };
    const Case cases[] = {
        {0x00, 0, 0},  {0x01, 0, -1}, {0x04, -1, 0}, {0x10, 0, 1},  {0x40, 1, 0},
        {0x02, -1, -1}, {0x08, -1, 1}, {0x20, 1, 1},  {0x80, 1, -1},
        {0x81, 0, -1},  // up settles up-right to up
        {0xC0, 1, 0},   // right settles it to right
        {0xC1, 1, -1},  // both kinds: the diagonal stays
        {0x11, 0, 0},   // up and down cancel
    };
    Gp2xInput input;
    Open(input);
    for (const Case& c : cases) {
        Hold(c.word, input);
        JoystickState s;
        EXPECT_EQ(input.ReadJoystick(s, 3), 1);
        EXPECT_EQ(s.x, c.x) << std::hex << c.word;
        EXPECT_EQ(s.y, c.y) << std::hex << c.word;
    }

    const int buttonBits[11] = {12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11};
    for (int i = 0; i < 11; ++i) {
        Hold(1u << buttonBits[i], input);
        JoystickState s;
        input.ReadJoystick(s, 0);
        for (int b = 0; b < 32; ++b) EXPECT_EQ(s.buttons[b], b == i ? 1 : 0) << i << " " << b;
        EXPECT_EQ(s.z, 0);
        EXPECT_EQ(s.ry, 0);
        for (std::uint32_t hat : s.hats) EXPECT_TRUE(hat != 0 && hat != 9000 && hat != 18000 && hat != 27000);
    }

    JoystickState s;
    Hold((1u << 11) | (1u << 17), input);
    input.ReadJoystick(s, 0);
    EXPECT_EQ(s.rx, 1);
    EXPECT_EQ(s.rz, 1);
    Hold((1u << 10) | (1u << 16), input);
    input.ReadJoystick(s, 0);
    EXPECT_EQ(s.rx, -1);
    EXPECT_EQ(s.rz, -1);
    Hold((1u << 16) | (1u << 17), input);
    input.ReadJoystick(s, 0);
    EXPECT_EQ(s.rz, 0);
    EXPECT_EQ(ButtonStateForScanCode(1, s), 1);
}

TEST_F(InputDevice, KeyStateTable) {
    struct Case {
        int code;
        std::uint32_t word;  // a word that makes the code read 1
    };
    const Case cases[] = {
        {1, (1u << 16) | (1u << 17)}, {15, 1u << 9},  {17, 1u << 15}, {58, 1u << 15}, {28, 1u << 8},
        {29, 1u << 14},  {31, 1u << 14}, {30, 1u << 12}, {44, 1u << 12}, {32, 1u << 13}, {45, 1u << 13},
        {42, 1u << 10},  {54, 1u << 11}, {57, 1u << 18}, {200, 1u << 0}, {201, 1u << 16}, {203, 1u << 2},
        {205, 1u << 6},  {208, 1u << 4}, {209, 1u << 17}, {456, 1u << 0},  // 456 AND 255 = 200
    };
    Gp2xInput input;
    Open(input);
    JoystickState s;
    for (const Case& c : cases) {
        Hold(c.word, input);
        input.ReadJoystick(s, 0);
        EXPECT_EQ(ButtonStateForScanCode(c.code, s), 1) << c.code;
        Hold(0, input);
        input.ReadJoystick(s, 0);
        EXPECT_EQ(ButtonStateForScanCode(c.code, s), 0) << c.code;
    }
    // Every button and direction held: only the codes of the table read 1.
    Hold(0x7FFFF, input);
    input.ReadJoystick(s, 0);
    for (int code : {0, 2, 16, 46, 199, 202, 255}) EXPECT_EQ(ButtonStateForScanCode(code, s), 0) << code;
    // One of the exit buttons alone is not Escape.
    Hold(1u << 16, input);
    input.ReadJoystick(s, 0);
    EXPECT_EQ(ButtonStateForScanCode(1, s), 0);
}

TEST_F(InputDevice, KeyCharacters) {
    EXPECT_EQ(ScanCodeToChar(14), 8);
    EXPECT_EQ(ScanCodeToChar(28), 10);
    EXPECT_EQ(ScanCodeToChar(156), 10);
    for (int code : {29, 42, 54, 56, 58, 69, 221, 1, 15, 31}) EXPECT_EQ(ScanCodeToChar(code), 0) << code;
    EXPECT_EQ(ScanCodeToChar(44), ',');
    EXPECT_EQ(static_cast<unsigned char>(ScanCodeToChar(200)), 200);

    struct Case {
        std::uint32_t word;
        int character;
    };
    const Case cases[] = {
        {1u << 12, ','}, {1u << 13, ' '}, {1u << 18, '9'}, {1u << 8, '\n'}, {1u << 0, 200}, {1u << 2, 203},
        {1u << 6, 205},  {1u << 4, 208},  {1u << 16, 201}, {1u << 17, 209}, {1u << 14, 0},  {1u << 15, 0},
        {1u << 9, 0},    {1u << 10, 0},   {1u << 11, 0},
        {(1u << 12) | (1u << 13), ' '},  // the lowest scan code wins
    };
    Gp2xInput input;
    Open(input);
    for (const Case& c : cases) {
        Devices().buttonWord = 0;
        input.ReadKeyChar();  // release: records nothing, returns 0
        Devices().buttonWord = c.word;
        EXPECT_EQ(static_cast<unsigned char>(input.ReadKeyChar()), c.character) << std::hex << c.word;
    }
    // A held button gives its character once; pressed again, once more.
    Devices().buttonWord = 1u << 12;
    EXPECT_EQ(input.ReadKeyChar(), ',');
    EXPECT_EQ(input.ReadKeyChar(), 0);
    EXPECT_FALSE(input.AnyKeyPressed());
    Devices().buttonWord = 0;
    EXPECT_EQ(input.ReadKeyChar(), 0);
    Devices().buttonWord = 1u << 12;
    EXPECT_EQ(input.ReadKeyChar(), ',');
}

TEST_F(InputDevice, TouchWithTheDefaultCalibration) {
    Gp2xInput input;
    Open(input);
    EXPECT_EQ(input.mouseX, 100);
    MouseState m = Touch(input, 500, 3000);
    EXPECT_EQ(m.value[0], 1);
    EXPECT_EQ(input.mouseX, 24);
    EXPECT_EQ(input.mouseY, 53);
    EXPECT_EQ(m.value[3], 24);  // moved from the last position, (0, 0)
    EXPECT_EQ(m.value[4], 53);
    EXPECT_TRUE(input.AnyMouseButton());

    // Within 32 ms the same result comes back without reading the device.
    Devices().pen.rawX = 1000;
    MouseState again{};
    EXPECT_EQ(input.ReadMouse(again), 1);
    EXPECT_EQ(again.value[0], 1);
    EXPECT_EQ(input.mouseX, 24);

    m = Touch(input, 1000, 3000);
    EXPECT_EQ(input.mouseX, (6203 * 1000 - 1501397) >> 16);
    EXPECT_EQ(m.value[3], input.mouseX - 24);
    EXPECT_EQ(m.value[4], 0);

    // Lifted: the pen is up, the movement of the last touch is kept.
    gp2xhost::PenUp();
    clock_.Advance(32);
    EXPECT_EQ(input.ReadMouse(m), 1);
    EXPECT_EQ(m.value[0], 0);
    EXPECT_EQ(m.value[3], input.mouseX - 24);
    // Nothing queued: 0, the state of the last result stays.
    clock_.Advance(32);
    EXPECT_EQ(input.ReadMouse(m), 0);
    EXPECT_EQ(m.value[0], 0);
    EXPECT_FALSE(input.AnyMouseButton());
}

TEST_F(InputDevice, TouchOutsideTheScreenKeepsTheLastPosition) {
    Gp2xInput input;
    Open(input);
    Touch(input, 500, 3000);
    // Raw x 100 lands left of the screen, raw y 0 below it.
    for (auto [rx, ry] : {std::pair{100, 3000}, std::pair{500, 0}}) {
        MouseState m = Touch(input, rx, ry);
        EXPECT_EQ(m.value[0], 0) << rx << " " << ry;
        EXPECT_EQ(input.mouseX, 24);
        EXPECT_EQ(input.mouseY, 53);
    }
}

TEST_F(InputDevice, CalibrationFileAndSixtyFourBitArithmetic) {
    // 700000 x 3070 does not fit 32 bits; in 64 bits the touch lands at x 23.
    Devices().pointercal = "700000 0 -2147483648 0 -4200 16132680 65536\n";
    Gp2xInput input;
    Open(input);
    EXPECT_EQ(input.calibration[0], 700000);
    EXPECT_EQ(input.calibration[2], -2147483647 - 1);
    Touch(input, 3070, 3000);
    EXPECT_EQ(input.mouseX, 23);
    EXPECT_EQ(input.mouseY, 53);

    // A short file leaves the other values at their defaults.
    gp2xhost::ResetDevices();
    Devices().pointercal = "7000 1";
    Gp2xInput partial;
    Open(partial);
    const std::int32_t expected[7] = {7000, 1, -1501397, 0, -4200, 16132680, 65536};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(partial.calibration[i], expected[i]) << i;
}

TEST_F(InputDevice, MissingDevices) {
    Devices().buttonsPresent = false;
    Devices().touchPresent = false;
    Devices().pointercal = "1 2 3 4 5 6 7";
    Gp2xInput input;
    std::string log = Open(input);
    EXPECT_EQ(log, "GPIO device not present\nwm97xx device not present\n\n");
    EXPECT_EQ(input.calibration[0], 6203) << "no calibration without a touch screen";
    EXPECT_EQ(input.joystickCount, 1);

    // Polls read nothing pressed and say nothing more.
    Devices().buttonWord = 1u << 12;
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) input.PollButtons();
    EXPECT_EQ(input.ReadKeyChar(), 0);
    LogFlush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(input.buttonWord, 0u);

    clock_.Advance(100);
    MouseState m;
    m.value[3] = 7;
    EXPECT_EQ(input.ReadMouse(m), 0);
    for (std::int16_t v : m.value) EXPECT_EQ(v, 0);
}

TEST_F(InputDevice, CloseAndNames) {
    Gp2xInput input;
    EXPECT_EQ(input.GetJoystickCount(), 0);
    Open(input);
    char name[256];
    input.GetJoystickName(name, 0);
    EXPECT_STREQ(name, "GP2X");
    input.GetJoystickName(name, 1);
    EXPECT_STREQ(name, "");
    input.GetJoystickName(name, -1);
    EXPECT_STREQ(name, "");
    EXPECT_GE(input.gpioDescriptor, 0);
    EXPECT_GE(input.touchDescriptor, 0);
    input.Close();
    EXPECT_EQ(input.pointerShown, 1);
    EXPECT_EQ(input.gpioDescriptor, -1);
    EXPECT_EQ(input.touchDescriptor, -1);
}

}  // namespace
