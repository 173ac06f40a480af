// What drives the pocket device's keys and stylus: in a window the keyboard and
// the mouse, headless a script that says frame by frame what happens (read as
// every host layer reads its script, host/common/frame_script.h).
//
// Keys are the device's virtual keys: their state is what GetAsyncKeyState
// reads, each change also posts WM_KEYDOWN or WM_KEYUP to the program's window,
// and a key the program took as a hot key posts WM_HOTKEY as well.  The stylus
// is the program's window's mouse messages, at panel pixels.
//
// Script format (one event per line, '#' starts a comment):
//   <frame> down <key>...    the keys go down and stay down
//   <frame> up <key>...      they come up
//   <frame> tap <key>...     down until the next frame
//   <frame> touch <x> <y>    the stylus touches pixel (x, y) of the picture as
//                            the player sees it (the game's screen) and stays
//   <frame> lift             the stylus leaves the screen
//   <frame> activate         the program's window becomes active again
//   <frame> deactivate       another window takes the focus
//   <frame> close            the program's window is closed
// Keys (any letter case): UP DOWN LEFT RIGHT (the pad, as the player holds the
// device: on a portrait panel held for a landscape game, UP is the pad key that
// points to the top of the game's picture), ENTER (also ACTION: the pad's
// press), ESC (also BACK), HOME, SOFT1, SOFT2, TALK, END, STAR, POUND, the
// digits 0 to 9, APP1 to APP6.
//
// A frame number counts the frames shown: the events of frame N take effect
// when frame N has been shown.  A program that waits for input shows no
// frames, so while it waits (9 sleeps of its input waits without a frame,
// wince_system.h) the script moves on to its next events; when none is left and
// there is no window, the run ends with status 2 and a message instead of
// waiting for ever.  Sleeps that wait for anything else (a session command's
// answer, say) count for nothing here.  A headless run without a script is a
// run with an empty one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/frame_script.h"

namespace wcehost {

// The virtual key of a script key name as the player holds the device, or -1.
int KeyNamed(const std::string& name);

struct ScriptEvent {
    enum class Action { Down, Up, Tap, Touch, Lift, Activate, Deactivate, Close };
    long frame = 0;
    Action action = Action::Down;
    std::vector<int> keys;  // virtual keys
    int x = 0, y = 0;
};

class InputScript final : public hostcommon::FrameScript<ScriptEvent> {
public:
    bool Parse(const std::string& text, std::string& error) override;
};

// Makes script the input of the coming frames.
void UseInputScript(const InputScript& script);
// Called at each shown frame: the script's events up to it take effect.  The
// first call loads the script named by GAME_INPUT_SCRIPT (one that cannot be
// read ends the program with status 2).
void InputFrame(long framesShown);
// Called at each sleep of the program's main thread that waits for input.
void ProgramWaits();

// A virtual key goes down or up.
void SetKey(int virtualKey, bool down);
// Whether a virtual key is down now.
bool KeyIsDown(int virtualKey);
// The stylus on the panel pixel (x, y): touching, moving while touching, and
// lifting.
void StylusDown(int panelX, int panelY);
void StylusMove(int panelX, int panelY);
void StylusUp(int panelX, int panelY);

// The window's keyboard (SDL2 key codes) and mouse (in pixels of the picture as
// held).
void WindowKey(int sdlKey, bool down);
void WindowMouse(int heldX, int heldY, bool buttonDown, bool buttonChanged);

// For programs that play by themselves (a demo recorder): the observer is
// called at each shown frame before that frame's events take effect, and may
// queue events for that frame or later ones.
using InputFrameObserver = void (*)(long framesShown);
InputFrameObserver SetInputFrameObserver(InputFrameObserver observer);
void QueueInputEvent(const ScriptEvent& event);

// Forgets the script and every key; waits then never end the run (tests).
void ResetInput();

}  // namespace wcehost
