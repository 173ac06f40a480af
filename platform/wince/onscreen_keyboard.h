// The on-screen keyboard of the pocket device, which the text-input command
// runs: a keyboard drawn by the engine over the lower part of the screen, the
// text being edited at the top left with a cursor that shows for 300 ms and
// hides for 300 ms, and a frame loop of its own until the stylus taps "OK".
//
// Four rows of eleven keys, each row shifted right by half a key, with
// backspace at the right of row 0, "OK" at the right of rows 1 and 2, space at
// the left of row 2 and shift at the left of row 3.  Shift acts on the next key
// only.  A tap acts once, on the frame the stylus goes down; a stylus already
// down when the keyboard opens acts only after it was lifted.  Taps off the
// keys, above the keyboard among them, do nothing.  Everything is drawn with
// the 2D commands in the number type of this build; the backdrop is the picture
// of the screen the text-input command saved (gKeyboardBackdrop).
#pragma once

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// The keyboard's measures on a screen of w x h with glyphs of gw x gh.
struct KeyboardLayout {
    BasicNumber width = 0, height = 0;
    BasicNumber panelTop = 0, panelHeight = 0;
    BasicNumber keyWidth = 0, keyHeight = 0;
    BasicNumber captionX = 0, captionY = 0;  // a caption's offset in its key
};
KeyboardLayout MakeKeyboardLayout(BasicNumber w, BasicNumber h, BasicNumber gw, BasicNumber gh);

// The caption of key (column 0..10, row 0..3), shifted or not.
const char* KeyCaption(int column, int row, bool shifted);

// One tap at (px, py): edits the text and the shift flag as the key says;
// true when it was "OK".
bool HandleKeyboardTap(const KeyboardLayout& layout, BasicNumber px, BasicNumber py, BasicString& text, int& shift);

// Draws the keyboard (panel, keys and captions) for the shift state.
void DrawKeyboard(const KeyboardLayout& layout, int shift);

// Runs the keyboard on the text until "OK" and returns the edited text.
BasicString OnScreenKeyboard(const BasicString& text);
