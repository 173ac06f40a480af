// What drives the desktop host's input headless: a script that says frame by
// frame what the keyboard, the mouse, the joysticks and the window do (read as
// every host layer reads its script, host/common/frame_script.h; named by
// GAME_INPUT_SCRIPT).
//
// Script format (one event per line, '#' starts a comment):
//   <frame> down <key>...          the keys go down and stay down
//   <frame> up <key>...            the keys come up
//   <frame> tap <key>...           down for this frame only
//   <frame> move <x> <y>           the mouse moves to (x, y) of the window
//   <frame> press <button>...      mouse buttons (left, right, middle) go down
//   <frame> release <button>...    and come up
//   <frame> click <button>...      down for this frame only
//   <frame> wheel <notches>        the wheel turns (negative: towards the user)
//   <frame> joystick <n> axis <a> <value>       axis 0..5 of joystick n (0..9)
//                                               to -32768..32767
//   <frame> joystick <n> button <b> down|up     button 0..31
//   <frame> joystick <n> hat <direction>        centre, up, upright, right,
//                                               downright, down, downleft,
//                                               left, upleft
//   <frame> close                  the window's close button
//   <frame> deactivate | activate  another window takes the focus, or gives
//                                  it back
// Keys are named as input_devices.h's ScanCodeOfName takes them ("LEFT",
// "ESCAPE", "LALT", "F4", "A", "SCAN129").  A frame number counts the frames shown
// so far (desktop_window.h).  The joysticks a script names are attached as
// virtual joysticks when it is loaded, before the program looks for joysticks.
#pragma once

#include <string>
#include <vector>

#include "host/common/frame_script.h"
#include "host/common/message_queue.h"

namespace win32host {

struct ScriptEvent {
    enum class Action {
        KeyDown, KeyUp, KeyTap, Move, Press, Release, Click, Wheel, JoystickAxis, JoystickButton, JoystickHat,
        Close, Deactivate, Activate
    };
    long frame = 0;
    Action action = Action::KeyDown;
    std::vector<int> codes;  // scan codes, or mouse buttons 0..2
    int joystick = 0;
    int index = 0;  // axis or button
    int value = 0;  // x, notches, axis value, button down (1) or up (0), hat directions
    int y = 0;
};

class InputScript final : public hostcommon::FrameScript<ScriptEvent> {
public:
    // Parses script text; false with a message naming the line on a mistake
    // (and no events).
    bool Parse(const std::string& text, std::string& error) override;
    // How many joysticks the script names (the highest number + 1).
    int JoystickCount() const { return joysticks_; }

private:
    int joysticks_ = 0;
};

// Makes the script the input of the coming frames (replacing any other) and
// attaches its joysticks.
void UseInputScript(const InputScript& script);
// Applies the script's events up to the frame (the desktop window calls it for
// every frame shown).  The first call loads the script that GAME_INPUT_SCRIPT
// names, if any; one that cannot be read ends the program with status 2 and a
// message on standard error.
void ApplyInputScript(long framesShown);
// Forgets the script (tests).
void ResetInputScript();

// The window the script's close and focus events go to.
void SetScriptWindow(hostcommon::WindowId window);

}  // namespace win32host
