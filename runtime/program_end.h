// Program end on the handheld, and the small system commands that leave or
// pause the program: starting another program, running a shell command, the
// exit combination, sleeping, debug output.
#pragma once

#include <cstdint>

#include "platform/platform_roles.h"
#include "runtime/string/basic_string.h"

// The folder part of a program path: everything before its rightmost '/' or
// '\\', where a separator in the first character does not count ("./" gives
// ".", "/prog" stays whole).
BasicString FolderOfProgramPath(const char* path);

// Finds the folder of the program file, makes it the working directory and
// returns it.
BasicString ChangeToProgramFolder();

// Replaces the program with another one; on failure logs and ends the program.
[[noreturn]] void CmdExecProgram(const BasicString& program);

// Runs a command line through the system shell; a wait flag of 0 runs it in
// the background.  The caller's text is left as it is.  Returns 1.
BasicNumber CmdShellCommand(const BasicString& command, BasicNumber wait, BasicNumber showWindow,
                            BasicNumber& exitStatus);

// The two-button exit combination: 1 at program load.
extern std::uint8_t gExitCombination;
void CmdSetExitCombination(BasicNumber flag);

void DebugPrint(const BasicString& text);
int GetMainWindowHandle();

// Reports each release of EngineShutdown by name, in order ("music",
// "graphics", "input", "sound slots", "sound output", "network",
// "music archive", "data archive"); for tests and diagnostics.
using ShutdownObserver = void (*)(const char* released);
ShutdownObserver SetShutdownObserver(ShutdownObserver observer);
