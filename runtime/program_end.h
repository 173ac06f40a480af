// Program end and the small system commands that leave or pause the program:
// the shared release of the engine, the exit setting, starting another program,
// running a command, and the handheld's program folder.  The bodies of
// __EndProgram, EngineShutdown and the launching commands are each program's
// own (platform/platform_roles.h).
#pragma once

#include <cstdint>

#include "platform/platform_roles.h"
#include "runtime/string/basic_string.h"

// The folder part of a program path: everything before its rightmost '/' or
// '\\', where a separator in the first character does not count ("./" gives
// ".", "/prog" stays whole).
BasicString FolderOfProgramPath(const char* path);

// The handheld's: finds the folder of the program file, makes it the working
// directory and returns it.
BasicString ChangeToProgramFolder();

// Releases the engine's singletons in their fixed order: the music (as
// CmdStopMusic), the graphics context, the input object, the sound slots, the
// sound output, the network session, the music and data archives.  Every
// pointer is cleared, so a second call releases nothing.  The 3D context stays.
void ReleaseEngineSingletons();

// Replaces the program with another one: each program's own (the handheld logs
// a failed start and ends the program; the desktop starts it beside and ends).
[[noreturn]] void CmdExecProgram(const BasicString& program);

// Runs a command line; a wait flag of 0 does not wait for it.  The caller's
// text is left as it is.  Each program's own.
BasicNumber CmdShellCommand(const BasicString& command, BasicNumber wait, BasicNumber showWindow,
                            BasicNumber& exitStatus);

// The exit setting: while it is 1 (at program load) the platform's exit keys
// end the program.
extern std::uint8_t gExitCombination;
void CmdSetExitCombination(BasicNumber flag);

// The handle of the program's main window: 0 on the handheld, which has
// none; the game window's on the pocket device (0 before it exists).
int GetMainWindowHandle();

// Reports each release of ReleaseEngineSingletons by name, in order ("music",
// "graphics", "input", "sound slots", "sound output", "network",
// "music archive", "data archive"); for tests and diagnostics.
using ShutdownObserver = void (*)(const char* released);
ShutdownObserver SetShutdownObserver(ShutdownObserver observer);
