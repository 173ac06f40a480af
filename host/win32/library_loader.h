// The desktop's loading of libraries by name, the step the library registry
// takes the first time a function of a library that it does not hold yet is
// bound (runtime/library_registry.h).  Over the Linux dynamic loader.
//
// A program names its libraries as a desktop program does ("MyLib",
// "mylib.dll"), in any letter case; the registry keeps them under the lowered
// name, but Linux file names keep their case, so the loader is given the name
// as the program spelled it.  A name is mapped to files as a user of the
// desktop program on Linux expects:
// - '\' separates folders as '/' does; a name with a folder in it is a path,
//   opened as it is (a relative one from the working folder);
// - a bare name is tried as it is, then, unless it names a shared object
//   already (".so" at its end or ".so." in it), as the shared objects
//   "lib<stem>.so" and "<stem>.so", where the stem is the name without a final
//   ".dll" (in any letter case); each of these first in the program's own
//   folder, as the desktop looks beside the program first, then through the
//   system's library search (LD_LIBRARY_PATH, the loader's cache and its
//   standard folders).  The working folder is not searched for bare names.
// All of that is tried for the name as spelled, then for the name in lower
// case ("SDL2.dll" finds libSDL2.so, and "MYLIB" finds libmylib.so).  The first
// file that loads is the library.  A library that does not load is registered
// with a null handle and not tried again while the program runs.
#pragma once

#include <string>
#include <vector>

namespace win32host {

// The files to try for a library name as the program spelled it, in order
// (empty for an empty name or one holding a NUL).  programFolder is the folder
// of the program file without its final '/', or empty.
std::vector<std::string> LibraryFileCandidates(const std::string& name, const std::string& programFolder);

// Opens the first candidate of the name that loads (functions resolved now,
// names kept local to the library); null when none does.
void* LoadLibraryByName(const std::string& name);

}  // namespace win32host
