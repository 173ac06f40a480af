// The pocket device's hardware keys: taking the buttons the shell keeps for
// itself (the pad, action, application and phone keys) as hot keys of the game
// window while it exists, telling whether a key is down for the engine's PC
// scan codes, and starting the vibrator.
//
// Scan codes map onto the device's virtual keys; a landscape game turns the
// pad with its picture (the game's Up is the pad's Left).  The digit keys and
// the keypad map by position onto a phone keypad.  Codes without a device key
// (Z and X among them) read as up.
#pragma once

#include <cstdint>

#include "host/wince/wince_modules.h"

struct WinCeWindow;

struct HardwareKeys {
    HardwareKeys();   // loads coredll.dll and looks up UnregisterFunc1
    ~HardwareKeys();  // returns the keys, frees coredll.dll

    wce::HWND window = 0;
    wce::HMODULE coredll = 0;
    wce::UnregisterFunc1Proc unregisterFunc1 = nullptr;
};

// The twenty keys taken, in the order they are taken.
inline constexpr std::uint8_t kGrabbedKeys[20] = {0x81, 0x75, 0x79, 0x76, 0x70, 0x5B, 0x1B, 0x71, 0xB6, 0xB1,
                                                  0xB3, 0xB0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0x72, 0x73};

// The static table.
extern HardwareKeys gHardwareKeys;

void LoadUnregisterFunc1(HardwareKeys& keys);
void EnableHardwareKeys(HardwareKeys& keys, wce::HWND window);
void DisableHardwareKeys(HardwareKeys& keys);
// Takes (1) or returns (0) all twenty keys; nothing without a window.
void GrabHardwareKeys(HardwareKeys& keys, std::uint8_t grab);
void GrabHardwareKey(HardwareKeys& keys, std::uint8_t virtualKey, std::uint8_t grab);

// The device's virtual key for a PC scan code (the landscape flag turning the
// pad), or -1 when there is none.
int VirtualKeyOf(int scanCode, bool landscapeGame);
// 1 when the scan code's key is down now, else 0.
int IsKeyDown(HardwareKeys& keys, int scanCode);

// Starts the vibrator for the duration (clamped to 0..65535 ms; 0 or less: no
// vibration) at the strength (0..1 of the device's levels).
void StartVibration(WinCeWindow& window, std::int32_t durationMs, float strength);
