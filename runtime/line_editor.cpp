// The one-line text editor of the input commands: the screen behind the text is
// kept in background slot 3 while the player types, one key character per
// frame; a new line ends the entry, a backspace removes the last character, and
// a cursor blinks every 21 idle frames.
#include "gfx2d/commands2d.h"
#include "platform/graphics_context.h"
#include "platform/input_device.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/input_commands.h"
#include "runtime/numeric_convert.h"
#include "runtime/string/number_text.h"

namespace {
constexpr int kEditorBackground = 3;
constexpr int kBlinkFrames = 20;
}  // namespace

void CmdInputText(BasicString& text, BasicNumber x, BasicNumber y) {
    InputDevice* input = Input();
    if (!gGraphics || !input) return;
    gGraphics->CaptureBackground(kEditorBackground);
    gGraphics->BlitBackground(kEditorBackground);
    gGraphics->PrintText(gCurrentFontSlot, text.CStr(), conv::ToFloat(x), conv::ToFloat(y));
    CmdFlipFrame();

    bool cursorShown = false;
    int idle = 0;
    for (;;) {
        char c = input->ReadKeyChar();
        if (c == 10) break;
        if (c == 8) {
            if (text.Length() > 0) text.Truncate(text.Length() - 1);
        } else if (c != 0) {
            const char one[2] = {c, 0};
            text.AppendText(one);
        } else if (++idle > kBlinkFrames) {
            idle = 0;
            cursorShown = !cursorShown;
        }
        gGraphics->BlitBackground(kEditorBackground);
        BasicString shown(text);
        if (cursorShown) shown.AppendText("_");
        CmdPrintText(shown, conv::ToInt(x), conv::ToInt(y));
        CmdFlipFrame();
    }
    gGraphics->ReleaseBackground(kEditorBackground);
}

BasicNumber CmdInputNumber(BasicNumber x, BasicNumber y) {
    BasicString text;
    CmdInputText(text, x, y);
    return static_cast<BasicNumber>(TextToNumber(text.CStr()));
}
