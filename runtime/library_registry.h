// Binding the program's library functions: the registry of loaded libraries.
//
// A translated program may declare functions as living in a shared library and
// bind each to a function slot by the library's and the function's names.  The
// names are looked up among the registered libraries; a library that is not
// registered yet is handed to the program's loader (the OpenLibrary role) by
// its name as spelled, since file names keep their letter case; on the
// desktop that opens it, and the registry keeps its handle under the lowered
// name, null when it did not load, so a library that failed is not searched
// for again and a second spelling of the same name opens nothing.  The
// handheld and the pocket device open no libraries: nothing registers one
// there, and every binding leaves its slot null.  Two arrays run in parallel:
// handle i and name i describe the same library.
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

// Adds a library under name (kept in lower case); a null handle stands for a
// library that could not be opened.  The registry closes the handle when it is
// unloaded.
void RegisterLibrary(void* handle, const BasicString& name);

// Lowers the letters of libraryName in the caller's string, then stores the
// address of the function of that name in the library of that name, or null.
// A library that is neither registered nor opened now, or registered with a
// null handle, sends "Failed to load: " and the name to DebugPrint when the
// project is in debug mode.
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
