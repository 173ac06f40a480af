// The on-screen keyboard: its measures on both screen shapes, what each tap
// types, a tap on every pixel, and the whole keyboard run by scripted stylus
// taps through the text-input command.
#include "platform/wince/onscreen_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gfx2d/commands2d.h"
#include "host/wince/wince_input.h"
#include "host/wince/wince_panel.h"
#include "platform/platform_roles.h"
#include "platform/wince/wince_input_commands.h"
#include "runtime/input_commands.h"
#include "tests/platform/wince/wince_test_support.h"

namespace {

struct Tap {
    // The tap coordinates are BasicNumber, the same type HandleKeyboardTap takes.
    BasicNumber x, y;
};

// The middle of key (column, row) of the letter rows.
Tap Key(const KeyboardLayout& k, int column, int row) {
    // Each letter row starts half a key further right than the row above it. With keys 25.6 wide,
    // as in the 320 × 240 measures, key (0, 1) is centred at 0 + 12.8 + 12.8 = 25.6.
    return {static_cast<BasicNumber>(column) * k.keyWidth + static_cast<BasicNumber>(row) * k.keyWidth / 2 +
                k.keyWidth / 2,
            k.panelTop + static_cast<BasicNumber>(row) * k.keyHeight + k.keyHeight / 2};
}

// The tap helpers below are all placed on this single 320 × 240 layout.
const KeyboardLayout kLandscape = MakeKeyboardLayout(320, 240, 8, 8);

// Because the rows are staggered, x = 5 lies left of the first letter key on rows 1 to 3. The
// cases below show that this spot is Shift on row 3, space on row 2, and nothing on row 1.
Tap Shift() { return {5, kLandscape.panelTop + 3 * kLandscape.keyHeight + 5}; }
Tap Space() { return {5, kLandscape.panelTop + 2 * kLandscape.keyHeight + 5}; }
Tap RowOneLeftEnd() { return {5, kLandscape.panelTop + kLandscape.keyHeight + 5}; }
Tap Backspace() { return {300, kLandscape.panelTop + 5}; }
Tap OkUpper() { return {280, kLandscape.panelTop + kLandscape.keyHeight + 5}; }
Tap OkLower() { return {300, kLandscape.panelTop + 2 * kLandscape.keyHeight + 5}; }
// x = 325 is past the 320-pixel screen width, to the right of row 3's last key.
Tap RowThreeRightEnd() { return {325, kLandscape.panelTop + 3 * kLandscape.keyHeight + 5}; }

TEST(OnScreenKeyboardLayout, MeasuresFollowTheScreen) {
    const KeyboardLayout landscape = MakeKeyboardLayout(320, 240, 6, 8);
    // The expected numbers fit this pattern: panelHeight is 120 on both shapes and keyHeight is
    // 120 / 4 = 30. keyWidth is width / 12.5, giving 25.6 and 19.2. The caption offset centres a 6
    // × 8 glyph, since (25.6 - 6) / 2 = 9.8 and (30 - 8) / 2 = 11.
    EXPECT_FLOAT_EQ(landscape.panelHeight, 120);
    EXPECT_FLOAT_EQ(landscape.panelTop, 120);
    EXPECT_FLOAT_EQ(landscape.keyWidth, 25.6f);
    EXPECT_FLOAT_EQ(landscape.keyHeight, 30);
    EXPECT_FLOAT_EQ(landscape.captionX, 9.8f);
    EXPECT_FLOAT_EQ(landscape.captionY, 11);
    const KeyboardLayout portrait = MakeKeyboardLayout(240, 320, 8, 8);
    EXPECT_FLOAT_EQ(portrait.panelHeight, 120);
    EXPECT_FLOAT_EQ(portrait.panelTop, 200);
    EXPECT_FLOAT_EQ(portrait.keyWidth, 19.2f);
    EXPECT_FLOAT_EQ(portrait.keyHeight, 30);
}

TEST(OnScreenKeyboardLayout, ShiftedCaptionsAreCapitalsAndSymbols) {
    const std::pair<std::pair<int, int>, std::pair<const char*, const char*>> cases[] = {
        {{0, 0}, {"1", "!"}}, {{10, 0}, {"-", "_"}}, {{0, 1}, {"q", "Q"}},  {{10, 1}, {"[", "["}},
        {{9, 2}, {";", ":"}}, {{10, 2}, {"'", "'"}}, {{7, 3}, {",", "<"}}, {{10, 3}, {"=", "+"}},
    };
    for (const auto& [at, captions] : cases) {
        EXPECT_STREQ(KeyCaption(at.first, at.second, false), captions.first);
        EXPECT_STREQ(KeyCaption(at.first, at.second, true), captions.second);
    }
    // Positions with no key give an empty string rather than null; EXPECT_STREQ tells the two
    // apart.
    EXPECT_STREQ(KeyCaption(11, 0, false), "") << "no key there";
    EXPECT_STREQ(KeyCaption(0, -1, true), "");
}

TEST(OnScreenKeyboardTaps, EachTapTypesItsKey) {
    const KeyboardLayout& k = kLandscape;
    struct Case {
        const char* what;
        const char* before;
        std::vector<Tap> taps;
        const char* after;
        bool ok;
    };
    // Every case starts with shift 0 and its own text. Its expected ok value is the result of the
    // last tap only.
    const Case cases[] = {
        {"letters and digits", "", {Key(k, 0, 1), Key(k, 1, 2), Key(k, 0, 0)}, "qs1", false},
        {"shift acts on one key", "", {Shift(), Key(k, 0, 2), Key(k, 0, 2)}, "Aa", false},
        {"shift twice is off", "", {Shift(), Shift(), Key(k, 0, 2)}, "a", false},
        {"shifted symbols", "", {Shift(), Key(k, 0, 0), Shift(), Key(k, 10, 3)}, "!+", false},
        {"backspace", "ab", {Backspace()}, "a", false},
        {"backspace on nothing", "", {Backspace(), Backspace()}, "", false},
        {"space at the left of row 2", "x", {Space()}, "x ", false},
        {"nothing at the left of row 1", "x", {RowOneLeftEnd()}, "x", false},
        {"nothing right of row 3's last key", "x", {RowThreeRightEnd()}, "x", false},
        {"row 3's last keys type", "", {Key(k, 9, 3), Key(k, 10, 3)}, "?=", false},
        {"OK, upper part", "done", {OkUpper()}, "done", true},
        {"OK, lower part", "done", {OkLower()}, "done", true},
        {"less than a key height above types row 0", "", {{Key(k, 3, 0).x, k.panelTop - 20}}, "4", false},
        {"higher up does nothing", "", {{Key(k, 3, 0).x, k.panelTop - 31}, {100, 0}}, "", false},
        {"below the keyboard does nothing", "", {{100, 240}, {100, 1e9f}}, "", false},
        {"far left: space on row 2 only", "", {{-1e9f, 100}, {-1e9f, 200}}, " ", false},
    };
    for (const Case& c : cases) {
        BasicString text(c.before);
        int shift = 0;
        bool ok = false;
        // ok is overwritten on every tap, so only the final tap's result is checked.
        for (const Tap& t : c.taps) ok = HandleKeyboardTap(k, t.x, t.y, text, shift);
        EXPECT_STREQ(text.CStr(), c.after) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
    }
}

TEST(OnScreenKeyboardTaps, ATapOnEveryPixelOnlyTypesOnKeys) {
    // The loop covers both screen shapes, including two pixels beyond each edge.
    for (const auto& [w, h] : {std::pair<int, int>{320, 240}, {240, 320}}) {
        const KeyboardLayout k = MakeKeyboardLayout(static_cast<BasicNumber>(w), static_cast<BasicNumber>(h), 8, 8);
        for (int y = -2; y < h + 2; ++y) {
            for (int x = -2; x < w + 2; ++x) {
                BasicString text("ab");
                int shift = 0;
                const bool ok = HandleKeyboardTap(k, static_cast<BasicNumber>(x), static_cast<BasicNumber>(y), text,
                                                  shift);
                // Any tap at or above one key height over the panel, or at or below the screen's
                // bottom edge, must change nothing and report no OK.
                if (static_cast<BasicNumber>(y) <= k.panelTop - k.keyHeight || y >= h) {
                    ASSERT_FALSE(ok) << x << "," << y;
                    ASSERT_STREQ(text.CStr(), "ab") << x << "," << y;
                }
                // Starting from "ab", a single tap can add at most one character; backspace only
                // shortens the text.
                ASSERT_LE(text.Length(), 3) << x << "," << y;
            }
        }
    }
}

// The keyboard run through the text-input command, taps scripted by frame.
class KeyboardRun : public wincetest::PocketDevice {
protected:
    void TearDown() override {
        // Clearing the observer means a failed run does not leave Observe hooked into the next
        // test's frames.
        wcehost::SetInputFrameObserver(nullptr);
        PocketDevice::TearDown();
    }
    // The game's screen as start-up opens it, with one frame shown.
    void OpenScreen() {
        OpenWindow();
        // The screen has to be open and a frame shown before the keyboard runs, because
        // CmdInputText draws on it.
        gGraphics->InitScreen(nullptr, 320, 240, 16, 60, 0, 0);
        CmdLoadFont(BasicString(""), 0);  // the built-in font
        CmdFlipFrame();
    }
    static void Script(const std::string& text) {
        wcehost::InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(text, error)) << error;
        wcehost::UseInputScript(script);
    }
    // The taps' frames are counted from the frames shown so far.
    static std::string At(long frame, const std::string& event) {
        // Script frames are absolute numbers, so each offset is added to the frames already shown.
        // Frame 0 is therefore the current frame.
        return std::to_string(wcehost::LastFrameNumber() + frame) + " " + event + "\n";
    }
    static std::string TouchAt(long frame, const Tap& t) {
        // Coordinates are truncated to whole pixels; a key centred at 25.6 is touched at 25.
        return At(frame, "touch " + std::to_string(static_cast<int>(t.x)) + " " + std::to_string(static_cast<int>(t.y)));
    }
    // Observe is static, so what it records is kept in static members.
    // TheCursorShowsEverySecond300Ms clears them before its run.
    static inline std::vector<bool> cursorShown_;
    static inline std::vector<double> frameClock_;
    // Records whether anything shows right after the two characters of "ab".
    static void Observe(long frame) {
        // A failed assertion here could not stop CmdInputText's loop, so after 2000 frames the
        // process aborts instead of hanging.
        if (frame > 2000) {
            ADD_FAILURE() << "the keyboard never ended";
            std::abort();
        }
        std::vector<std::uint16_t> held;
        int w = 0, h = 0;
        wcehost::HeldPicture(held, w, h);
        BasicNumber gw = 0, gh = 0;
        CmdQueryFontSize(gw, gh);
        bool lit = false;
        // The cell checked is the third character cell, x from 2 to 3 glyph widths in the top
        // glyph row. This is right after "ab" drawn at the origin. Any non-zero pixel there counts
        // as the cursor shown.
        for (int y = 0; y < static_cast<int>(gh); ++y)
            for (int x = 2 * static_cast<int>(gw); x < 3 * static_cast<int>(gw); ++x)
                lit = lit || held[static_cast<std::size_t>(y) * w + x] != 0;
        cursorShown_.push_back(lit);
        frameClock_.push_back(ClockMs());
    }
};

TEST_F(KeyboardRun, TapsTypeOnceEachUntilOk) {
    OpenScreen();
    const KeyboardLayout& k = kLandscape;
    // A stylus already down when the keyboard opens types nothing until lifted;
    // a held stylus types once however it moves.
    std::string s = TouchAt(0, Key(k, 0, 1));
    s += At(2, "lift");
    s += TouchAt(4, Key(k, 1, 1));
    s += TouchAt(5, Key(k, 2, 1));
    s += At(7, "lift");
    s += TouchAt(8, Shift());
    s += At(9, "lift");
    s += TouchAt(10, Key(k, 3, 1));
    s += At(11, "lift");
    s += TouchAt(12, OkUpper());
    Script(s);
    // The stylus is down before the keyboard opens.
    wcehost::InputFrame(wcehost::LastFrameNumber());
    BasicString text("x");
    CmdInputText(text, 0, 0);
    EXPECT_STREQ(text.CStr(), "xwR");
    EXPECT_FALSE(gKeyboardBackdrop.HasPixels()) << "the backdrop is let go";
}

TEST_F(KeyboardRun, TheCursorShowsEverySecond300Ms) {
    OpenScreen();
    // The screen is filled with zero first, so only pixels the keyboard draws read as lit.
    CmdFillRect(0, 0, 320, 240, 0);
    cursorShown_.clear();
    frameClock_.clear();
    wcehost::SetInputFrameObserver(&Observe);
    // 280, 155 is the same point as OkUpper, so the run ends about 40 frames in, which leaves at
    // least 30 observations.
    Script(At(40, "touch 280 155"));
    BasicString text("ab");
    CmdInputText(text, 0, 0);
    wcehost::SetInputFrameObserver(nullptr);
    ASSERT_GE(cursorShown_.size(), 30u);
    // Between the first change and the last, the cursor stays shown or hidden
    // for 300 ms of the clock at a time, give or take one frame.
    std::vector<std::size_t> changes;
    // Each index where the shown state differs from the previous frame marks a blink change. The
    // times between these changes are then compared with 300 ms.
    for (std::size_t i = 1; i < cursorShown_.size(); ++i)
        if (cursorShown_[i] != cursorShown_[i - 1]) changes.push_back(i);
    ASSERT_GE(changes.size(), 3u);
    for (std::size_t c = 1; c < changes.size(); ++c) {
        const double lasted = frameClock_[changes[c]] - frameClock_[changes[c - 1]];
        EXPECT_NEAR(lasted, 300.0, 45.0) << "from frame " << changes[c - 1];
    }
}

}  // namespace
