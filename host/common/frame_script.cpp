// Reading frame-keyed input scripts (see frame_script.h).
#include "host/common/frame_script.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hostcommon {

bool ReadScriptLines(const std::string& text, const ScriptLineReader& read, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string frameText;
        if (!(words >> frameText)) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        char* end = nullptr;
        const long frame = std::strtol(frameText.c_str(), &end, 10);
        if (*end != 0 || frame < 0) return fail("a frame number must come first, not \"" + frameText + "\"");
        ScriptLine parsed;
        parsed.number = number;
        parsed.frame = frame;
        if (!(words >> parsed.action)) return fail("an action must follow the frame number");
        std::getline(words, parsed.rest);
        std::string why;
        if (!read(parsed, why)) return fail(why);
    }
    return true;
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return true;
}

std::string ScriptPathFromEnvironment() {
    const char* path = std::getenv("GAME_INPUT_SCRIPT");
    return path ? std::string(path) : std::string();
}

void FailScript(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "input script %s: %s\n", path.c_str(), error.c_str());
    std::_Exit(2);
}

}  // namespace hostcommon
