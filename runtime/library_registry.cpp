// The library registry on the POSIX loader: dlsym for the lookup, dlclose when
// the registry is emptied.  The registry only ever holds handles the engine
// registered itself; the lookups are linear over a short list, names compared
// by length before their bytes.
#include "runtime/library_registry.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/engine_startup.h"

LibraryRegistry gLibraryRegistry;

namespace {

// Set up with the registry, before main: empties it at exit.
[[maybe_unused]] const int kUnloadAtExit = (std::atexit(UnloadLibraries), 0);

std::int32_t FindLibrary(const BasicString& name) {
    const GrowArray<BasicString>& names = gLibraryRegistry.names;
    for (std::int32_t i = 0; i < names.count; ++i) {
        if (names[i].Length() == name.Length() &&
            std::memcmp(names[i].CStr(), name.CStr(), static_cast<std::size_t>(name.Length())) == 0)
            return i;
    }
    return -1;
}

}  // namespace

void RegisterLibrary(void* handle, const BasicString& name) {
    gLibraryRegistry.handles.Append(handle);
    gLibraryRegistry.names.Append(BasicString::ToLower(name));
}

void BindLibraryFunction(BasicString& libraryName, const BasicString& functionName, LibraryFunction* slot) {
    *slot = nullptr;
    libraryName = BasicString::ToLower(libraryName);
    std::int32_t i = FindLibrary(libraryName);
    if (i >= 0 && i < gLibraryRegistry.handles.count && gLibraryRegistry.handles[i] != nullptr) {
        void* symbol = dlsym(gLibraryRegistry.handles[i], functionName.CStr());
        *slot = reinterpret_cast<LibraryFunction>(symbol);
        return;
    }
    if (gProjectOptions.debug) std::printf("%s%s", "Failed to load: ", libraryName.CStr());
}

void UnloadLibraries() {
    GrowArray<void*>& handles = gLibraryRegistry.handles;
    for (std::int32_t i = 0; i < handles.count; ++i)
        if (handles[i] != nullptr) dlclose(handles[i]);
    handles.Release();
    gLibraryRegistry.names.Release();
}
