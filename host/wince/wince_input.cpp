// The keys and the stylus of the device, driven by the window or by a script
// (see wince_input.h).
//
// The window's keys stand for the device's buttons: the cursor keys for the
// pad as the player holds the device, Enter for the pad's press, Escape for
// the back key, Home for the home key, F1 and F2 for the soft keys, F3 and F4
// for talk and end, the digits for the phone keypad, keypad * and # (or F8 and
// F9) for star and pound, F5 to F10 for the six application keys.
#include "host/wince/wince_input.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "host/common/frame_script.h"
#include "host/common/message_queue.h"
#include "host/wince/wince_device.h"
#include "host/wince/wince_panel.h"
#include "host/wince/wince_windows.h"

namespace wcehost {
namespace {

// Virtual keys of the device.
constexpr int kVkReturn = 0x0D, kVkEscape = 0x1B, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr int kVkLwin = 0x5B, kVkF1 = 0x70;

// Sleeps of the input waits without a frame after which a script moves on: one
// more than the input wait's eight passes, so a frame loop that waits for input
// once between its frames (the on-screen keyboard) keeps to the script's frames.
constexpr int kWaitsBeforeMoving = 9;

// The pad key that points the held way (0 up, 1 down, 2 left, 3 right).
int PadKey(int direction) {
    static const int portrait[4] = {kVkUp, kVkDown, kVkLeft, kVkRight};
    // A portrait panel held for a landscape game: the game's top is the pad's
    // left, its left the pad's down.
    static const int turned[4] = {kVkLeft, kVkRight, kVkDown, kVkUp};
    const Panel& p = Device().panel;
    const bool turnedPanel = Device().heldLandscape ? p.width < p.height : false;
    return turnedPanel ? turned[direction] : portrait[direction];
}

struct Drivers {
    bool keys[256] = {};
    std::vector<ScriptEvent> events;
    std::size_t next = 0;
    std::vector<int> tapped;  // keys to lift at the next frame or move
    bool scriptStylus = false;
    bool windowStylus = false;
    bool loaded = false;
    bool scripted = false;  // a script drives the run: its end while waiting ends the run
    long waitFrame = -2;  // the frame the counted waits belong to
    int waits = 0;
};

Drivers& State() {
    static Drivers* drivers = new Drivers();
    return *drivers;
}

InputFrameObserver g_observer = nullptr;

void PostToProgram(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (const wce::HWND w = ProgramWindow()) hostcommon::Messages().Post(w, message, wParam, lParam);
}

std::intptr_t PanelPoint(int panelX, int panelY) {
    return hostcommon::MakeLongParam(static_cast<std::uint16_t>(panelX), static_cast<std::uint16_t>(panelY));
}

void ReleaseTapped() {
    Drivers& d = State();
    for (int key : d.tapped) SetKey(key, false);
    d.tapped.clear();
}

void Apply(const ScriptEvent& e) {
    Drivers& d = State();
    switch (e.action) {
        case ScriptEvent::Action::Down:
        case ScriptEvent::Action::Tap:
            for (int key : e.keys) {
                SetKey(key, true);
                if (e.action == ScriptEvent::Action::Tap) d.tapped.push_back(key);
            }
            break;
        case ScriptEvent::Action::Up:
            for (int key : e.keys) SetKey(key, false);
            break;
        case ScriptEvent::Action::Touch: {
            int px = 0, py = 0;
            HeldToPanel(e.x, e.y, px, py);
            StylusDown(px, py);
            d.scriptStylus = true;
            break;
        }
        case ScriptEvent::Action::Lift:
            if (d.scriptStylus) StylusUp(0, 0);
            d.scriptStylus = false;
            break;
        case ScriptEvent::Action::Activate: PostToProgram(WM_ACTIVATE, WA_ACTIVE, 0); break;
        case ScriptEvent::Action::Deactivate: PostToProgram(WM_ACTIVATE, WA_INACTIVE, 0); break;
        case ScriptEvent::Action::Close: PostToProgram(WM_CLOSE, 0, 0); break;
    }
}

// The script's events up to the frame.
void ApplyUpTo(long frame) {
    Drivers& d = State();
    for (; d.next < d.events.size() && d.events[d.next].frame <= frame; ++d.next) Apply(d.events[d.next]);
}

void LoadFromEnvironment() {
    State().loaded = true;
    const std::string path = hostcommon::ScriptPathFromEnvironment();
    // Headless, a run without a script has nothing that could ever answer a
    // wait: it counts as an empty script.
    State().scripted = RunsHeadless();
    if (path.empty()) return;
    InputScript script;
    std::string error;
    if (!script.Load(path, error)) hostcommon::FailScript(path, error);
    UseInputScript(script);
}

bool ParseKeys(std::istringstream& words, std::vector<int>& keys, std::string& bad) {
    std::string name;
    while (words >> name) {
        const int key = KeyNamed(name);
        if (key < 0) {
            bad = name;
            return false;
        }
        keys.push_back(key);
    }
    return !keys.empty();
}

}  // namespace

int KeyNamed(const std::string& name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::toupper(c); });
    static const std::map<std::string, int> fixed = {
        {"ENTER", kVkReturn}, {"ACTION", kVkReturn}, {"ESC", kVkEscape}, {"BACK", kVkEscape},
        {"HOME", kVkLwin},    {"SOFT1", kVkF1},      {"SOFT2", kVkF1 + 1}, {"TALK", kVkF1 + 2},
        {"END", kVkF1 + 3},   {"STAR", kVkF1 + 7},   {"POUND", kVkF1 + 8},
    };
    if (n == "UP") return PadKey(0);
    if (n == "DOWN") return PadKey(1);
    if (n == "LEFT") return PadKey(2);
    if (n == "RIGHT") return PadKey(3);
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return n[0];
    if (n.size() == 4 && n.compare(0, 3, "APP") == 0 && n[3] >= '1' && n[3] <= '6') return 0xC1 + (n[3] - '1');
    auto it = fixed.find(n);
    return it == fixed.end() ? -1 : it->second;
}

bool InputScript::Parse(const std::string& text, std::string& error) {
    auto read = [this](const hostcommon::ScriptLine& line, std::string& why) {
        auto fail = [&](const std::string& reason) {
            why = reason;
            return false;
        };
        std::istringstream words(line.rest);
        ScriptEvent e;
        e.frame = line.frame;
        std::string rest;
        const std::string& a = line.action;
        if (a == "down" || a == "up" || a == "tap") {
            e.action = a == "down" ? ScriptEvent::Action::Down
                       : a == "up" ? ScriptEvent::Action::Up
                                   : ScriptEvent::Action::Tap;
            std::string bad;
            if (!ParseKeys(words, e.keys, bad))
                return fail(bad.empty() ? "no key named" : "unknown key \"" + bad + "\"");
        } else if (a == "touch") {
            e.action = ScriptEvent::Action::Touch;
            if (!(words >> e.x >> e.y) || (words >> rest)) return fail("touch takes two numbers: x y");
            int w = 0, h = 0;
            HeldSize(w, h);
            if (e.x < 0 || e.y < 0 || e.x >= w || e.y >= h) return fail("touch lies off the screen");
        } else if (a == "lift" || a == "activate" || a == "deactivate" || a == "close") {
            e.action = a == "lift"       ? ScriptEvent::Action::Lift
                       : a == "activate" ? ScriptEvent::Action::Activate
                       : a == "close"    ? ScriptEvent::Action::Close
                                         : ScriptEvent::Action::Deactivate;
            if (words >> rest) return fail(a + " takes nothing more");
        } else {
            return fail("unknown action \"" + a + "\"");
        }
        events_.push_back(e);
        return true;
    };
    return hostcommon::ReadScriptEvents(text, events_, read, error);
}

void UseInputScript(const InputScript& script) {
    Drivers& d = State();
    d.loaded = true;
    d.scripted = true;
    d.events = script.Events();
    d.next = 0;
    d.waits = 0;
}

void InputFrame(long framesShown) {
    Drivers& d = State();
    if (!d.loaded) LoadFromEnvironment();
    if (g_observer) g_observer(framesShown);
    ReleaseTapped();
    ApplyUpTo(framesShown);
}

void ProgramWaits() {
    Drivers& d = State();
    if (!d.loaded) LoadFromEnvironment();
    if (QuitRequested()) return;  // the program is ending: its sleeps wait for nothing
    const long frame = LastFrameNumber();
    if (frame != d.waitFrame) {
        d.waitFrame = frame;
        d.waits = 0;
    }
    if (++d.waits < kWaitsBeforeMoving) return;
    d.waits = 0;
    if (d.next < d.events.size()) {
        ReleaseTapped();
        ApplyUpTo(d.events[d.next].frame);
        return;
    }
    if (d.scripted && !HasWindow()) {
        std::fprintf(stderr, "the program waits for input, and the input script has no more\n");
        std::fflush(stdout);
        std::_Exit(2);
    }
}

void SetKey(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey > 255) return;
    Drivers& d = State();
    if (d.keys[virtualKey] == down) return;
    d.keys[virtualKey] = down;
    PostToProgram(down ? WM_KEYDOWN : WM_KEYUP, static_cast<std::uintptr_t>(virtualKey), 0);
    wce::HWND holder = 0;
    int id = 0;
    if (down && HotKeyOf(virtualKey, holder, id))
        hostcommon::Messages().Post(holder, WM_HOTKEY, static_cast<std::uintptr_t>(id),
                                    hostcommon::MakeLongParam(0, static_cast<std::uint16_t>(virtualKey)));
}

bool KeyIsDown(int virtualKey) { return virtualKey >= 0 && virtualKey <= 255 && State().keys[virtualKey]; }

void StylusDown(int panelX, int panelY) { PostToProgram(WM_LBUTTONDOWN, 1, PanelPoint(panelX, panelY)); }
void StylusMove(int panelX, int panelY) { PostToProgram(WM_MOUSEMOVE, 1, PanelPoint(panelX, panelY)); }
void StylusUp(int panelX, int panelY) { PostToProgram(WM_LBUTTONUP, 0, PanelPoint(panelX, panelY)); }

void WindowKey(int sdlKey, bool down) {
    int key = -1;
    switch (sdlKey) {
        case SDLK_UP: key = PadKey(0); break;
        case SDLK_DOWN: key = PadKey(1); break;
        case SDLK_LEFT: key = PadKey(2); break;
        case SDLK_RIGHT: key = PadKey(3); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: key = kVkReturn; break;
        case SDLK_ESCAPE: key = kVkEscape; break;
        case SDLK_HOME: key = kVkLwin; break;
        case SDLK_F1: key = kVkF1; break;
        case SDLK_F2: key = kVkF1 + 1; break;
        case SDLK_F3: key = kVkF1 + 2; break;
        case SDLK_F4: key = kVkF1 + 3; break;
        case SDLK_F8:
        case SDLK_KP_MULTIPLY: key = kVkF1 + 7; break;
        case SDLK_F9:
        case SDLK_KP_HASH: key = kVkF1 + 8; break;
        case SDLK_F5: key = 0xC1; break;
        case SDLK_F6: key = 0xC2; break;
        case SDLK_F7: key = 0xC3; break;
        case SDLK_F10: key = 0xC4; break;
        case SDLK_F11: key = 0xC5; break;
        case SDLK_F12: key = 0xC6; break;
        default:
            if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) key = '0' + (sdlKey - SDLK_0);
            break;
    }
    if (key >= 0) SetKey(key, down);
}

void WindowMouse(int heldX, int heldY, bool buttonDown, bool buttonChanged) {
    Drivers& d = State();
    int w = 0, h = 0;
    HeldSize(w, h);
    heldX = std::clamp(heldX, 0, w - 1);
    heldY = std::clamp(heldY, 0, h - 1);
    int px = 0, py = 0;
    HeldToPanel(heldX, heldY, px, py);
    if (buttonChanged && buttonDown) {
        StylusDown(px, py);
        d.windowStylus = true;
    } else if (buttonChanged) {
        if (d.windowStylus) StylusUp(px, py);
        d.windowStylus = false;
    } else if (buttonDown && d.windowStylus) {
        StylusMove(px, py);
    }
}

InputFrameObserver SetInputFrameObserver(InputFrameObserver observer) {
    InputFrameObserver previous = g_observer;
    g_observer = observer;
    return previous;
}

void QueueInputEvent(const ScriptEvent& event) { hostcommon::QueueByFrame(State().events, State().next, event); }

void ResetInput() {
    State() = Drivers();
    State().loaded = true;  // tests choose their script themselves
}

}  // namespace wcehost
