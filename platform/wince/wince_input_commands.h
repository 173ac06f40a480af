// The pocket device's frame flip and input commands, beside the commands of
// runtime/input_commands.h that every program has (their bodies here read the
// device's keys and stylus).  Keys are read live through the hardware-key
// layer; the pointer is the stylus; the joystick is made of keys (the pad for
// the axes, Home and End for its buttons).  The flip draws and honours the
// close control, a small picture in a corner of the screen that ends the
// program when the stylus touches it; Escape ends it as well while the exit
// setting is on.
//
// The sound commands load WAVE files into the 256 sound slots and play them on
// the mixer's effect channels (wince_program.h); the text-input command keeps
// the screen behind the on-screen keyboard in a picture of its own, so the
// program's background slots stay as they are.
#pragma once

#include "config/build_constants.h"
#include "gfx2d/surface565.h"
#include "runtime/string/basic_string.h"

// The answer of the sound-play command when no channel plays the sound.
inline constexpr BasicNumber kNoChannel = 65535;

// The joystick made from keys: x and y -1, 0 or 1 from the pad, the two
// buttons from Home and End.
void ReadKeyJoystick(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2);
// Axis 0 and 3 are the joystick's x, 1 and 4 its y, 2 is 0.
BasicNumber CmdJoystickAxis0(BasicNumber joystick);
BasicNumber CmdJoystickAxis1(BasicNumber joystick);
BasicNumber CmdJoystickAxis2(BasicNumber joystick);
BasicNumber CmdJoystickAxis3(BasicNumber joystick);
BasicNumber CmdJoystickAxis4(BasicNumber joystick);
// Waits for the stylus (or Enter) to be released, then pressed again.
void CmdWaitPointerClick();
// Starts the vibrator for the duration at the larger of the two strengths.
void CmdVibrate(BasicNumber joystick, BasicNumber durationMs, BasicNumber strength1, BasicNumber strength2);
// The close control's flag: 0 hides it and stops it and Escape ending the
// program.
void CmdSetExitCombination(BasicNumber flag);
// The graphics context's ChangeScreenMode (width, height, depth 0, the third
// number): the width and height that are not 0 are stored in the context; the
// display is not changed.
void CmdSetScreenMode(BasicNumber width, BasicNumber height, BasicNumber fullscreen);
BasicString CmdEmptyText();

// The picture behind the on-screen keyboard (onscreen_keyboard.h) while text
// is entered: the screen as it was when the text-input command began.
extern Surface565 gKeyboardBackdrop;

// Whether the device is a Smartphone (no close control); asked at the first
// flip.
bool IsSmartphone();
// The next flip asks again (a run on another device: tests).
void ForgetDeviceCheck();
// Whether the stylus's left button is down inside the close control's zone.
bool StylusOnCloseControl();
