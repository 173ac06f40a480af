// The library lookups of the registry (runtime/library_registry.h) on the
// POSIX loader, the same for the programs on plain Linux host layers: a
// function is found with dlsym, a library closed with dlclose.  Which
// libraries are opened at all is each program's own (OpenLibrary).
#include <dlfcn.h>

#include "platform/platform_roles.h"

void* LibraryFunctionAddress(void* handle, const char* name) { return ::dlsym(handle, name); }

void CloseLibrary(void* handle) { ::dlclose(handle); }
