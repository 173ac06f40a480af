// The generated entry of the game: ProgramEntry stores the project options,
// starts the engine with the project's name, runs the main program and ends
// through __EndProgram.  Every program calls it from its own main, which
// gathers the command line the way its platform hands it over.
#include "game/plok_game.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"

int ProgramEntry(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
    gCommandLine.AssignText(commandLine);
    gProjectOptions = kPlokProjectOptions;
    gCommandLine.Reserve(256);
    GlobalInit(instance, previousInstance, gCommandLine.CStr(), showCommand, "plok-100r");
    gErrorState.currentLine = 0;
    gErrorState.errorLine = 0;
    gErrorState.errorCode = 0;
    MainProgram();
    __EndProgram();
}
