// The pocket device's entry: the program starts as the device starts it, with
// the command line that follows the program's name (the arguments joined by
// single blanks) and the instance of the program.
#include <string>

#include "game/plok_game.h"

namespace {
constexpr int kShowNormal = 1;
// The instance handle the device gives the program: a number, never an address.
void* const kProgramInstance = reinterpret_cast<void*>(std::uintptr_t{0x10000});
}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    ProgramEntry(kProgramInstance, nullptr, commandLine.c_str(), kShowNormal);
    return 0;
}
