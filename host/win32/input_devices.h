// The input devices of the desktop host, in the shapes the desktop input object
// (platform/win32/win32_input.h) reads them: a keyboard device with one byte per
// PC scan code, the keyboard state by virtual key with its asynchronous reads,
// the keyboard layout that turns keys into characters, the system pointer, a
// relative mouse device, and joysticks.  They are fed by the window's SDL2
// events, or headless by the input script (input_script.h); SDL2's joysticks
// (real ones, or virtual ones that a script or a test attaches) are the
// joysticks.
//
// Scan codes are DirectInput's (1 Escape, 28 Enter, 42 left Shift, 57 Space,
// 200 Up, 203 Left, 205 Right, 208 Down; extended keys 128 higher).  Virtual
// keys and the layout are those of a US keyboard.  GAME_NO_DIRECTINPUT=1 takes
// the keyboard, mouse and joystick devices away, so the program uses its
// fallbacks (virtual-key state and the plain joystick positions).
#pragma once

#include <cstdint>
#include <string>

#include "host/common/message_queue.h"

namespace win32host {

// ---- what the devices offer ----------------------------------------------------

// Whether the device interface is there (see above); tests may change it.
bool DirectInputAvailable();
void SetDirectInputAvailable(bool available);

// ---- keyboard ------------------------------------------------------------------

// 256 bytes by scan code: 0x80 while the key is down.
void ReadKeyboardDevice(std::uint8_t* state);
// 256 bytes by virtual key: 0x80 while down; bit 0 the toggle of Caps Lock,
// Num Lock and Scroll Lock.  Shift, Control and Alt also count as the generic
// keys (0x10, 0x11, 0x12).
void ReadVirtualKeyState(std::uint8_t* state);
// Non-zero when the virtual key is down (0x8000) or went down since the last
// asking (1); the asking clears the second.
std::int16_t AsyncKeyState(int virtualKey);
// The layout: the virtual key of a scan code (0 for none), and the character
// a virtual key types with the keyboard state given (0 for none).
int VirtualKeyOfScanCode(int scanCode);
int CharacterOfKey(int virtualKey, const std::uint8_t* state);

// ---- pointer -------------------------------------------------------------------

// The system pointer in pixels of the window's client area.
void CursorPosition(int& x, int& y);
void SetCursorPosition(int x, int y);
// A hidden pointer is caught by the window and moves by relative motion, so
// it can be pinned in place and still report motion.
void ShowSystemPointer(bool show);
bool SystemPointerShown();

// The mouse device: motion since the last read (x, y, and the wheel in units of
// 120 a notch) and four buttons (0x80 while down).
struct MouseDeviceState {
    std::int32_t dx = 0, dy = 0, dz = 0;
    std::uint8_t buttons[4] = {};
};
void ReadMouseDevice(MouseDeviceState& out);

// ---- joysticks -----------------------------------------------------------------

// A joystick's reading: six axes in -32768..32767 (x, y, z, rx, ry, rz), the
// first hat in hundredths of a degree clockwise from up (0xFFFFFFFF centred),
// 32 buttons (0x80 while down).
struct JoystickReading {
    std::int32_t axes[6] = {};
    std::uint32_t pov = 0xFFFFFFFFu;
    std::uint8_t buttons[32] = {};
};
using JoystickHandle = void*;

// The joysticks attached now.
int AttachedJoystickCount();
// The instance and product names of attached joystick i; false when there is
// none.
bool JoystickNames(int index, std::string& instance, std::string& product);
// Opens attached joystick i for reading; null when it cannot be.
JoystickHandle OpenJoystick(int index);
void CloseJoystick(JoystickHandle joystick);
// Reads the joystick as it is now; false when it went away.
bool ReadJoystick(JoystickHandle joystick, JoystickReading& out);
// Reads attached joystick i without opening it as a device (the plain
// joystick functions); false when there is none.
bool ReadJoystickAt(int index, JoystickReading& out);
// Whether the joystick can push back, and a push of a strength 0..1 for a time.
bool JoystickCanRumble(JoystickHandle joystick);
bool RumbleJoystick(JoystickHandle joystick, float strength, std::uint32_t milliseconds);

// Attaches a virtual joystick (six axes, 32 buttons, one hat); its index, or
// -1.  Its state is set with the three calls below.
int AttachVirtualJoystick(const char* name);
bool SetVirtualJoystickAxis(int index, int axis, std::int16_t value);
bool SetVirtualJoystickButton(int index, int button, bool down);
// Hat directions as SDL gives them (1 up, 2 right, 4 down, 8 left, combined).
bool SetVirtualJoystickHat(int index, std::uint8_t directions);
// Detaches every virtual joystick (tests).
void DetachVirtualJoysticks();

// ---- what drives the devices ------------------------------------------------

// A key of a scan code goes down or up.
void InputKey(int scanCode, bool down);
// The pointer moves to a position of the client area (motion reported as the
// difference), or by a relative step (hidden pointer).
void InputPointerTo(int x, int y);
void InputPointerBy(int dx, int dy);
// Mouse button 0 left, 1 right, 2 middle.
void InputMouseButton(int button, bool down);
void InputWheel(int notches);
// Every key and button up, the pointer at (100, 100), the motion forgotten
// (tests).
void ResetInputState();

// Takes the window's pending SDL events: keys and the mouse into the devices,
// the close button and the focus into messages of the window (WM_CLOSE,
// WM_ACTIVATE).
void PumpInputEvents(hostcommon::WindowId window);

// The scan code of a key name ("ESCAPE", "LEFT", "A", "1", "F4", "LMENU" or
// "LALT", any letter case), or of "SCAN" and a number 0..255 ("SCAN129"); -1
// when it names none.
int ScanCodeOfName(const std::string& name);

}  // namespace win32host
