// The game's generated entry with a main program that only reports what the
// entry handed it: the command-line text, the project name and options, and
// the error state at its first statement.  Linked with game/program_entry.cpp
// in place of the game itself.
#include <cstdio>

#include "game/plok_game.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"

namespace {
// Left over from before main, so that the report shows what the entry clears.
const bool kDirtyErrorState = (gErrorState = ErrorState{5, 6, 7, 8}, true);
}  // namespace

void MainProgram() {
    (void)kDirtyErrorState;
    std::printf("command line [%s]\n", gCommandLine.CStr());
    std::printf("project [%s]\n", gProjectName.CStr());
    const ProjectOptions& o = gProjectOptions;
    std::printf("options %d %d %d %d %d %d %d\n", o.screenWidth, o.screenHeight, o.fullscreen, o.framesPerSecond,
                o.debug, o.multisample, o.hidePointer);
    std::printf("error state %g %g %g %g\n", static_cast<double>(gErrorState.errorCode),
                static_cast<double>(gErrorState.errorLine), static_cast<double>(gErrorState.currentModule),
                static_cast<double>(gErrorState.currentLine));
    RaiseErrorAndEnd();
}
