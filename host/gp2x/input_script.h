// What drives the simulated buttons and touch screen: in a window the keyboard
// and the mouse, headless a script that says frame by frame what is pressed
// (read as every host layer reads its script, host/common/frame_script.h).
//
// Script format (one event per line, '#' starts a comment):
//   <frame> down <button>...     the buttons go down and stay down
//   <frame> up <button>...       the buttons come up
//   <frame> tap <button>...      down for this frame only
//   <frame> touch <x> <y>        the pen touches screen pixel (x, y) and stays
//   <frame> lift                 the pen leaves the screen
// A frame number counts the frames shown so far: events of frame N take effect
// once N frames have been shown (frame 0: before the first).  Buttons:
// UP DOWN LEFT RIGHT UPLEFT UPRIGHT DOWNLEFT DOWNRIGHT (the stick), A B X Y L R
// START SELECT VOLUP VOLDOWN PUSH.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/frame_script.h"

namespace gp2xhost {

// The bit of the button word for a button name (any letter case), or -1.
int ButtonBit(const std::string& name);

struct ScriptEvent {
    enum class Action { Down, Up, Tap, Touch, Lift };
    long frame = 0;
    Action action = Action::Down;
    std::uint32_t buttons = 0;
    int x = 0, y = 0;
};

class InputScript final : public hostcommon::FrameScript<ScriptEvent> {
public:
    bool Parse(const std::string& text, std::string& error) override;
};

// Makes script the input of the coming frames (replacing any other); the
// buttons and the pen start up.
void UseInputScript(const InputScript& script);
// Loads the script that GAME_INPUT_SCRIPT names, once, unless a script is in
// use already; a script that cannot be read or holds a mistake ends the
// program with status 2 and a message on standard error that names the
// variable.
void LoadInputScriptSetting();
// Called once per shown frame with the number of frames shown so far: applies
// the script's events up to that frame (the first call loads the script of
// GAME_INPUT_SCRIPT, as LoadInputScriptSetting does).
void InputFrame(long framesShown);
// Window events: a key of SDL 1.2 (SDLKey) went down or up; the pointer at
// screen pixel (x, y) with its button down or up.
void InputKey(int sdlKey, bool down);
void InputPointer(int x, int y, bool down);
// Makes the window's keyboard and mouse drive the buttons and the touch screen.
void ConnectWindowInput();
// Forgets the script, the keyboard and the pointer (for tests).
void ResetInputDrivers();

// For programs that play by themselves (a demo recorder): the observer is
// called at each shown frame before that frame's events are applied, and may
// queue events for that frame or later ones.
using InputFrameObserver = void (*)(long framesShown);
InputFrameObserver SetInputFrameObserver(InputFrameObserver observer);
void QueueInputEvent(const ScriptEvent& event);

}  // namespace gp2xhost
