// The pocket device's on-screen keyboard (see onscreen_keyboard.h).
#include "platform/wince/onscreen_keyboard.h"

#include "gfx2d/commands2d.h"
#include "platform/platform_roles.h"
#include "platform/wince/wince_input_commands.h"
#include "runtime/frame_times.h"
#include "runtime/input_commands.h"
#include "runtime/numeric_convert.h"

namespace {

constexpr int kColumns = 11, kRows = 4;

const char* const kNormal[kRows][kColumns] = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-"},
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "["},
    {"a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'"},
    {"z", "x", "c", "v", "b", "n", "m", ",", ".", "?", "="},
};
const char* const kShifted[kRows][kColumns] = {
    {"!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "_"},
    {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "["},
    {"A", "S", "D", "F", "G", "H", "J", "K", "L", ":", "'"},
    {"Z", "X", "C", "V", "B", "N", "M", "<", ">", "/", "+"},
};

constexpr BasicNumber kPanelColour = 0x484800, kBorderColour = 0x80FF80, kFaceColour = 0x808000,
                      kStylusColour = 0x80FFFF;
// The cursor shows for this long, then hides for as long.
constexpr BasicNumber kCursorMs = 300;

// A key: its border, and its face one pixel inside.
void DrawKey(BasicNumber left, BasicNumber top, BasicNumber w, BasicNumber h) {
    CmdFillRect(left, top, w - 1, h - 1, kBorderColour);
    CmdFillRect(left + 1, top + 1, w - 3, h - 3, kFaceColour);
}

void DrawCaption(const char* caption, BasicNumber x, BasicNumber y) { CmdPrintText(BasicString(caption), x, y); }

}  // namespace

KeyboardLayout MakeKeyboardLayout(BasicNumber w, BasicNumber h, BasicNumber gw, BasicNumber gh) {
    KeyboardLayout k;
    k.width = w;
    k.height = h;
    const BasicNumber m = w < h ? w : h;
    k.panelHeight = m * BasicNumber(0.5);
    k.panelTop = h - k.panelHeight;
    k.keyWidth = w / BasicNumber(12.5);
    k.keyHeight = k.panelHeight / 4;
    k.captionX = (k.keyWidth - gw) * BasicNumber(0.5);
    k.captionY = (k.keyHeight - gh) * BasicNumber(0.5);
    return k;
}

const char* KeyCaption(int column, int row, bool shifted) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return "";
    return shifted ? kShifted[row][column] : kNormal[row][column];
}

bool HandleKeyboardTap(const KeyboardLayout& k, BasicNumber px, BasicNumber py, BasicString& text, int& shift) {
    // Rows are truncated toward zero, so a tap less than a key height above
    // the panel still lands on row 0; one higher up, or below the last row
    // (the stylus can be placed anywhere), is on no key.
    const BasicNumber rowPlace = (py - k.panelTop) / k.keyHeight;
    if (!(rowPlace > -1 && rowPlace < kRows)) return false;
    const int row = static_cast<int>(rowPlace);
    const BasicNumber along = px - static_cast<BasicNumber>(row) * k.keyWidth / 2;
    int column = conv::ToInt(static_cast<double>(along / k.keyWidth));
    if (along <= 0) column -= 1;

    if (column > 10 || (column > 9 && (row == 1 || row == 2))) {
        if (row == 1 || row == 2) return true;  // "OK"
        if (row == 0 && text.Length() > 0) text.Truncate(static_cast<std::uint32_t>(text.Length() - 1));
        return false;
    }
    if (column < 0) {
        if (row == 2) text.AppendText(" ");
        if (row == 3) shift = shift ? 0 : 1;
        return false;
    }
    text.AppendText(KeyCaption(column, row, shift == 1));
    shift = 0;
    return false;
}

void DrawKeyboard(const KeyboardLayout& k, int shift) {
    const BasicNumber K = k.keyWidth, R = k.keyHeight, T = k.panelTop;
    CmdFillRect(0, T, k.width, k.panelHeight, kPanelColour);
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            const BasicNumber left = static_cast<BasicNumber>(x) * K + static_cast<BasicNumber>(y) * K / 2;
            const BasicNumber top = T + static_cast<BasicNumber>(y) * R;
            DrawKey(left, top, K, R);
            DrawCaption(KeyCaption(x, y, shift == 1), left + k.captionX, top + k.captionY);
        }
    }
    // Shift, at the left of row 3.
    DrawKey(0, T + 3 * R, BasicNumber(1.5) * K, R);
    DrawCaption("^", K / 2 + k.captionX, T + 3 * R + k.captionY);
    // "OK" in two parts, as its taps fall: row 2 from 11 keys on, and row 1
    // from 10.5 keys on.  The lower part reaches two pixels up to join the
    // upper one and ends with row 2, so row 3's last keys stay in sight.
    CmdFillRect(11 * K, T + 2 * R - 2, BasicNumber(2.5) * K - 1, R + 1, kBorderColour);
    CmdFillRect(11 * K + 1, T + 2 * R - 1, BasicNumber(2.5) * K - 3, R - 1, kFaceColour);
    DrawKey(BasicNumber(10.5) * K, T + R, 2 * K, R);
    DrawCaption("OK", BasicNumber(10.5) * K + k.captionX, T + R + k.captionY);
    // Backspace, at the right of row 0.
    DrawKey(11 * K, T, BasicNumber(1.5) * K, R);
    DrawCaption("<-", 11 * K + k.captionX, T + k.captionY);
    // Space, at the left of row 2.
    DrawKey(0, T + 2 * R, K, R);
    DrawCaption("", k.captionX, T + 2 * R + k.captionY);
}

BasicString OnScreenKeyboard(const BasicString& original) {
    BasicString text(original);
    BasicNumber w = 0, h = 0, gw = 0, gh = 0;
    CmdQueryScreenSize(w, h);
    CmdQueryFontSize(gw, gh);
    const KeyboardLayout layout = MakeKeyboardLayout(w, h, gw, gh);
    int shift = 0;
    bool armed = false;
    BasicNumber cursorPhase = 0;
    for (;;) {
        gKeyboardBackdrop.CopyToScreen();
        cursorPhase += CmdFrameTime() / kCursorMs;
        if (conv::ToInt64(static_cast<double>(cursorPhase)) % 2 == 1) {
            BasicString shown(text);
            shown.AppendText("|");
            CmdPrintText(shown, 0, 0);
        } else {
            CmdPrintText(text, 0, 0);
        }
        DrawKeyboard(layout, shift);
        BasicNumber px = 0, py = 0, left = 0, right = 0;
        CmdPointerState(px, py, left, right);
        CmdFillRect(px - 4, py - 4, 9, 9, kStylusColour);
        if (armed && left != 0) {
            armed = false;
            if (HandleKeyboardTap(layout, px, py, text, shift)) return text;
        }
        if (left == 0) armed = true;
        CmdFlipFrame();
        WaitInputEvent();
    }
}
