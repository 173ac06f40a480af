// The frame-keyed input script that every host layer takes headless: one event
// per line, "<frame> <action> <arguments...>", '#' starting a comment, blank
// lines skipped.  A frame number counts the frames shown so far: the events of
// frame N take effect once N frames have been shown.  Which actions there are
// and what their arguments mean is the host layer's; this part reads the lines,
// reports mistakes by line and keeps events in frame order.
//
// GAME_INPUT_SCRIPT names the script a run plays; a script that cannot be read
// or has a mistake is a bad setting: it ends the program with status 2 and a
// message on standard error naming the variable, before it does anything
// (host/common/setting_values.h).
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace hostcommon {

// One line of a script, its comment removed.
struct ScriptLine {
    int number = 0;      // from 1
    long frame = 0;      // 0 or more
    std::string action;  // the word after the frame number
    std::string rest;    // what follows the action
};

// Turns one line into the host's event; false with why filled on a mistake.
using ScriptLineReader = std::function<bool(const ScriptLine& line, std::string& why)>;

// Reads every line of the text in order and hands it to read.  False at the
// first mistake, with error "line <n>: <why>": a line must start with a frame
// number (a whole number from 0 to kMaxFrameNumber) followed by an action.
bool ReadScriptLines(const std::string& text, const ScriptLineReader& read, std::string& error);

// The whole file as text; false with error "cannot be read: <the system's reason>".
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// The script named by GAME_INPUT_SCRIPT; empty when none is named.
std::string ScriptPathFromEnvironment();
// Refuses the script as a bad GAME_INPUT_SCRIPT: the message on standard error,
// then the end of the process with status 2.
[[noreturn]] void FailScript(const std::string& path, const std::string& error);

// Events in frame order, those of one frame in the order they were written.
template <typename Event>
void SortByFrame(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
}

// A script's events: read appends one for each line; they are then put in
// frame order.  On a mistake the events are emptied.
template <typename Event>
bool ReadScriptEvents(const std::string& text, std::vector<Event>& events, const ScriptLineReader& read,
                      std::string& error) {
    events.clear();
    if (!ReadScriptLines(text, read, error)) {
        events.clear();
        return false;
    }
    SortByFrame(events);
    return true;
}

// A script of a host layer's events: Parse is the host's, which reads each
// line into an event (ReadScriptEvents); the rest is the same for every host.
template <typename Event>
class FrameScript {
public:
    virtual ~FrameScript() = default;
    // Parses script text; false with a message naming the line on a mistake.
    virtual bool Parse(const std::string& text, std::string& error) = 0;
    bool Load(const std::string& path, std::string& error) {
        std::string text;
        return ReadScriptFile(path, text, error) && Parse(text, error);
    }
    const std::vector<Event>& Events() const { return events_; }

protected:
    std::vector<Event> events_;
};

// Queues an event among those not yet played (from next on), in frame order
// and after those of its frame already queued.
template <typename Event>
void QueueByFrame(std::vector<Event>& events, std::size_t next, const Event& event) {
    auto at = std::upper_bound(events.begin() + static_cast<long>(next), events.end(), event,
                               [](const Event& a, const Event& b) { return a.frame < b.frame; });
    events.insert(at, event);
}

}  // namespace hostcommon
