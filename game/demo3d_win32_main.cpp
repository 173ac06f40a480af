// The 3D test program's main on the desktop: the arguments joined with single
// blanks as its command line, the engine started as the game's entry starts
// it, then the program, which ends through the engine's program end.
#include <string>

#include "game/demo3d_program.h"
#include "runtime/error_state.h"
#include "runtime/program_end.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
    gCommandLine.AssignText(line.c_str());
    gProjectOptions = kDemo3dProjectOptions;
    GlobalInit(nullptr, nullptr, gCommandLine.CStr(), 1, "demo3d");
    gErrorState.currentLine = 0;
    gErrorState.errorLine = 0;
    gErrorState.errorCode = 0;
    Demo3dProgram();
}
