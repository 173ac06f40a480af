// System libraries loaded by name at run time, as the platform layer loads the
// Game API (GX.dll), the shell library (aygshell.dll) and the core library
// (coredll.dll), and the entry points looked up in them by exported name.
//
// Each library, and each of its entries, can be made absent (wince_device.h,
// GAME_ABSENT): loading a missing library answers 0, looking up a missing entry
// answers null, as on a device that lacks them.  Names are compared without
// regard to case for libraries and exactly for entries.
#pragma once

#include "host/wince/wince_types.h"

namespace wce {

HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
BOOL FreeLibrary(HMODULE module);

// The entries' types, for the callers' tables.
using GXOpenDisplayProc = int (*)(HWND window, DWORD flags);
using GXVoidProc = int (*)();
using GXBeginDrawProc = void* (*)();
using GXGetDisplayPropertiesProc = GXDisplayProperties (*)();
using GXSetViewportProc = int (*)(DWORD top, DWORD height, DWORD, DWORD);
using SHFullScreenProc = BOOL (*)(HWND window, DWORD state);
using VibrateProc = HRESULT (*)(DWORD notes, const VIBRATENOTE* note, BOOL repeat, DWORD timeoutMs);
using VibrateStopProc = HRESULT (*)();
using VibrateGetDeviceCapsProc = int (*)(int capability);
using UnregisterFunc1Proc = BOOL (*)(UINT modifiers, UINT virtualKey);
using KernelIoControlProc = BOOL (*)(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                     DWORD* returned);

}  // namespace wce

namespace wcehost {

// How many libraries are loaded now (loads not yet freed); for tests.
int LoadedLibraryCount();

}  // namespace wcehost
