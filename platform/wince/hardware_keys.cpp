// The hardware keys and the vibrator (see hardware_keys.h).
#include "platform/wince/hardware_keys.h"

#include <algorithm>

#include "host/wince/wince_system.h"
#include "host/wince/wince_windows.h"
#include "platform/wince/shell_libraries.h"
#include "platform/wince/wince_display.h"
#include "runtime/numeric_convert.h"

namespace {
// The shell's key-override message and its flags: no default handling, notify.
constexpr wce::UINT kOverrideKey = 0x593;
constexpr wce::LPARAM kOverrideFlags = 3;
}  // namespace

// The lookup runs at construction, so the pointer exists before any window takes keys; when
// coredll.dll or the entry cannot be found the pointer stays null and taking keys goes on without
// it.
HardwareKeys::HardwareKeys() { LoadUnregisterFunc1(*this); }

HardwareKeys::~HardwareKeys() {
    // Keys go back before the library is freed; with no window set this call does nothing.
    GrabHardwareKeys(*this, 0);
    if (coredll) wce::FreeLibrary(coredll);
    coredll = 0;
}

void LoadUnregisterFunc1(HardwareKeys& keys) {
    keys.coredll = wce::LoadLibraryW(u"coredll.dll");
    if (keys.coredll)
        keys.unregisterFunc1 =
            reinterpret_cast<wce::UnregisterFunc1Proc>(wce::GetProcAddressW(keys.coredll, u"UnregisterFunc1"));
}

void EnableHardwareKeys(HardwareKeys& keys, wce::HWND window) {
    keys.window = window;
    GrabHardwareKeys(keys, 1);
}

void DisableHardwareKeys(HardwareKeys& keys) { GrabHardwareKeys(keys, 0); }

void GrabHardwareKeys(HardwareKeys& keys, std::uint8_t grab) {
    // Without a window there is no target for the override messages or hot keys, so both taking
    // and returning are skipped.
    if (!keys.window) return;
    if (grab) {
        if (gShellEntries.GXOpenInput) gShellEntries.GXOpenInput();
        for (std::uint8_t key : kGrabbedKeys) GrabHardwareKey(keys, key, 1);
    } else {
        if (gShellEntries.GXCloseInput) gShellEntries.GXCloseInput();
        // Keys are returned in the reverse of the order they were taken, last taken first.
        for (int i = static_cast<int>(std::size(kGrabbedKeys)) - 1; i >= 0; --i)
            GrabHardwareKey(keys, kGrabbedKeys[i], 0);
    }
}

void GrabHardwareKey(HardwareKeys& keys, std::uint8_t key, std::uint8_t grab) {
    if (grab) {
        // When UnregisterFunc1 was found, it is called with MOD_WIN and the key before the
        // override message and RegisterHotKey; the hot key's id is the virtual key itself, which
        // the release passes back to UnregisterHotKey.
        if (keys.unregisterFunc1) keys.unregisterFunc1(wce::MOD_WIN, key);
        wce::SendMessageW(keys.window, kOverrideKey, key, hostcommon::MakeLongParam(kOverrideFlags, 1));
        wce::RegisterHotKey(keys.window, key, wce::MOD_WIN, key);
    } else {
        // The release sends the same flags on their own, without the 1 that the grab packs beside
        // them in the long parameter.
        wce::SendMessageW(keys.window, kOverrideKey, key, kOverrideFlags);
        wce::UnregisterHotKey(keys.window, key);
    }
}

// Each case maps one or two scan codes; only the four pad cases look at the flag, so scan 200
// gives 0x25 in a landscape game and 0x26 otherwise.
int VirtualKeyOf(int scanCode, bool landscapeGame) {
    switch (scanCode) {
        case 203: return landscapeGame ? 0x28 : 0x25;  // Left
        case 205: return landscapeGame ? 0x26 : 0x27;  // Right
        case 200: return landscapeGame ? 0x25 : 0x26;  // Up
        case 208: return landscapeGame ? 0x27 : 0x28;  // Down
        case 28: return 0x0D;
        case 71: case 2: return '1';
        case 72: case 3: return '2';
        case 73: case 4: return '3';
        case 75: case 5: return '4';
        case 76: case 6: return '5';
        case 77: case 7: return '6';
        case 79: case 8: return '7';
        case 80: case 9: return '8';
        case 81: case 10: return '9';
        case 82: case 11: return '0';
        case 55: case 27: return 0x77;  // star
        case 83: case 43: return 0x78;  // pound
        case 211: return 0x72;          // talk
        case 207: return 0x73;          // end
        case 199: return 0x5B;          // home
        case 14: case 1: return 0x1B;   // back
        case 59: return 0x70;           // soft key 1
        case 60: return 0x71;           // soft key 2
        case 67: return 0xB6;
        case 68: return 0xB1;
        case 87: return 0xB3;
        case 88: return 0xB0;
        case 210: return 0xC3;           // application key 3
        case 157: case 29: return 0xC5;  // application key 5
        default: return -1;
    }
}

int IsKeyDown(HardwareKeys&, int scanCode) {
    const int key = VirtualKeyOf(scanCode, gWinCeDisplay.landscape != 0);
    if (key < 0) return 0;
    // GetAsyncKeyState sets the top bit of its 16-bit result while the key is down; the cast keeps
    // the test on those 16 bits.
    return (static_cast<std::uint16_t>(wce::GetAsyncKeyState(key)) & 0x8000) ? 1 : 0;
}

void StartVibration(WinCeWindow&, std::int32_t durationMs, float strength) {
    const ShellEntries& e = gShellEntries;
    // Both the capability query and Vibrate must have been found in the shell libraries.
    if (!e.VibrateGetDeviceCaps || !e.Vibrate) return;
    // The note holds 16 bits of duration, and the wait below must not run for
    // weeks on a negative one: both take the same clamped value.
    const std::int32_t duration = std::clamp<std::int32_t>(durationMs, 0, 65535);
    if (duration <= 0) return;
    const int amplitudes = e.VibrateGetDeviceCaps(wce::VDC_AMPLITUDE);
    // A device that reports no amplitude levels cannot vibrate, so nothing starts.
    if (amplitudes <= 0) return;
    const int frequencies = e.VibrateGetDeviceCaps(wce::VDC_FREQUENCY);
    wce::VIBRATENOTE note;
    note.wDuration = static_cast<wce::WORD>(duration);
    // Strength scales the device's level count: 0.5 on 4 amplitude levels gives 2, and a device
    // with one level or fewer gets 1.
    note.bAmplitude = static_cast<wce::BYTE>(
        amplitudes <= 1 ? 1 : conv::ToInt(static_cast<double>(strength) * amplitudes));
    note.bFrequency = static_cast<wce::BYTE>(
        frequencies <= 1 ? 1 : conv::ToInt(static_cast<double>(strength) * frequencies));
    const wce::HRESULT result = e.Vibrate(1, &note, 0, static_cast<wce::DWORD>(duration));
    // If the note form is not implemented, the fallback starts an endless vibration with no notes,
    // waits about half the duration (1000 ms waits 501 ms), then stops it when VibrateStop exists.
    if (result == wce::E_NOTIMPL && e.Vibrate(0, nullptr, 1, wce::INFINITE) == wce::S_OK) {
        wce::Sleep(static_cast<wce::DWORD>(duration / 2 + 1));
        if (e.VibrateStop) e.VibrateStop();
    }
}
