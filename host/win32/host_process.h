// The desktop host's processes: the program's own path, the temporary folder,
// and starting other programs the way the desktop's process creation takes a
// command line, but never through a shell.
//
// A command line is split into arguments by the desktop's rules: blanks and
// tabs separate them; a double quote starts or ends a quoted part, where
// blanks belong to the argument; inside quotes two double quotes give one;
// backslashes are kept as they are unless they come before a double quote,
// where 2n of them give n and the quote keeps its meaning, and 2n + 1 give n
// and a plain double quote.  The first argument names the program, looked up
// on PATH when it holds no '/'; the rest are handed over exactly.  Shell
// characters (; | & $ ` > < and the like) are plain characters of arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32host {

std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program of the arguments; its process id, or -1 when it cannot be
// started (no arguments, no such program).  Its standard streams are this
// process's.
long StartProgram(const std::vector<std::string>& arguments);
// Waits for a started program; its exit status (128 + the signal when a signal
// ended it).  False when it is not a child of this process.
bool WaitForProgram(long process, std::uint32_t& exitCode);

// The path of the running program file, of any length; empty when it cannot
// be read.
std::string ProgramFilePath();
// $TMPDIR, else /tmp, always with one '/' at the end.
std::string TemporaryFolder();

}  // namespace win32host
