// Win32Input: the desktop's input object.  The keyboard, the mouse and up to ten
// joysticks through the host's device interface (host/win32/input_devices.h,
// standing in for DirectInput 7), with the keyboard state by virtual key, the
// system pointer and the plain joystick positions as fallbacks when that
// interface is missing.  Start-up makes and opens the one instance; the frame
// flip polls it once per frame and raises the first-read flag; the engine's
// shut-down deletes it, which gives the devices back.
//
// Keys are PC scan codes; a key is down by bit 7 of the keyboard device's state
// (polled), or without the device by the asynchronous state of the virtual key
// the key table names for the scan code.  Joystick numbers outside 0..9 read
// nothing and push nothing.  Without the device, joystick positions are moved
// into the device's range (-32768..32767), so the commands see one range.
#pragma once

#include <cstdint>

#include "host/common/message_queue.h"
#include "host/win32/input_devices.h"
#include "platform/input_device.h"

class Win32Input final : public InputDevice {
public:
    static constexpr int kJoystickSlots = 10;
    static constexpr int kNameRoom = 522;
    // The results of Open.
    static constexpr std::int32_t kOpened = 1;
    static constexpr std::int32_t kNoDirectInput = static_cast<std::int32_t>(0x8000000Au);
    static constexpr std::int32_t kNoKeyboard = static_cast<std::int32_t>(0x8000000Bu);
    static constexpr std::int32_t kNoMouse = static_cast<std::int32_t>(0x8000000Cu);

    Win32Input();
    ~Win32Input() override;

    // Opens the devices for the window; useMouseDevice takes the mouse through
    // the device (exclusive, relative) instead of the system pointer.
    std::int32_t Open(hostcommon::WindowId window, void* instance, std::uint8_t useMouseDevice);
    void PollButtons() override;
    bool KeyDown(int scanCode) override;
    int ReadMouse(MouseState& out) override;
    bool AnyMouseButton() override;
    int ReadJoystick(JoystickState& out, int joystick) override;
    void PlayForceFeedback(int joystick, int iterations, float duration, float x, float y) override;
    char ReadKeyChar() override;
    bool AnyKeyPressed() override;
    void GetJoystickName(char* out, int joystick) override;
    int GetJoystickCount() override;
    void ShowPointer(bool show) override;
    // Escape or key 129.
    bool ExitKeysHeld() override;
    // The key table for the keyboard device (identity) or the fixed table of
    // scan codes to virtual keys.
    void BuildKeyTable(std::uint8_t keyboardPresent);

    bool hasDirectInput = false;
    bool keyboardDevice = false;
    bool mouseDevice = false;
    win32host::JoystickHandle joysticks[kJoystickSlots] = {};
    char joystickNames[kJoystickSlots][kNameRoom] = {};
    std::uint8_t keyState[256] = {};
    hostcommon::WindowId window = 0;
    std::int32_t mouseLevel = 6;  // 5 exclusive, 6 shared
    std::int32_t joystickCount = 0;
    std::uint8_t firstRead = 1;
    std::int16_t lastMotion[3] = {0, 0, 0};
    std::uint16_t keyTable[256] = {};
    // The character ReadKeyChar gave last (a held key is given once).
    char lastKeyChar = 0;
};

// The character a scan code types with the keyboard's layout, or 0: Enter
// keys give 10, backspace 8, the modifier keys 0, anything below 32 else 0.
int ScanCodeToChar(int scanCode);

// The desktop's input object (made by start-up, released by program end).
extern Win32Input* gInput;

// Where the joystick enumeration stops.
inline constexpr int kMaxEnumeratedJoysticks = Win32Input::kJoystickSlots;
