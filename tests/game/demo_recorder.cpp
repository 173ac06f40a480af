// The game playing by itself on the handheld, writing the input it uses as an
// input script: this is how the demo script and the end-to-end script were
// made.
//
//   GAME_HEADLESS=1 GAME_CLOCK_MS=<ms> DEMO_SCRIPT=<out file> [DEMO_LINES=<n>] demo_recorder
//
// The strategy is demo_player.h's; here its presses become the handheld's
// buttons (A turns and starts, the stick moves), and it leaves with the exit
// combination.
#include <cstdio>
#include <string>

#include "host/gp2x/input_script.h"
#include "tests/game/demo_player.h"

namespace {

using gp2xhost::ScriptEvent;

class HandheldPresses final : public demo::Presses {
public:
    explicit HandheldPresses(std::FILE* out) : Presses(out) {}
    void Tap(long frame, Key key) override { Emit(frame, ScriptEvent::Action::Tap, "tap", Name(key)); }
    void Hold(long frame, Key key, bool down) override {
        Emit(frame, down ? ScriptEvent::Action::Down : ScriptEvent::Action::Up, down ? "down" : "up", Name(key));
    }
    void Leave(long frame) override { Emit(frame, ScriptEvent::Action::Down, "down", "VOLUP VOLDOWN"); }
    const char* WayOut() const override { return "the exit combination"; }

private:
    static const char* Name(Key key) {
        switch (key) {
            case Key::Turn: return "A";
            case Key::Left: return "LEFT";
            case Key::Right: return "RIGHT";
            default: return "DOWN";
        }
    }
    void Emit(long frame, ScriptEvent::Action action, const char* word, const char* buttons) {
        ScriptEvent e;
        e.frame = frame;
        e.action = action;
        std::string names(buttons);
        std::size_t from = 0;
        while (from < names.size()) {
            std::size_t to = names.find(' ', from);
            if (to == std::string::npos) to = names.size();
            e.buttons |= 1u << gp2xhost::ButtonBit(names.substr(from, to - from));
            from = to + 1;
        }
        gp2xhost::QueueInputEvent(e);
        Write("%ld %s %s\n", frame, word, buttons);
    }
};

// Installed before the program's entry runs.
const bool kInstalled = [] {
    static HandheldPresses presses(demo::OpenScriptOutput());
    demo::StartPlayer(presses);
    gp2xhost::SetInputFrameObserver(demo::Observe);
    return true;
}();

}  // namespace
