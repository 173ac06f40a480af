// The input role: the one input object of a program, as the shared input
// commands (runtime/input_commands.h) and the line editor reach it.
//
// Each program derives its own device from InputDevice (the handheld's buttons
// and touch screen, the desktop's keyboard, mouse and joysticks) and hands it
// out through Input().  The commands convert their BASIC arguments and answers
// around these calls; what a key, a stick or a pointer is stays the platform's.
// Keys are PC keyboard scan codes in DirectInput numbering on every program.
#pragma once

#include <cstdint>

// The joystick record of the joystick commands: six axes (about -32768..32767),
// two sliders, four point-of-view values and 32 button bytes.
struct JoystickState {
    std::int32_t x, y, z, rx, ry, rz;
    std::int32_t sliders[2];
    std::uint32_t hats[4];  // hundredths of a degree; any other value is centred
    std::uint8_t buttons[32];
};

// [0] first button (pen down), [1] second, [2] third, [3] x movement,
// [4] y movement, [5] sixth value (the wheel).
struct MouseState {
    std::int16_t value[6];
};

class InputDevice {
public:
    // Room for a joystick name, its terminating zero included.
    static constexpr int kJoystickNameRoom = 528;

    InputDevice() = default;
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Reads the keys (and buttons) afresh.
    virtual void PollButtons() = 0;
    // Whether the key of a scan code (0..255) is down by the last poll.
    virtual bool KeyDown(int scanCode) = 0;
    // 1 with the state of a joystick, 0 when no device serves the number (the
    // record is then left as it was).
    virtual int ReadJoystick(JoystickState& out, int joystick) = 0;
    // 1 with a result, 0 when the pointer gives nothing.
    virtual int ReadMouse(MouseState& out) = 0;
    virtual bool AnyMouseButton() = 0;
    // A new key character, or 0 (a held key gives its character once).
    virtual char ReadKeyChar() = 0;
    virtual bool AnyKeyPressed() = 0;
    // The joystick's name into out (kJoystickNameRoom bytes); empty for a
    // number that names none.
    virtual void GetJoystickName(char* out, int joystick) = 0;
    virtual int GetJoystickCount() = 0;
    // A force of (x, y), each -1..1, for duration seconds; nothing where the
    // joystick cannot push back.
    virtual void PlayForceFeedback(int joystick, int iterations, float duration, float x, float y) = 0;
    // Shows or hides the system pointer.
    virtual void ShowPointer(bool show) = 0;
    // Whether the keys that end the program while the exit setting is on are
    // held (the waiting commands test them).
    virtual bool ExitKeysHeld() = 0;

    // The pointer position in screen pixels (the commands clamp it to the
    // screen) and whether the system pointer is shown.
    std::int32_t mouseX = 100;
    std::int32_t mouseY = 100;
    std::uint8_t pointerShown = 0;
};

// The program's input object; null before start-up and after program end.
InputDevice* Input();
