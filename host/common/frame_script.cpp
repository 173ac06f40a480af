// Reading frame-keyed input scripts (see frame_script.h).
#include "host/common/frame_script.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/common/setting_values.h"

namespace hostcommon {

bool ReadScriptLines(const std::string& text, const ScriptLineReader& read, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    // number counts every line read, blank and comment lines included, so a reported number
    // matches the file's line.
    for (int number = 1; std::getline(lines, line); ++number) {
        // With no '#', find gives npos and the whole line is kept.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string frameText;
        // A line with no words once the comment is cut is skipped.
        if (!(words >> frameText)) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        const std::optional<long> frame = ParseWholeNumber(frameText, 0, kMaxFrameNumber);
        if (!frame) return fail("a frame number must come first, not \"" + frameText + "\"");
        ScriptLine parsed;
        parsed.number = number;
        parsed.frame = *frame;
        if (!(words >> parsed.action)) return fail("an action must follow the frame number");
        // rest keeps the space after the action: "12 press A" gives action "press" and rest " A".
        std::getline(words, parsed.rest);
        std::string why;
        // The reader's why gets the line prefix, and reading stops at the first mistake.
        if (!read(parsed, why)) return fail(why);
    }
    return true;
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    std::ostringstream whole;
    // The stream buffer is copied whole, so the text keeps its line breaks.
    whole << in.rdbuf();
    text = whole.str();
    return true;
}

std::string ScriptPathFromEnvironment() { return SettingText("GAME_INPUT_SCRIPT").value_or(std::string()); }

void FailScript(const std::string& path, const std::string& error) { RefuseSetting("GAME_INPUT_SCRIPT", path, error); }

}  // namespace hostcommon
