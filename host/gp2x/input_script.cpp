// The keyboard, the mouse and the input script, turned into the simulated button
// word and touch-screen pen.
//
// The word the button device gives is what the script holds down combined with
// what the keyboard holds down.  Keys stand for the buttons that read as the
// same PC scan codes on the device, so a key does in the game what its name
// says: Z and A -> A, X and D -> B, S and Ctrl -> X, W and Caps Lock -> Y, the
// cursor keys -> the stick, Space -> PUSH, Enter -> START, Tab -> SELECT, the
// shift keys -> L and R, Page Up -> VOLUP, Page Down -> VOLDOWN, Escape -> VOLUP
// and VOLDOWN together (the exit combination).
#include "host/gp2x/input_script.h"

#include <SDL/SDL_keysym.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "host/common/frame_script.h"
#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/gp2x_presentation.h"

namespace gp2xhost {
namespace {

// Upper-case names mapped to bit positions 0 to 18, built once on the first call. The stick's
// eight directions take bits 0 to 7, going clockwise from UP. Every bit stays below 32, so callers
// can shift 1u by it.
const std::map<std::string, int>& ButtonNames() {
    static const std::map<std::string, int> names = {
        {"UP", 0},      {"UPLEFT", 1},  {"LEFT", 2},    {"DOWNLEFT", 3}, {"DOWN", 4},    {"DOWNRIGHT", 5},
        {"RIGHT", 6},   {"UPRIGHT", 7}, {"START", 8},   {"SELECT", 9},   {"L", 10},      {"R", 11},
        {"A", 12},      {"B", 13},      {"X", 14},      {"Y", 15},       {"VOLUP", 16},  {"VOLDOWN", 17},
        {"PUSH", 18},
    };
    return names;
}

// All input state sits in one struct so that ResetInputDrivers can replace it with a single
// assignment. InputFrame stops at the first event whose frame lies ahead, so events must stay in
// frame order.
struct Drivers {
    std::vector<ScriptEvent> events;
    std::size_t next = 0;          // first event not yet applied
    std::uint32_t scriptWord = 0;  // buttons the script holds
    std::uint32_t tapWord = 0;     // buttons to lift at the next frame
    std::uint32_t keyWord = 0;     // buttons the keyboard holds
    // Both flags describe the one simulated pen. Each source calls PenUp only when its own flag
    // says it put the pen down.
    bool scriptPen = false;
    bool keyboardPen = false;
    // Set once GAME_INPUT_SCRIPT has been looked at or a script was handed over. So the variable
    // is read at most once, and it never replaces a script chosen through UseInputScript.
    bool loaded = false;
};

Drivers g_drivers;
InputFrameObserver g_observer = nullptr;

// The device word is the OR of the script's and the keyboard's buttons, so releasing a key never
// lifts a button the script holds. Example: the script holds A (bit 12, 0x1000) and the keyboard
// holds B (bit 13, 0x2000), which gives 0x3000.
void Publish() {
    Devices().buttonWord = g_drivers.scriptWord | g_drivers.keyWord;
}

// Keys not listed give 0, so they leave the button word as it was. Escape gives VOLUP and VOLDOWN
// together: bits 16 and 17, 0x30000.
std::uint32_t KeyButtons(int key) {
    // Every name used below is in the table, so ButtonBit never returns -1 here.
    auto bit = [](const char* name) { return 1u << ButtonBit(name); };
    switch (key) {
        case SDLK_UP: return bit("UP");
        case SDLK_DOWN: return bit("DOWN");
        case SDLK_LEFT: return bit("LEFT");
        case SDLK_RIGHT: return bit("RIGHT");
        case SDLK_z:
        case SDLK_a: return bit("A");
        case SDLK_x:
        case SDLK_d: return bit("B");
        case SDLK_s:
        case SDLK_LCTRL: return bit("X");
        case SDLK_w:
        case SDLK_CAPSLOCK: return bit("Y");
        case SDLK_SPACE: return bit("PUSH");
        case SDLK_RETURN: return bit("START");
        case SDLK_TAB: return bit("SELECT");
        case SDLK_LSHIFT: return bit("L");
        case SDLK_RSHIFT: return bit("R");
        case SDLK_PAGEUP: return bit("VOLUP");
        case SDLK_PAGEDOWN: return bit("VOLDOWN");
        case SDLK_ESCAPE: return bit("VOLUP") | bit("VOLDOWN");
        default: return 0;
    }
}

// Reads every remaining word and stops at the first unknown name, which it stores in bad. With no
// names at all, it returns false with bad left empty, and Parse reports that as "no button named".
// A repeated name sets the same bit again. Example: "a B a" gives 0x3000.
bool ParseButtons(std::istringstream& words, std::uint32_t& bits, std::string& bad) {
    std::string name;
    bits = 0;
    while (words >> name) {
        int b = ButtonBit(name);
        if (b < 0) {
            bad = name;
            return false;
        }
        bits |= 1u << b;
    }
    return bits != 0;
}

}  // namespace

// An empty path means no script, so only the keyboard drives the buttons. Load errors go to
// FailScript, which by the header's contract ends the program with status 2.
void LoadInputScriptSetting() {
    if (g_drivers.loaded) return;
    g_drivers.loaded = true;
    const std::string path = hostcommon::ScriptPathFromEnvironment();
    if (path.empty()) return;
    InputScript script;
    std::string error;
    if (!script.Load(path, error)) hostcommon::FailScript(path, error);
    UseInputScript(script);
}

// Upper-cases a copy so that "start" and "Start" both match. Each char passes through unsigned
// char, as std::toupper requires.
int ButtonBit(const std::string& name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    auto it = ButtonNames().find(upper);
    return it == ButtonNames().end() ? -1 : it->second;
}

// The lambda handles one line: it checks the rest of the line against the action and appends the
// event only when the line is valid. On failure it stores the reason in why for ReadScriptEvents.
bool InputScript::Parse(const std::string& text, std::string& error) {
    auto read = [this](const hostcommon::ScriptLine& line, std::string& why) {
        auto fail = [&](const std::string& reason) {
            why = reason;
            return false;
        };
        const std::string& action = line.action;
        std::istringstream words(line.rest);
        ScriptEvent e;
        e.frame = line.frame;
        std::string bad;
        if (action == "down" || action == "up" || action == "tap") {
            e.action = action == "down" ? ScriptEvent::Action::Down
                       : action == "up" ? ScriptEvent::Action::Up
                                        : ScriptEvent::Action::Tap;
            if (!ParseButtons(words, e.buttons, bad))
                return fail(bad.empty() ? "no button named" : "unknown button \"" + bad + "\"");
        } else if (action == "touch") {
            e.action = ScriptEvent::Action::Touch;
            std::string rest;
            // Exactly two integers are needed. "touch 10" fails, and so does "touch 10 20 30",
            // because a third word is left over.
            if (!(words >> e.x >> e.y) || (words >> rest)) return fail("touch takes two numbers: x y");
        } else if (action == "lift") {
            e.action = ScriptEvent::Action::Lift;
            std::string rest;
            if (words >> rest) return fail("lift takes nothing more");
        } else {
            return fail("unknown action \"" + action + "\"");
        }
        events_.push_back(e);
        return true;
    };
    return hostcommon::ReadScriptEvents(text, events_, read, error);
}

// The new script starts from its first event with no buttons held and no tap pending. The pen is
// lifted only if the old script put it down. The keyboard's buttons stay as they are.
void UseInputScript(const InputScript& script) {
    g_drivers.loaded = true;
    g_drivers.events = script.Events();
    g_drivers.next = 0;
    g_drivers.scriptWord = 0;
    g_drivers.tapWord = 0;
    if (g_drivers.scriptPen) PenUp();
    g_drivers.scriptPen = false;
    Publish();
}

// The observer runs before the loop, so any event it queues for this very frame is applied in the
// same call.
void InputFrame(long framesShown) {
    LoadInputScriptSetting();
    if (g_observer) g_observer(framesShown);
    Drivers& d = g_drivers;
    // Taps from the previous call are lifted before new events apply, so a tap lasts exactly one
    // frame. Example: "3 tap A" sets A when framesShown is 3 and clears it when framesShown is 4.
    d.scriptWord &= ~d.tapWord;
    d.tapWord = 0;
    // The test is <=, so an event queued for a frame already past still applies on the next call
    // instead of being lost.
    for (; d.next < d.events.size() && d.events[d.next].frame <= framesShown; ++d.next) {
        const ScriptEvent& e = d.events[d.next];
        switch (e.action) {
            case ScriptEvent::Action::Down: d.scriptWord |= e.buttons; break;
            case ScriptEvent::Action::Up: d.scriptWord &= ~e.buttons; break;
            case ScriptEvent::Action::Tap:
                d.scriptWord |= e.buttons;
                d.tapWord |= e.buttons;
                break;
            case ScriptEvent::Action::Touch:
                PenDownAt(e.x, e.y);
                d.scriptPen = true;
                break;
            case ScriptEvent::Action::Lift:
                PenUp();
                d.scriptPen = false;
                break;
        }
    }
    Publish();
}

// A key that maps to no button leaves the word unchanged, though Publish still runs.
void InputKey(int sdlKey, bool down) {
    std::uint32_t bits = KeyButtons(sdlKey);
    if (down) {
        g_drivers.keyWord |= bits;
    } else {
        g_drivers.keyWord &= ~bits;
    }
    Publish();
}

// Each down call presses the pen at the new point, so repeated calls drag it. An up lifts the pen
// only if the mouse had pressed it, which leaves a pen down from the script alone.
void InputPointer(int x, int y, bool down) {
    if (down) {
        PenDownAt(x, y);
    } else if (g_drivers.keyboardPen) {
        PenUp();
    }
    g_drivers.keyboardPen = down;
}

// Returns the previous observer so the caller can put it back; null turns observing off.
InputFrameObserver SetInputFrameObserver(InputFrameObserver observer) {
    InputFrameObserver previous = g_observer;
    g_observer = observer;
    return previous;
}

void QueueInputEvent(const ScriptEvent& event) { hostcommon::QueueByFrame(g_drivers.events, g_drivers.next, event); }

// Only SDL mouse button 1 presses the pen. Moves matter only while that button holds the pen down,
// and each move presses it at the new point.
void ConnectWindowInput() {
    SetWindowEventHook([](const WindowEvent& e) {
        switch (e.kind) {
            case WindowEvent::kKeyDown: InputKey(e.key, true); break;
            case WindowEvent::kKeyUp: InputKey(e.key, false); break;
            case WindowEvent::kMouseButtonDown:
                if (e.button == 1) InputPointer(e.x, e.y, true);
                break;
            case WindowEvent::kMouseMove:
                if (g_drivers.keyboardPen) InputPointer(e.x, e.y, true);
                break;
            case WindowEvent::kMouseButtonUp:
                if (e.button == 1) InputPointer(e.x, e.y, false);
                break;
        }
    });
}

// Publish brings the device word back to 0 after the reset. The observer is left as it is.
void ResetInputDrivers() {
    g_drivers = Drivers{};
    g_drivers.loaded = true;  // tests choose their script themselves
    Publish();
}

}  // namespace gp2xhost
