// The desktop host's input devices: key names, the key states by scan code and
// by virtual key, the layout's characters, the pointer and the mouse device,
// and virtual joysticks.
#include "host/win32/input_devices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace win32host;

// The key, pointer and joystick state is global, so each test starts from a reset and leaves no
// keys or virtual joysticks behind.
class InputDevices : public ::testing::Test {
protected:
    void SetUp() override { ResetInputState(); }
    void TearDown() override {
        ResetInputState();
        DetachVirtualJoysticks();
    }
};

TEST_F(InputDevices, KeyNamesGiveScanCodes) {
    struct Case {
        const char* name;
        int code;
    };
    // Names match without case, with aliases such as Esc and LMENU. SCANn takes only plain decimal
    // 0..255, with no leading zeros, no trailing characters and no digits missing. F13 and names
    // that are only numbers are unknown.
    const Case cases[] = {
        {"ESCAPE", 1}, {"escape", 1}, {"Esc", 1},     {"1", 2},        {"0", 11},      {"A", 30},
        {"Z", 44},     {"LALT", 56},  {"LMENU", 56},  {"F4", 62},      {"SPACE", 57},  {"LEFT", 203},
        {"RIGHT", 205}, {"UP", 200},  {"DOWN", 208},  {"NUMPADENTER", 156}, {"SCAN0", 0}, {"scan129", 129},
        {"SCAN255", 255}, {"SCAN256", -1}, {"SCAN", -1}, {"SCAN12a", -1}, {"SCAN0001", -1}, {"#1", -1},  {"", -1},
        {"NOSUCHKEY", -1}, {"F13", -1}, {"-1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanCodeOfName(c.name), c.code) << c.name;
}

// Keys go in by scan code. The device view is indexed by scan code and the state view by virtual
// key, and 0x80 marks a key that is down.
TEST_F(InputDevices, KeysShowByScanCodeByVirtualKeyAndOnceAsPressed) {
    std::uint8_t byScan[256], byKey[256];
    InputKey(30, true);   // A
    InputKey(54, true);   // right Shift
    ReadKeyboardDevice(byScan);
    ReadVirtualKeyState(byKey);
    EXPECT_EQ(byScan[30], 0x80);
    EXPECT_EQ(byScan[54], 0x80);
    EXPECT_EQ(byScan[42], 0);
    EXPECT_EQ(byKey['A'], 0x80);
    EXPECT_EQ(byKey[0x10], 0x80) << "Shift";
    // Right Shift (scan 54) sets both the generic Shift 0x10 and the right Shift 0xA1, while left
    // Shift (scan 42) stays up.
    EXPECT_EQ(byKey[0xA1], 0x80) << "right Shift";
    EXPECT_EQ(AsyncKeyState('A') & 0x8000, 0x8000);

    InputKey(30, false);
    InputKey(48, true);  // B: pressed and released between two askings
    InputKey(48, false);
    // The low bit means the key went down since the last asking, and the asking clears it, so the
    // second call gives 0. Key codes 0 and 300 give 0.
    EXPECT_EQ(AsyncKeyState('B'), 1) << "pressed since the last asking";
    EXPECT_EQ(AsyncKeyState('B'), 0);
    EXPECT_EQ(AsyncKeyState(0), 0);
    EXPECT_EQ(AsyncKeyState(300), 0);

    InputKey(58, true);  // Caps Lock toggles
    InputKey(58, false);
    ReadVirtualKeyState(byKey);
    // After a press and release, Caps Lock's toggle shows in the low bit and not as 0x80.
    EXPECT_EQ(byKey[0x14], 1);
    // Scan codes outside 0..255 are dropped. These calls only have to return without effect.
    InputKey(300, true);  // ignored
    InputKey(-1, true);
}

TEST_F(InputDevices, TheLayoutTypesCharacters) {
    std::uint8_t state[256] = {};
    struct Case {
        int scanCode;
        bool shift;
        int character;
    };
    const Case cases[] = {
        {30, false, 'a'}, {30, true, 'A'}, {21, false, 'y'}, {44, false, 'z'}, {2, false, '1'},
        {2, true, '!'},   {11, true, ')'}, {57, false, ' '}, {12, true, '_'}, {53, false, '/'},
        {59, false, 0},   {200, false, 0}, {0, false, 0},
    };
    for (const Case& c : cases) {
        // Only the high bit of the Shift entry is set, to choose between the plain and the shifted
        // character.
        state[0x10] = c.shift ? 0x80 : 0;
        EXPECT_EQ(CharacterOfKey(VirtualKeyOfScanCode(c.scanCode), state), c.character) << c.scanCode;
    }
    // Scan codes out of range map to virtual key 0.
    EXPECT_EQ(VirtualKeyOfScanCode(-3), 0);
    EXPECT_EQ(VirtualKeyOfScanCode(4000), 0);
}

TEST_F(InputDevices, ThePointerAndTheMouseDevice) {
    int x = 0, y = 0;
    CursorPosition(x, y);
    // After a reset, the pointer starts at (100, 100).
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    InputPointerTo(130, 90);
    InputPointerBy(-5, 2);
    InputWheel(-2);
    InputMouseButton(1, true);
    InputMouseButton(7, true);  // ignored
    CursorPosition(x, y);
    // Moving to (130, 90) and then by (-5, 2) gives (125, 92).
    EXPECT_EQ(x, 125);
    EXPECT_EQ(y, 92);
    MouseDeviceState m;
    ReadMouseDevice(m);
    // The mouse device reports motion since the last read: 125-100 = 25 and 92-100 = -8. Two wheel
    // notches down give -2 × 120 = -240.
    EXPECT_EQ(m.dx, 25);
    EXPECT_EQ(m.dy, -8);
    EXPECT_EQ(m.dz, -240);
    EXPECT_EQ(m.buttons[1], 0x80);
    // Mouse button 1 is the right button, and it shows as virtual key 0x02. Button 7 is out of
    // range and changes nothing.
    EXPECT_NE(AsyncKeyState(0x02), 0) << "the right button as a virtual key";
    ReadMouseDevice(m);
    // Reading takes the motion, so a second read right after it gives zero.
    EXPECT_EQ(m.dx, 0) << "motion is taken by its read";
    EXPECT_EQ(m.dz, 0);
}

TEST_F(InputDevices, VirtualJoysticksReadAsJoysticks) {
    const int before = AttachedJoystickCount();
    // The new stick takes the next index after those already attached.
    const int index = AttachVirtualJoystick("Test Pad");
    ASSERT_GE(index, 0);
    EXPECT_EQ(AttachedJoystickCount(), before + 1);
    std::string instance, product;
    ASSERT_TRUE(JoystickNames(index, instance, product));
    EXPECT_EQ(instance, "Test Pad");
    EXPECT_FALSE(JoystickNames(index + 50, instance, product));

    EXPECT_TRUE(SetVirtualJoystickAxis(index, 0, -32768));
    EXPECT_TRUE(SetVirtualJoystickAxis(index, 5, 1234));
    EXPECT_TRUE(SetVirtualJoystickButton(index, 31, true));
    EXPECT_TRUE(SetVirtualJoystickHat(index, 2));  // right
    EXPECT_FALSE(SetVirtualJoystickAxis(index + 50, 0, 1));
    JoystickHandle j = OpenJoystick(index);
    ASSERT_NE(j, nullptr);
    JoystickReading r;
    ASSERT_TRUE(ReadJoystick(j, r));
    EXPECT_EQ(r.axes[0], -32768);
    EXPECT_EQ(r.axes[5], 1234);
    EXPECT_EQ(r.buttons[31], 0x80);
    EXPECT_EQ(r.buttons[0], 0);
    // POV is in hundredths of a degree clockwise from up, so hat 2 (right) is 9000.
    EXPECT_EQ(r.pov, 9000u);
    SetVirtualJoystickHat(index, 0);
    ASSERT_TRUE(ReadJoystick(j, r));
    // Hat 0 is centred, which reads as all bits set.
    EXPECT_EQ(r.pov, 0xFFFFFFFFu) << "centred";
    JoystickReading plain;
    // ReadJoystickAt reads by index without a handle being opened.
    EXPECT_TRUE(ReadJoystickAt(index, plain));
    EXPECT_EQ(plain.axes[0], -32768);
    EXPECT_FALSE(ReadJoystickAt(index + 50, plain));
    CloseJoystick(j);
    EXPECT_EQ(OpenJoystick(index + 50), nullptr);
}

}  // namespace
