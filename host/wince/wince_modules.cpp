// The device's libraries and their exported entries (see wince_modules.h).
#include "host/wince/wince_modules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "host/common/wide_names.h"
#include "host/wince/wince_device.h"
#include "host/wince/wince_files.h"
#include "host/wince/wince_gdi.h"
#include "host/wince/wince_panel.h"
#include "host/wince/wince_system.h"
#include "host/wince/wince_windows.h"

namespace wcehost {
namespace {

// Each row ties a library and one of its exported names to the host function that answers it;
// library must be lower case, since LoadLibraryW lowers the wanted name before comparing.
struct Export {
    const char* library;  // lower case
    const char* name;     // as exported
    const char* shortName;  // what GAME_ABSENT calls it
    wce::FARPROC entry;
};

// Turns any function pointer into FARPROC; callers cast it back to the matching type in
// wince_modules.h, so each row's function must have that type.
template <typename F>
wce::FARPROC Entry(F f) {
    return reinterpret_cast<wce::FARPROC>(f);
}

// Names are matched exactly, so the decorated gx.dll names must be asked for in full: asking for
// "GXOpenDisplay" finds nothing.
const Export kExports[] = {
    {"gx.dll", "?GXOpenDisplay@@YAHPAUHWND__@@K@Z", "GXOpenDisplay", Entry(&wce::GXOpenDisplay)},
    {"gx.dll", "?GXCloseDisplay@@YAHXZ", "GXCloseDisplay", Entry(&wce::GXCloseDisplay)},
    {"gx.dll", "?GXBeginDraw@@YAPAXXZ", "GXBeginDraw", Entry(&wce::GXBeginDraw)},
    {"gx.dll", "?GXEndDraw@@YAHXZ", "GXEndDraw", Entry(&wce::GXEndDraw)},
    {"gx.dll", "?GXOpenInput@@YAHXZ", "GXOpenInput", Entry(&wce::GXOpenInput)},
    {"gx.dll", "?GXCloseInput@@YAHXZ", "GXCloseInput", Entry(&wce::GXCloseInput)},
    {"gx.dll", "?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ", "GXGetDisplayProperties",
     Entry(&wce::GXGetDisplayProperties)},
    {"gx.dll", "?GXSuspend@@YAHXZ", "GXSuspend", Entry(&wce::GXSuspend)},
    {"gx.dll", "?GXResume@@YAHXZ", "GXResume", Entry(&wce::GXResume)},
    {"gx.dll", "?GXSetViewport@@YAHKKKK@Z", "GXSetViewport", Entry(&wce::GXSetViewport)},
    {"gx.dll", "?GXIsDisplayDRAMBuffer@@YAHXZ", "GXIsDisplayDRAMBuffer", Entry(&wce::GXIsDisplayDRAMBuffer)},
    {"aygshell.dll", "SHFullScreen", "SHFullScreen", Entry(&wce::SHFullScreen)},
    {"aygshell.dll", "Vibrate", "Vibrate", Entry(&wce::Vibrate)},
    {"aygshell.dll", "VibrateStop", "VibrateStop", Entry(&wce::VibrateStop)},
    {"aygshell.dll", "VibrateGetDeviceCaps", "VibrateGetDeviceCaps", Entry(&wce::VibrateGetDeviceCaps)},
    {"coredll.dll", "UnregisterFunc1", "UnregisterFunc1", Entry(&wce::UnregisterFunc1)},
    {"coredll.dll", "KernelIoControl", "KernelIoControl", Entry(&wce::KernelIoControl)},
};

// The order fixes the handles: gx.dll is 0x10000, aygshell.dll 0x20000, coredll.dll 0x30000.
const char* const kLibraries[] = {"gx.dll", "aygshell.dll", "coredll.dll"};
// Module handles: index + 1 of the library, times 0x10000.
constexpr wce::HMODULE kModuleStep = 0x10000;

// Handle -> loads not yet freed.  Made on first use: static objects of the
// program load libraries before main.
std::map<wce::HMODULE, int>& Loads() {
    static std::map<wce::HMODULE, int>* loads = new std::map<wce::HMODULE, int>();
    return *loads;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// Sums the counts, so a library loaded twice counts twice; a library freed down to zero keeps its
// entry with a count of 0.
int LoadedLibraryCount() {
    int n = 0;
    for (const auto& entry : Loads()) n += entry.second;
    return n;
}

}  // namespace wcehost

namespace wce {

HMODULE LoadLibraryW(LPCWSTR name) {
    const std::string wanted = wcehost::Lower(hostcommon::NarrowUnits(name));
    for (std::size_t i = 0; i < std::size(wcehost::kLibraries); ++i) {
        if (wanted != wcehost::kLibraries[i]) continue;
        // An absent library leaves the loop and takes the not-found path, with no load counted.
        if (wcehost::IsAbsent(wanted)) break;
        // For example "GX.DLL" lowers to "gx.dll" at index 0, giving handle 0x10000, and its count
        // goes to 1.
        const HMODULE handle = (i + 1) * wcehost::kModuleStep;
        ++wcehost::Loads()[handle];
        return handle;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
    auto loaded = wcehost::Loads().find(module);
    // Only LoadLibraryW adds handles to the map, so passing this check also keeps the index below
    // within kLibraries; a handle freed to zero loads answers null.
    if (loaded == wcehost::Loads().end() || loaded->second == 0) return nullptr;
    // For example 0x20000 / 0x10000 - 1 is 1, aygshell.dll.
    const char* library = wcehost::kLibraries[module / wcehost::kModuleStep - 1];
    const std::string wanted = hostcommon::NarrowUnits(name);
    for (const auto& e : wcehost::kExports) {
        if (wanted != e.name || std::string(library) != e.library) continue;
        // The absence key joins library and short name, as in "gx.dll:GXBeginDraw".
        if (wcehost::IsAbsent(std::string(library) + ":" + e.shortName)) return nullptr;
        return e.entry;
    }
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    auto loaded = wcehost::Loads().find(module);
    // An unknown handle, or one whose loads are all freed, fails, so the count never goes below
    // zero.
    if (loaded == wcehost::Loads().end() || loaded->second == 0) return FALSE;
    --loaded->second;
    return TRUE;
}

}  // namespace wce
