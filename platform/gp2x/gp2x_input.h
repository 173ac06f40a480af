// The handheld's input device: the stick and eleven buttons read as one word
// from /dev/GPIO, and the touch screen read from /dev/touchscreen/wm97xx and
// calibrated from /etc/pointercal.  It turns them into the engine's input
// records: a joystick state, a mouse state, PC keyboard scan codes (the key
// state table) and key characters.  Start-up creates and opens it, the frame
// flip polls it once per frame, the input commands read it, shutdown closes it.
#pragma once

#include <cstdint>

#include "platform/input_device.h"

class Gp2xInput final : public InputDevice {
public:
    Gp2xInput();

    // Opens both devices and loads the calibration; the arguments are those of
    // the windowed platforms and are not used here.
    void Open(int windowHandle, void* instance, int hidePointer);
    void Close();
    void PollButtons() override;
    // The key-state table over joystick 0 (ButtonStateForScanCode).
    bool KeyDown(int scanCode) override;
    int ReadJoystick(JoystickState& out, int joystick) override;
    // 1 with a result, 0 when the touch screen is absent or gives nothing.
    int ReadMouse(MouseState& out) override;
    bool AnyMouseButton() override;
    // A new key character, or 0 (a held button gives its character once).
    char ReadKeyChar() override;
    bool AnyKeyPressed() override;
    void GetJoystickName(char* out, int joystick) override;
    int GetJoystickCount() override;
    // The handheld cannot push back: nothing happens.
    void PlayForceFeedback(int joystick, int iterations, float duration, float x, float y) override;
    // Only the flag: the handheld draws no pointer of its own.
    void ShowPointer(bool show) override;
    // The two buttons of the exit combination (7 and 8 of joystick 0).
    bool ExitKeysHeld() override;

    std::uint32_t buttonWord = 0;
    std::int32_t gpioDescriptor = -1;
    std::int32_t touchDescriptor = -1;
    std::int32_t joystickCount = 0;
    std::int16_t lastX = 0, lastY = 0;
    std::int16_t lastSixth = 0;

    // The device's own state: the last mouse result, the time before which the
    // touch screen is not read again, the calibration and the last character.
    MouseState lastMouse{};
    std::uint32_t nextTouchReadMs = 0;
    std::int32_t calibration[7] = {6203, 0, -1501397, 0, -4200, 16132680, 65536};
    char lastKeyChar = 0;

private:
    bool ReadTouchSample(std::int64_t& x, std::int64_t& y, bool& pen);
};

// The handheld's input object: made by start-up, released by program end.
extern Gp2xInput* gInput;

// The key-state table: whether the PC scan code (its low byte) reads as down.
int ButtonStateForScanCode(int scanCode, const JoystickState& state);
// The character a scan code types, or 0.
char ScanCodeToChar(int scanCode);
