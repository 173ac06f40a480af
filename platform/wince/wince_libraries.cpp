// The pocket device's bodies of the library roles (runtime/library_registry.h):
// the registry's lookups go through the device's loader, the entry's name
// widened byte by byte as every name crossing the system interface is.  The
// program itself opens no library by a name it binds, so its registry stays
// empty and every binding leaves its slot null (the system libraries the
// platform layer needs are loaded by the layer itself, outside the registry).
#include <cstdint>
#include <string>

#include "host/common/wide_names.h"
#include "host/wince/wince_modules.h"
#include "platform/platform_roles.h"

namespace {

wce::HMODULE ModuleOf(void* handle) { return static_cast<wce::HMODULE>(reinterpret_cast<std::uintptr_t>(handle)); }

}  // namespace

bool OpenLibrary(const BasicString&, void*&) { return false; }

void* LibraryFunctionAddress(void* handle, const char* name) {
    const std::u16string wide = hostcommon::WidenBytes(name ? name : "");
    return reinterpret_cast<void*>(wce::GetProcAddressW(ModuleOf(handle), wide.c_str()));
}

void CloseLibrary(void* handle) { wce::FreeLibrary(ModuleOf(handle)); }
