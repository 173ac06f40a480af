// The optional system libraries of the pocket device, loaded by name when the
// window object is made: the Game API (GX.dll: display and key input) and the
// shell library (aygshell.dll: full screen and vibration).  Each entry point is
// looked up by its exported name; one that cannot be found (or whose library
// is missing) is logged once as "Failed to load: <entry> in m_hGAPI" (or
// m_hAYGSHELL) and stays null, and the feature that needs it is skipped.
#pragma once

#include "host/wince/wince_modules.h"

struct WinCeWindow;

struct ShellEntries {
    wce::GXOpenDisplayProc GXOpenDisplay = nullptr;
    wce::GXVoidProc GXCloseDisplay = nullptr;
    wce::GXBeginDrawProc GXBeginDraw = nullptr;
    wce::GXVoidProc GXEndDraw = nullptr;
    wce::GXVoidProc GXOpenInput = nullptr;
    wce::GXVoidProc GXCloseInput = nullptr;
    wce::GXGetDisplayPropertiesProc GXGetDisplayProperties = nullptr;
    wce::GXVoidProc GXSuspend = nullptr;
    wce::GXVoidProc GXResume = nullptr;
    wce::GXSetViewportProc GXSetViewport = nullptr;
    wce::GXVoidProc GXIsDisplayDRAMBuffer = nullptr;
    wce::SHFullScreenProc SHFullScreen = nullptr;
    wce::VibrateProc Vibrate = nullptr;
    wce::VibrateStopProc VibrateStop = nullptr;
    wce::VibrateGetDeviceCapsProc VibrateGetDeviceCaps = nullptr;
};

// The process's one table, all null at load.
extern ShellEntries gShellEntries;

// Loads both libraries and the fifteen entries, once (only while both handles
// are null); returns 1.
int LoadShellLibraries(WinCeWindow& window);
// Frees both libraries; the entry table stays as it was.
void FreeShellLibraries(WinCeWindow& window);
