// The game playing by itself on the pocket device, writing the input it uses
// as an input script: this is how the pocket device's end-to-end script was
// made.
//
//   GAME_HEADLESS=1 GAME_CLOCK_MS=<ms> GAME_DEVICE_ROOT=<dir> DEMO_SCRIPT=<out file> [DEMO_LINES=<n>]
//   demo_recorder_wince
//
// The strategy is demo_player.h's; here its presses become the device's keys
// as the player holds it (Up turns and starts, there being no other key to
// turn with), and it leaves with a tap on the close control.
#include <cstdio>

#include "host/wince/wince_input.h"
#include "tests/game/demo_player.h"

namespace {

using wcehost::ScriptEvent;

class PocketDevicePresses final : public demo::Presses {
public:
    explicit PocketDevicePresses(std::FILE* out) : Presses(out) {}
    void Tap(long frame, Key key) override { Emit(frame, ScriptEvent::Action::Tap, "tap", Name(key)); }
    void Hold(long frame, Key key, bool down) override {
        Emit(frame, down ? ScriptEvent::Action::Down : ScriptEvent::Action::Up, down ? "down" : "up", Name(key));
    }
    void Leave(long frame) override {
        ScriptEvent e;
        e.frame = frame;
        e.action = ScriptEvent::Action::Touch;
        e.x = kCloseX;
        e.y = kCloseY;
        wcehost::QueueInputEvent(e);
        Write("%ld touch %d %d\n", frame, kCloseX, kCloseY);
    }
    const char* WayOut() const override { return "a tap on the close control"; }

private:
    // Inside the close control in the game's bottom right corner.
    static constexpr int kCloseX = 310, kCloseY = 230;
    static const char* Name(Key key) {
        switch (key) {
            case Key::Turn: return "UP";
            case Key::Left: return "LEFT";
            case Key::Right: return "RIGHT";
            default: return "DOWN";
        }
    }
    void Emit(long frame, ScriptEvent::Action action, const char* word, const char* name) {
        ScriptEvent e;
        e.frame = frame;
        e.action = action;
        e.keys.push_back(wcehost::KeyNamed(name));
        wcehost::QueueInputEvent(e);
        Write("%ld %s %s\n", frame, word, name);
    }
};

// Installed before the program's entry runs.
const bool kInstalled = [] {
    static PocketDevicePresses presses(demo::OpenScriptOutput());
    demo::StartPlayer(presses);
    wcehost::SetInputFrameObserver(demo::Observe);
    return true;
}();

}  // namespace
