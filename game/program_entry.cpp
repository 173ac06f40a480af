// The generated entry of the game: main gathers the command line, ProgramEntry
// stores the project options, starts the engine with the project's name, runs
// the main program and ends through __EndProgram.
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
