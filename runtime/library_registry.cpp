// The library registry over the program's loader (the library roles of
// platform/platform_roles.h).  The lookups are linear over a short list, names
// compared by length before their bytes; a binding is never on a per-frame
// path.
#include "runtime/library_registry.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform_roles.h"
#include "runtime/engine_startup.h"
#include "runtime/string/text_concat.h"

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
    // The loader is given the name as spelled: file names keep their case.
    const BasicString spelled(libraryName);
    libraryName = BasicString::ToLower(libraryName);
    std::int32_t i = FindLibrary(libraryName);
    if (i < 0) {
        void* handle = nullptr;
        if (OpenLibrary(spelled, handle)) {
            RegisterLibrary(handle, libraryName);
            i = gLibraryRegistry.names.count - 1;
        }
    }
    if (i >= 0 && i < gLibraryRegistry.handles.count && gLibraryRegistry.handles[i] != nullptr) {
        void* address = LibraryFunctionAddress(gLibraryRegistry.handles[i], functionName.CStr());
        *slot = reinterpret_cast<LibraryFunction>(address);
        return;
    }
    if (gProjectOptions.debug) DebugPrint(ConcatTextString("Failed to load: ", libraryName));
}

void UnloadLibraries() {
    GrowArray<void*>& handles = gLibraryRegistry.handles;
    for (std::int32_t i = 0; i < handles.count; ++i)
        if (handles[i] != nullptr) CloseLibrary(handles[i]);
    handles.Release();
    gLibraryRegistry.names.Release();
}
