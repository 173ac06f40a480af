// The pocket device's frame flip and input commands, beside the commands of
// runtime/input_commands.h that every program has (their bodies here read the
// device's keys and stylus).  Keys are read live through the hardware-key
// layer; the pointer is the stylus; the joystick is made of keys (the pad for
// the axes, Home and End for its buttons).  The flip draws and honours the
// close control, a small picture in a corner of the screen that ends the
// program when the stylus touches it; Escape ends it as well while the exit
// setting is on.
//
// The sound commands answer as a device with no free channel does until the
// device's mixer exists; the text-input command keeps the screen behind the
// on-screen keyboard in a picture of its own.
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
// Stores the width and height (when not 0) in the graphics context; the
// display is not changed.
void CmdSetScreenMode(BasicNumber width, BasicNumber height, BasicNumber fullscreen);
BasicString CmdEmptyText();

// The picture behind the on-screen keyboard while text is entered.
extern Surface565 gKeyboardBackdrop;
// The on-screen keyboard: the edited text.  Until the keyboard is built it
// hands the text back as it was given.
BasicString OnScreenKeyboard(const BasicString& text);

// Whether the device is a Smartphone (no close control); asked at the first
// flip.
bool IsSmartphone();
// Whether the stylus's left button is down inside the close control's zone.
bool StylusOnCloseControl();
