// Binding the program's library functions: the registry of loaded libraries.
//
// A translated program may declare functions as living in a shared library and
// bind each to a function slot by the library's and the function's names.  The
// names are only looked up among libraries that the engine itself has
// registered; the engine never opens a library by a name that comes from the
// program, so a program text cannot make the process load code.  On the
// handheld nothing registers a library, so every binding leaves its slot null.
// Two arrays run in parallel: handle i and name i describe the same library.
#pragma once

#include "files/grow_array.h"
#include "runtime/string/basic_string.h"

using LibraryFunction = void (*)();

struct LibraryRegistry {
    GrowArray<void*> handles;
    GrowArray<BasicString> names;   // lower case
};

// Built empty before main; UnloadLibraries runs at exit.
extern LibraryRegistry gLibraryRegistry;

// Adds a library that the engine opened itself under name (kept in lower
// case); the registry closes the handle when it is unloaded.
void RegisterLibrary(void* handle, const BasicString& name);

// Lowers the letters of libraryName in the caller's string, then stores the
// address of the function of that name in the registered library of that name,
// or null.  A library that is not registered writes "Failed to load: " and the
// name on standard output when the project is in debug mode.
void BindLibraryFunction(BasicString& libraryName, const BasicString& functionName, LibraryFunction* slot);

// The same for a slot of any function type.
template <typename R, typename... A>
void BindLibraryFunction(BasicString& libraryName, const BasicString& functionName, R (**slot)(A...)) {
    LibraryFunction found = nullptr;
    BindLibraryFunction(libraryName, functionName, &found);
    *slot = reinterpret_cast<R (*)(A...)>(found);
}

// Closes every registered library and empties the registry.
void UnloadLibraries();
