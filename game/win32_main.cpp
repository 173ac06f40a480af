// The desktop program's main: the command line it hands the generated entry is
// what the desktop would give, the arguments after the program's name joined
// with single blanks (an argument holding a blank in double quotes), and the
// window is shown normally (show command 1).
#include <string>

#include "game/plok_game.h"

namespace {
constexpr int kShowNormal = 1;
}  // namespace

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        const std::string argument = argv[i];
        if (argument.find_first_of(" \t") != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    ProgramEntry(nullptr, nullptr, line.c_str(), kShowNormal);
    return 0;
}
