// The handheld's main: every argument, the program's own path first, each
// followed by one blank, makes the command line that the generated entry gets.
#include "game/plok_game.h"
#include "runtime/engine_startup.h"

int main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        gCommandLine.AppendText(argv[i]);
        gCommandLine.AppendText(" ");
    }
    // The entry reads the text it already holds: copy it, as it may be replaced.
    BasicString commandLine(gCommandLine);
    ProgramEntry(nullptr, nullptr, commandLine.CStr(), 0);
    return 0;
}
