// The BASIC program's input commands: key state by PC scan code, key
// characters, joystick buttons, axes and hats, pointer (touch screen) state and
// position, waiting for a key or the pointer, and text entry with a one-line
// editor.  Each converts its BASIC arguments, asks the engine's input object and
// converts the answer back (truth values are 1.0 or 0.0).
#pragma once

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// 1 while the key of the PC scan code is down: each program's own body, which
// converts the number to a scan code its platform's way.
BasicNumber CmdKeyState(BasicNumber scanCode);
BasicString CmdInkey();
BasicNumber CmdJoystickButton(BasicNumber joystick, BasicNumber button);
BasicNumber CmdJoystickHatX(BasicNumber joystick);
BasicNumber CmdJoystickHatY(BasicNumber joystick);
BasicNumber CmdJoystickX(BasicNumber joystick);
BasicNumber CmdJoystickY(BasicNumber joystick);
BasicNumber CmdJoystickZ(BasicNumber joystick);
BasicNumber CmdJoystickRX(BasicNumber joystick);
BasicNumber CmdJoystickRY(BasicNumber joystick);
BasicNumber CmdJoystickRZ(BasicNumber joystick);
void CmdJoystickState(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2);
BasicString CmdJoystickName(BasicNumber joystick);
BasicNumber CmdJoystickCount();
// A push of (x, y) for duration seconds, where the joystick can push back.
void CmdForceFeedback(BasicNumber joystick, BasicNumber duration, BasicNumber x, BasicNumber y);
void CmdPointerState(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2);
BasicNumber CmdPointerAxis(BasicNumber n);
void CmdShowPointer(BasicNumber flag);
void CmdSetPointer(BasicNumber x, BasicNumber y);
void CmdWaitKey();
void CmdWaitPointer();
void CmdInputText(BasicString& text, BasicNumber x, BasicNumber y);
BasicNumber CmdInputNumber(BasicNumber x, BasicNumber y);
// The handheld's file requester (the line editor under "File:"); the desktop
// has a requester of its own with a mode and a filter.
BasicString CmdRequestFile();

// The idle step of the waiting commands: returns when any input changes, after
// at most 15 rounds of 5 ms; each round pumps the window's messages and keeps
// the music looping.
void WaitInputEvent();
