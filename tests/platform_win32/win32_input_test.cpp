// The desktop's input object: the key tables, characters once per change, the
// key-state command's scan codes, mouse motion within a frame, joysticks (ten
// and no more) and the paths without the device interface.
#include "platform/win32/win32_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "runtime/input_commands.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace win32host;

// Each test starts from a reset input state with the device interface available. Teardown clears
// gInput before it destroys the object, then detaches the virtual joysticks and restores the
// defaults for the next test.
class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.UseAsTmpdir();  // where "No DX_Input" goes
        ResetInputState();
        SetDirectInputAvailable(true);
    }
    void TearDown() override {
        // Cleared first so gInput never points at a destroyed object during the reset below.
        gInput = nullptr;
        input_.reset();
        DetachVirtualJoysticks();
        ResetInputState();
        SetDirectInputAvailable(true);
    }
    // Availability is set before the object is built and opened, so the new object takes the
    // chosen path. The object is then published as gInput for the command functions these tests
    // call.
    Win32Input& Open(bool directInput = true) {
        SetDirectInputAvailable(directInput);
        input_ = std::make_unique<Win32Input>();
        input_->Open(0, nullptr, 0);
        gInput = input_.get();
        return *input_;
    }
    std::unique_ptr<Win32Input> input_;
    testsupport::TempDir dir_;
};

TEST_F(DesktopInput, KeyTables) {
    Win32Input in;
    // With 1 the table maps each scan code to itself. The checks after the rebuild with 0 show
    // codes without a key (84, 222, 255) mapping to 255 and Caps Lock (58) mapping to 0.
    in.BuildKeyTable(1);
    for (int i : {0, 1, 44, 255}) EXPECT_EQ(in.keyTable[i], i);
    in.BuildKeyTable(0);
    struct Case {
        int scanCode;
        int virtualKey;
    };
    const Case cases[] = {{0, 0x0D},   {1, 0x1B},   {2, 0x31},   {11, 0x30},  {21, 0x5A},  {44, 0x59},
                          {28, 0x0D},  {56, 0x12},  {58, 0},     {62, 0x73},  {84, 255},   {86, 0xE2},
                          {156, 0x0D}, {184, 0x12}, {203, 0x25}, {221, 0x5D}, {222, 255},  {255, 255}};
    for (const Case& c : cases) EXPECT_EQ(in.keyTable[c.scanCode], c.virtualKey) << c.scanCode;
}

TEST_F(DesktopInput, CharactersOfScanCodes) {
    struct Case {
        int scanCode;
        int character;
    };
    // Modifier, lock, function and cursor keys give 0. Both Return codes (28, 156) give 10,
    // Backspace (14) gives 8, and letters, digits and Space give themselves.
    const Case cases[] = {{54, 0},  {29, 0}, {42, 0},  {69, 0}, {56, 0},  {58, 0},   {221, 0},   {28, 10},
                          {156, 10}, {14, 8}, {30, 'a'}, {21, 'y'}, {2, '1'}, {57, ' '}, {1, 0}, {15, 0},
                          {59, 0},  {200, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ScanCodeToChar(c.scanCode), c.character) << c.scanCode;
    // Holding scan code 42 shifts the same keys: 30 becomes 'A' and 2 becomes '!'. The key stays
    // held until the teardown reset.
    InputKey(42, true);
    EXPECT_EQ(ScanCodeToChar(30), 'A');
    EXPECT_EQ(ScanCodeToChar(2), '!');
}

// A character is given once per change of the keys. Releasing 30 and pressing it again gives 'a'
// again, while a second read with it still held gives 0. Right Shift (54) raises the letter as
// Left Shift does.
TEST_F(DesktopInput, ACharacterIsReadOncePerChangeAndShiftRaisesLetters) {
    Win32Input& in = Open();
    EXPECT_EQ(in.ReadKeyChar(), 0);
    InputKey(30, true);
    EXPECT_EQ(in.ReadKeyChar(), 'a');
    EXPECT_EQ(in.ReadKeyChar(), 0) << "held: given once";
    InputKey(54, true);
    EXPECT_EQ(in.ReadKeyChar(), 'A');
    InputKey(54, false);
    InputKey(30, false);
    EXPECT_EQ(in.ReadKeyChar(), 0);
    InputKey(30, true);
    EXPECT_EQ(in.ReadKeyChar(), 'a') << "pressed again";
    // AnyKeyPressed and ReadKeyChar share one remembered character, so once AnyKeyPressed has seen
    // Return the following read gives 0.
    EXPECT_FALSE(in.AnyKeyPressed()) << "it shares the last character";
    InputKey(30, false);
    InputKey(28, true);
    EXPECT_TRUE(in.AnyKeyPressed());
    EXPECT_EQ(in.ReadKeyChar(), 0);
}

// The number's low byte picks the key, so 511 and -1 also read key 0xFF while 256 reads key 0.
// 255.9 counts as 255, 1e30 and infinity read it as down, and -1e30 and NaN do not.
TEST_F(DesktopInput, TheKeyStateCommandTakesTheLowByteOfA16BitCode) {
    Open();
    InputKey(0xFF, true);
    struct Case {
        double number;
        bool down;
    };
    const Case cases[] = {{255, true},  {511, true},  {-1, true},  {1e30, true},  {-1e30, false},
                          {0, false},   {256, false}, {std::nan(""), false}, {255.9, true},
                          {std::numeric_limits<double>::infinity(), true}};
    for (const Case& c : cases) EXPECT_EQ(CmdKeyState(c.number), c.down ? 1 : 0) << c.number;
    InputKey(0xFF, false);
    InputKey(0, true);
    EXPECT_EQ(CmdKeyState(256), 1);
}

// With no keyboard device, the fixed table makes scan code 0 report Return too, and Caps Lock is
// never reported down.
TEST_F(DesktopInput, WithoutTheDeviceInterfaceKeysGoThroughTheFixedTable) {
    Win32Input& in = Open(false);
    EXPECT_FALSE(in.keyboardDevice);
    InputKey(28, true);  // Return
    in.PollButtons();
    EXPECT_TRUE(in.KeyDown(0)) << "scan code 0 stands for Return";
    EXPECT_TRUE(in.KeyDown(28));
    InputKey(28, false);
    InputKey(58, true);
    EXPECT_FALSE(in.KeyDown(58)) << "Caps Lock is never down";
    InputKey(58, false);
    // The asynchronous state also reports a key pressed and released since.
    InputKey(30, true);
    InputKey(30, false);
    // The press between the two reads is reported once, then the key reads up.
    EXPECT_TRUE(in.KeyDown(30));
    EXPECT_FALSE(in.KeyDown(30));
}

// Setting firstRead starts a new frame. The first read after moving to (110,105) reports 10 and 5,
// which places the pointer at (100,100) when the test began.
TEST_F(DesktopInput, MouseMotionIsTheSameForEveryReadOfAFrame) {
    Win32Input& in = Open();
    InputPointerTo(110, 105);
    MouseState m{};
    in.firstRead = 1;
    in.ReadMouse(m);
    EXPECT_EQ(m.value[3], 10);
    EXPECT_EQ(m.value[4], 5);
    InputPointerBy(7, 7);
    MouseState again{};
    in.ReadMouse(again);
    // The 7,7 move shows up only in the next frame's read.
    EXPECT_EQ(again.value[3], 10) << "the second read of the frame repeats the motion";
    EXPECT_EQ(again.value[4], 5);
    in.firstRead = 1;  // the next frame
    in.ReadMouse(m);
    EXPECT_EQ(m.value[3], 7);
    InputMouseButton(0, true);
    EXPECT_TRUE(in.AnyMouseButton());
    InputMouseButton(0, false);

    // A hidden pointer is pinned and its motion added up.
    in.ShowPointer(false);
    EXPECT_EQ(in.pointerShown, 0);
    InputPointerTo(230, 190);
    const int x = in.mouseX;
    in.firstRead = 1;
    in.ReadMouse(m);
    // The hidden pointer was pinned at (200,200), so moving it to (230,190) reports 30 and -10.
    // The motion is added to mouseX, and the cursor is put back at (200,200).
    EXPECT_EQ(m.value[3], 30);
    EXPECT_EQ(m.value[4], -10);
    EXPECT_EQ(in.mouseX, x + 30);
    int cx = 0, cy = 0;
    CursorPosition(cx, cy);
    EXPECT_EQ(cx, 200);
    EXPECT_EQ(cy, 200);
    in.ShowPointer(true);
    EXPECT_EQ(in.pointerShown, 1);
}

// Attaches joysticks until 11 exist. Opening counts only 10, and the last counted one is index 9,
// which is last - 1.
TEST_F(DesktopInput, TenJoysticksAndNotAnEleventh) {
    const int before = AttachedJoystickCount();
    for (int i = 0; i < 11 - before; ++i) ASSERT_GE(AttachVirtualJoystick("Pad"), 0);
    const int last = AttachedJoystickCount() - 1;
    SetVirtualJoystickAxis(last - 1, 1, -30000);
    SetVirtualJoystickButton(last - 1, 4, true);
    Win32Input& in = Open();
    EXPECT_EQ(in.GetJoystickCount(), 10);
    char name[InputDevice::kJoystickNameRoom];
    in.GetJoystickName(name, 9);
    EXPECT_EQ(std::string(name), "Pad, Pad");
    // Out-of-range indices give an empty name and a failed read that leaves the state as it was.
    // Force feedback on them does nothing.
    for (int n : {-1, 10, 11, 255}) {
        in.GetJoystickName(name, n);
        EXPECT_STREQ(name, "") << n;
        JoystickState s{};
        s.x = 4242;
        EXPECT_EQ(in.ReadJoystick(s, n), 0) << n;
        EXPECT_EQ(s.x, 4242) << "left as it was";
        in.PlayForceFeedback(n, 1, 100.0f, 1.0f, 1.0f);  // nothing
    }
    JoystickState s{};
    // Axis 1 comes back as y, and a held button reads as 0x80.
    ASSERT_EQ(in.ReadJoystick(s, 9), 1);
    EXPECT_EQ(s.y, -30000);
    EXPECT_EQ(s.buttons[4], 0x80);
    EXPECT_EQ(s.hats[0], 0xFFFFFFFFu) << "centred";
    in.PlayForceFeedback(9, 1, std::nanf(""), std::nanf(""), 1e30f);  // cannot push back: nothing
}

// Without the interface only indices 0 and 1 are read, so a stick attached at a higher index reads
// as failed, like index 2 below.
TEST_F(DesktopInput, WithoutTheDeviceInterfaceTwoJoysticksArePlainAndCentred) {
    const int index = AttachVirtualJoystick("Stick");
    ASSERT_GE(index, 0);
    SetVirtualJoystickAxis(index, 0, 1000);
    SetVirtualJoystickButton(index, 2, true);
    Win32Input& in = Open(false);
    EXPECT_GE(in.GetJoystickCount(), 1);
    JoystickState s{};
    s.rz = 77;
    ASSERT_EQ(in.ReadJoystick(s, index), index <= 1 ? 1 : 0);
    if (index <= 1) {
        EXPECT_EQ(s.x, 1000) << "the plain position moved into the device's range";
        EXPECT_EQ(s.buttons[2], 4) << "the masked bit";
        EXPECT_EQ(s.rz, 77) << "the other fields stay";
    }
    JoystickState t{};
    t.x = 5;
    EXPECT_EQ(in.ReadJoystick(t, 2), 0);
    EXPECT_EQ(t.x, 5);
}

// NaN, infinities, negatives and out-of-range indices must neither fail nor give values outside
// the checked ranges.
TEST_F(DesktopInput, TheJoystickAndPointerCommandsTakeAnyNumber) {
    const int index = AttachVirtualJoystick("Pad");
    ASSERT_GE(index, 0);
    SetVirtualJoystickAxis(index, 0, 32767);
    Open();
    const double odd[] = {std::nan(""), 1e30, -1e30, -1, 10, 255, 256 + static_cast<double>(index),
                          std::numeric_limits<double>::infinity()};
    for (double n : odd) {
        EXPECT_LE(std::fabs(CmdJoystickX(n)), 1.0) << n;
        EXPECT_GE(CmdJoystickButton(n, n), 0) << n;
        EXPECT_GE(CmdJoystickHatX(n), -1) << n;
        CmdJoystickName(n);
        CmdForceFeedback(n, n, n, n);
        EXPECT_GE(CmdPointerAxis(n), -32768) << n;
    }
    // Axis 32767 divided by 32767 gives 1.0, and index + 256 reaches the same joystick through its
    // low byte.
    EXPECT_EQ(CmdJoystickX(index), 1.0) << "the axis divided by 32767";
    EXPECT_EQ(CmdJoystickX(index + 256.0), 1.0) << "the number's low byte";
    BasicNumber x = -1, y = -1, b1 = -1, b2 = -1;
    CmdPointerState(x, y, b1, b2);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
}

}  // namespace
