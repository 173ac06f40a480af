// The desktop host's input script (see input_script.h).
#include "host/win32/input_script.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "host/common/frame_script.h"
#include "host/common/window_messages.h"
#include "host/win32/input_devices.h"

namespace win32host {

namespace {

// kMaxJoysticks bounds the numbers a script's joystick events may use (0..9); kAxes and kButtons
// match the six axes and 32 buttons a virtual joystick has.
constexpr int kMaxJoysticks = 10;
constexpr int kAxes = 6;
constexpr int kButtons = 32;

// The state of the script being applied, shared by every function here: its events, the index of
// the first event not applied yet, the keys and buttons of taps and clicks that still need
// releasing, and the window that close and focus events go to.
struct Driver {
    // False until the first ApplyInputScript call, which then loads the script that the
    // environment names; UseInputScript and ResetInputScript set it, so the environment is not
    // read after they run.
    bool loaded = false;
    std::vector<ScriptEvent> events;
    std::size_t next = 0;
    std::vector<int> tappedKeys;
    std::vector<int> clickedButtons;
    std::vector<int> joystickIndex;  // script number -> attached index
    hostcommon::WindowId window = 0;
};

// A function-local static, so the driver is built on first use whichever function of this file
// runs first.
Driver& TheDriver() {
    static Driver driver;
    return driver;
}

// Accepts only a whole decimal word within low..high: "12" gives 12, while "12x", an empty word or
// a value beyond long's range fails and leaves out untouched. errno is cleared first because
// strtol sets it only on overflow, so a stale ERANGE would wrongly reject a valid word.
bool ParseLong(const std::string& word, long low, long high, long& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (*end != 0 || errno == ERANGE || v < low || v > high) return false;
    out = v;
    return true;
}

// Letter case is ignored, so "Left" and "LEFT" both give 0.
int MouseButtonOfName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    return -1;
}

// The directions are SDL's hat bits. Centred is SDL_HAT_CENTERED (0), so callers test for >= 0
// rather than for non-zero to accept it.
int HatOfName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "centre" || name == "center") return SDL_HAT_CENTERED;
    if (name == "up") return SDL_HAT_UP;
    if (name == "upright") return SDL_HAT_RIGHTUP;
    if (name == "right") return SDL_HAT_RIGHT;
    if (name == "downright") return SDL_HAT_RIGHTDOWN;
    if (name == "down") return SDL_HAT_DOWN;
    if (name == "downleft") return SDL_HAT_LEFTDOWN;
    if (name == "left") return SDL_HAT_LEFT;
    if (name == "upleft") return SDL_HAT_LEFTUP;
    return -1;
}

// Splits on runs of whitespace, so extra spaces never yield empty words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// w holds the words after "joystick". "2 axis 1 -16000" gives joystick 2, index 1 and value
// -16000. "0 hat upleft" leaves index 0 and puts the hat bits in value. The size test comes before
// any use of w[1].
bool ReadJoystickEvent(const std::vector<std::string>& w, ScriptEvent& e, std::string& why) {
    long n = 0, index = 0, value = 0;
    if (w.size() < 3 || !ParseLong(w[0], 0, kMaxJoysticks - 1, n)) {
        why = "joystick takes a number 0..9 and what changes";
        return false;
    }
    e.joystick = static_cast<int>(n);
    if (w[1] == "axis" && w.size() == 4 && ParseLong(w[2], 0, kAxes - 1, index) &&
        ParseLong(w[3], -32768, 32767, value)) {
        e.action = ScriptEvent::Action::JoystickAxis;
    } else if (w[1] == "button" && w.size() == 4 && ParseLong(w[2], 0, kButtons - 1, index) &&
               (w[3] == "down" || w[3] == "up")) {
        e.action = ScriptEvent::Action::JoystickButton;
        value = w[3] == "down" ? 1 : 0;
    } else if (w[1] == "hat" && w.size() == 3 && HatOfName(w[2]) >= 0) {
        e.action = ScriptEvent::Action::JoystickHat;
        value = HatOfName(w[2]);
    } else {
        why = "joystick " + w[0] + ": expected axis <0..5> <value>, button <0..31> down|up or hat <direction>";
        return false;
    }
    // For hats, index stays 0 from its initial value.
    e.index = static_cast<int>(index);
    e.value = static_cast<int>(value);
    return true;
}

// loaded is set before anything else, so a missing script is not looked for again on every frame.
// An empty path means no script, and the driver stays empty. A script that cannot be read goes to
// FailScript instead.
void LoadFromEnvironment() {
    Driver& d = TheDriver();
    d.loaded = true;
    const std::string path = hostcommon::ScriptPathFromEnvironment();
    if (path.empty()) return;
    std::string error;
    InputScript script;
    if (!script.Load(path, error)) hostcommon::FailScript(path, error);
    UseInputScript(script);
}

}  // namespace

// joysticks_ is reset so that a second Parse counts only its own lines. ReadScriptEvents calls the
// lambda once for each line, with the frame and action already split off. When it returns false,
// why becomes that line's error.
bool InputScript::Parse(const std::string& text, std::string& error) {
    joysticks_ = 0;
    auto read = [this](const hostcommon::ScriptLine& line, std::string& why) {
        ScriptEvent e;
        e.frame = line.frame;
        const std::vector<std::string> w = Words(line.rest);
        const std::string& a = line.action;
        if (a == "down" || a == "up" || a == "tap") {
            e.action = a == "down" ? ScriptEvent::Action::KeyDown
                       : a == "up" ? ScriptEvent::Action::KeyUp
                                   : ScriptEvent::Action::KeyTap;
            // Every word must name a key. The first unknown word fails the whole line, so no
            // partial event is kept.
            for (const std::string& name : w) {
                const int code = ScanCodeOfName(name);
                if (code < 0) {
                    why = "unknown key \"" + name + "\"";
                    return false;
                }
                e.codes.push_back(code);
            }
            if (e.codes.empty()) {
                why = a + " needs at least one key";
                return false;
            }
        } else if (a == "press" || a == "release" || a == "click") {
            e.action = a == "press" ? ScriptEvent::Action::Press
                       : a == "release" ? ScriptEvent::Action::Release
                                        : ScriptEvent::Action::Click;
            for (const std::string& name : w) {
                const int b = MouseButtonOfName(name);
                if (b < 0) {
                    why = "unknown mouse button \"" + name + "\" (left, right, middle)";
                    return false;
                }
                e.codes.push_back(b);
            }
            if (e.codes.empty()) {
                why = a + " needs at least one button";
                return false;
            }
        } else if (a == "move") {
            long x = 0, y = 0;
            // Both coordinates are limited to the 16-bit range that the joystick axes also use.
            if (w.size() != 2 || !ParseLong(w[0], -32768, 32767, x) || !ParseLong(w[1], -32768, 32767, y)) {
                why = "move takes two numbers";
                return false;
            }
            e.action = ScriptEvent::Action::Move;
            e.value = static_cast<int>(x);
            e.y = static_cast<int>(y);
        } else if (a == "wheel") {
            long n = 0;
            // The notch count is bounded to -1000..1000, so it fits easily in e.value.
            if (w.size() != 1 || !ParseLong(w[0], -1000, 1000, n)) {
                why = "wheel takes a number of notches -1000..1000";
                return false;
            }
            e.action = ScriptEvent::Action::Wheel;
            e.value = static_cast<int>(n);
        } else if (a == "joystick") {
            if (!ReadJoystickEvent(w, e, why)) return false;
            // The count is the highest number plus one, so a script that names only joystick 3
            // attaches four virtual joysticks.
            joysticks_ = std::max(joysticks_, e.joystick + 1);
        } else if (a == "close" || a == "deactivate" || a == "activate") {
            if (!w.empty()) {
                why = a + " takes nothing more";
                return false;
            }
            e.action = a == "close"        ? ScriptEvent::Action::Close
                       : a == "deactivate" ? ScriptEvent::Action::Deactivate
                                           : ScriptEvent::Action::Activate;
        } else {
            why = "unknown action \"" + a + "\"";
            return false;
        }
        events_.push_back(e);
        return true;
    };
    // On failure the joystick count is cleared as well, so a failed parse reports no joysticks.
    if (hostcommon::ReadScriptEvents(text, events_, read, error)) return true;
    joysticks_ = 0;
    return false;
}

// Script number i maps to the i-th joystick attached here. Where attaching fails, the index
// recorded is -1.
void UseInputScript(const InputScript& script) {
    Driver& d = TheDriver();
    d.loaded = true;
    d.events = script.Events();
    d.next = 0;
    d.tappedKeys.clear();
    d.clickedButtons.clear();
    d.joystickIndex.clear();
    for (int i = 0; i < script.JoystickCount(); ++i)
        d.joystickIndex.push_back(AttachVirtualJoystick(("Script Joystick " + std::to_string(i)).c_str()));
}

// Releases what the previous call tapped or clicked first, so a tap stays down until the next
// frame is applied. Then it applies each event whose frame is at or before framesShown, advancing
// next so that no event is applied twice. For events at frames 3 and 5, a call with 4 applies
// frame 3 and stops at 5.
void ApplyInputScript(long framesShown) {
    Driver& d = TheDriver();
    if (!d.loaded) LoadFromEnvironment();
    for (int code : d.tappedKeys) InputKey(code, false);
    for (int b : d.clickedButtons) InputMouseButton(b, false);
    d.tappedKeys.clear();
    d.clickedButtons.clear();
    for (; d.next < d.events.size() && d.events[d.next].frame <= framesShown; ++d.next) {
        const ScriptEvent& e = d.events[d.next];
        // A script number with no attached joystick maps to -1.
        const int joystick = e.joystick < static_cast<int>(d.joystickIndex.size()) ? d.joystickIndex[e.joystick] : -1;
        switch (e.action) {
            case ScriptEvent::Action::KeyDown:
            case ScriptEvent::Action::KeyTap:
                for (int code : e.codes) InputKey(code, true);
                // Only taps are remembered, so that the next call releases them; keys that go down
                // stay down until an "up" event.
                if (e.action == ScriptEvent::Action::KeyTap)
                    d.tappedKeys.insert(d.tappedKeys.end(), e.codes.begin(), e.codes.end());
                break;
            case ScriptEvent::Action::KeyUp:
                for (int code : e.codes) InputKey(code, false);
                break;
            case ScriptEvent::Action::Press:
            case ScriptEvent::Action::Click:
                for (int b : e.codes) InputMouseButton(b, true);
                if (e.action == ScriptEvent::Action::Click)
                    d.clickedButtons.insert(d.clickedButtons.end(), e.codes.begin(), e.codes.end());
                break;
            case ScriptEvent::Action::Release:
                for (int b : e.codes) InputMouseButton(b, false);
                break;
            case ScriptEvent::Action::Move: InputPointerTo(e.value, e.y); break;
            case ScriptEvent::Action::Wheel: InputWheel(e.value); break;
            case ScriptEvent::Action::JoystickAxis:
                // Parse already limited the value to -32768..32767, so this cast keeps it exact.
                SetVirtualJoystickAxis(joystick, e.index, static_cast<std::int16_t>(e.value));
                break;
            case ScriptEvent::Action::JoystickButton:
                SetVirtualJoystickButton(joystick, e.index, e.value != 0);
                break;
            case ScriptEvent::Action::JoystickHat:
                SetVirtualJoystickHat(joystick, static_cast<std::uint8_t>(e.value));
                break;
            case ScriptEvent::Action::Close:
                // Close and focus events are dropped while no window has been set through
                // SetScriptWindow.
                if (d.window) hostcommon::Messages().Post(d.window, WM_CLOSE, 0, 0);
                break;
            case ScriptEvent::Action::Deactivate:
                if (d.window) hostcommon::Messages().Post(d.window, WM_ACTIVATE, WA_INACTIVE, 0);
                break;
            case ScriptEvent::Action::Activate:
                if (d.window) hostcommon::Messages().Post(d.window, WM_ACTIVATE, WA_ACTIVE, 0);
                break;
        }
    }
}

// loaded stays true, so a later ApplyInputScript does not load the environment's script. Virtual
// joysticks already attached remain attached.
void ResetInputScript() {
    Driver& d = TheDriver();
    d.events.clear();
    d.next = 0;
    d.tappedKeys.clear();
    d.clickedButtons.clear();
    d.joystickIndex.clear();
    d.loaded = true;
}

void SetScriptWindow(hostcommon::WindowId window) { TheDriver().window = window; }

}  // namespace win32host
