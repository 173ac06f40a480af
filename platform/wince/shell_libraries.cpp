// Loading the Game API and the shell library by name (see shell_libraries.h).
#include "platform/wince/shell_libraries.h"

#include <string>

#include "platform/wince/wince_window.h"
#include "runtime/engine_log.h"

// As a namespace-scope object, every entry starts null until LoadShellLibraries fills it.
ShellEntries gShellEntries;

namespace {

// Looks up one entry; a missing one is logged with the handle's name.
template <typename Proc>
void LookUp(wce::HMODULE library, const char16_t* exported, const char* shortName, const char* handleName,
            Proc& slot) {
    // With a null library no lookup is made. The entry stays null and is logged the same way as a
    // missing export.
    slot = library ? reinterpret_cast<Proc>(wce::GetProcAddressW(library, exported)) : nullptr;
    if (!slot) LogLine((std::string("Failed to load: ") + shortName + " in " + handleName).c_str());
}

}  // namespace

int LoadShellLibraries(WinCeWindow& window) {
    if (window.m_hGAPI || window.m_hAYGSHELL) return 1;
    ShellEntries& e = gShellEntries;
    // If this load fails, m_hGAPI stays null and every GX entry is logged and stays null. The
    // shell library is still loaded after it.
    window.m_hGAPI = wce::LoadLibraryW(u"GX.dll");
    const wce::HMODULE gx = window.m_hGAPI;
    const char* gapi = "m_hGAPI";
    // The Game API entries are looked up by their decorated export names, so each string must
    // match the library's export exactly.
    LookUp(gx, u"?GXOpenDisplay@@YAHPAUHWND__@@K@Z", "GXOpenDisplay", gapi, e.GXOpenDisplay);
    LookUp(gx, u"?GXCloseDisplay@@YAHXZ", "GXCloseDisplay", gapi, e.GXCloseDisplay);
    LookUp(gx, u"?GXBeginDraw@@YAPAXXZ", "GXBeginDraw", gapi, e.GXBeginDraw);
    LookUp(gx, u"?GXEndDraw@@YAHXZ", "GXEndDraw", gapi, e.GXEndDraw);
    LookUp(gx, u"?GXOpenInput@@YAHXZ", "GXOpenInput", gapi, e.GXOpenInput);
    LookUp(gx, u"?GXCloseInput@@YAHXZ", "GXCloseInput", gapi, e.GXCloseInput);
    LookUp(gx, u"?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ", "GXGetDisplayProperties", gapi,
           e.GXGetDisplayProperties);
    LookUp(gx, u"?GXSuspend@@YAHXZ", "GXSuspend", gapi, e.GXSuspend);
    LookUp(gx, u"?GXResume@@YAHXZ", "GXResume", gapi, e.GXResume);
    LookUp(gx, u"?GXSetViewport@@YAHKKKK@Z", "GXSetViewport", gapi, e.GXSetViewport);
    LookUp(gx, u"?GXIsDisplayDRAMBuffer@@YAHXZ", "GXIsDisplayDRAMBuffer", gapi, e.GXIsDisplayDRAMBuffer);

    window.m_hAYGSHELL = wce::LoadLibraryW(u"aygshell.dll");
    const wce::HMODULE shell = window.m_hAYGSHELL;
    const char* ayg = "m_hAYGSHELL";
    // The shell library's entries are exported under plain names.
    LookUp(shell, u"SHFullScreen", "SHFullScreen", ayg, e.SHFullScreen);
    LookUp(shell, u"Vibrate", "Vibrate", ayg, e.Vibrate);
    LookUp(shell, u"VibrateStop", "VibrateStop", ayg, e.VibrateStop);
    LookUp(shell, u"VibrateGetDeviceCaps", "VibrateGetDeviceCaps", ayg, e.VibrateGetDeviceCaps);
    // The result is 1 even when a library or an entry is missing, so users must test each entry
    // for null.
    return 1;
}

void FreeShellLibraries(WinCeWindow& window) {
    // Only non-null handles are freed. Zeroing both handles afterwards lets a later
    // LoadShellLibraries call load again.
    if (window.m_hGAPI) wce::FreeLibrary(window.m_hGAPI);
    if (window.m_hAYGSHELL) wce::FreeLibrary(window.m_hAYGSHELL);
    window.m_hGAPI = 0;
    window.m_hAYGSHELL = 0;
}
