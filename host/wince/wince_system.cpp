// The device's system services (see wince_system.h).
#include "host/wince/wince_system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/common/wide_names.h"
#include "host/wince/wince_device.h"
#include "host/wince/wince_files.h"
#include "host/wince/wince_input.h"
#include "runtime/engine_clock.h"

namespace wcehost {
namespace {
// Static objects are built on the thread that starts the process.
const std::thread::id kMainThread = std::this_thread::get_id();
// How many InputWaits the thread is inside.
thread_local int t_inputWaits = 0;
}  // namespace

// kMainThread is captured during static initialisation, on the thread that started the process.
bool OnMainThread() { return std::this_thread::get_id() == kMainThread; }

// A per-thread count rather than a flag, so InputWaits can nest and the thread waits for input
// until the outermost one ends.
InputWait::InputWait() { ++t_inputWaits; }
InputWait::~InputWait() { --t_inputWaits; }
bool WaitsForInput() { return t_inputWaits > 0; }

}  // namespace wcehost

namespace wce {

namespace {

// The size is in bytes and is turned into UTF-16 units, dropping an odd byte. A 64-byte buffer,
// for example, takes 32 units.
BOOL WriteText(const std::string& text, UINT size, void* buffer) {
    if (!buffer) return FALSE;
    return hostcommon::WidenInto(text.c_str(), static_cast<char16_t*>(buffer), size / sizeof(char16_t)) ? TRUE
                                                                                                        : FALSE;
}

}  // namespace

DWORD GetTickCount() { return ClockTickCount(); }

// Only the main thread touches the pinned clock or the input layer. For input waits on a pinned
// clock, advancing the clock replaces the real sleep. Any other main-thread sleep on a pinned
// clock advances it and still sleeps for real.
void Sleep(DWORD milliseconds) {
    if (wcehost::OnMainThread()) {
        // Only a wait for input may move a script on: a program whose
        // session command polls for the session thread's answer, say, sleeps
        // many times without a frame and waits for no input at all.
        const bool forInput = wcehost::WaitsForInput();
        if (forInput) wcehost::ProgramWaits();
        if (auto* pinned = dynamic_cast<PinnedClock*>(&CurrentClock())) {
            pinned->Advance(static_cast<double>(milliseconds));
            if (forInput) return;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL SystemParametersInfoW(UINT action, UINT size, void* buffer, UINT) {
    const wcehost::DeviceState& d = wcehost::Device();
    switch (action) {
        case SPI_GETPLATFORMTYPE:
            // The platform type may be missing or marked absent; the manufacturer text is always
            // answered.
            if (!d.platformType || wcehost::IsAbsent("platform-type")) return FALSE;
            return WriteText(*d.platformType, size, buffer);
        case SPI_GETOEMINFO:
            return WriteText(d.oemInfo, size, buffer);
        default:
            return FALSE;
    }
}

DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL) {
    const wcehost::DeviceState& d = wcehost::Device();
    if (!status || !d.batteryPercent || wcehost::IsAbsent("power-status")) return 0;
    SYSTEM_POWER_STATUS_EX2 full;
    full.ACLineStatus = 0;
    // The battery percentage is narrowed to a byte, and the AC line status is always reported as
    // 0.
    full.BatteryLifePercent = static_cast<BYTE>(*d.batteryPercent);
    full.BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    // Copies at most length bytes and returns how many. A length of 4 copies only the first 4
    // bytes of the record.
    const DWORD n = length < sizeof full ? length : static_cast<DWORD>(sizeof full);
    std::memcpy(status, &full, n);
    return n;
}

BOOL KernelIoControl(DWORD code, void*, DWORD, void* out, DWORD outSize, DWORD* returned) {
    const wcehost::DeviceState& d = wcehost::Device();
    // Only the device-identity request is answered, and only while it is not marked absent.
    if (code != IOCTL_HAL_GET_DEVICEID || wcehost::IsAbsent("device-id")) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const auto size = static_cast<DWORD>(d.deviceId.size());
    // A missing or short buffer reports the needed size. A 16-byte id with outSize 8 sets returned
    // to 16 and fails with ERROR_INSUFFICIENT_BUFFER.
    if (!out || outSize < size) {
        if (returned) *returned = size;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(out, d.deviceId.data(), size);
    // The count reported may be set to differ from the bytes actually copied.
    if (returned) *returned = d.deviceIdReportedCount ? *d.deviceIdReportedCount : size;
    return TRUE;
}

BOOL UnregisterFunc1(UINT, UINT) { return TRUE; }

HRESULT Vibrate(DWORD notes, const VIBRATENOTE* note, BOOL repeat, DWORD timeoutMs) {
    wcehost::DeviceState& d = wcehost::Device();
    // Only calls with notes fail when vibration is not implemented; a call with zero notes is
    // still recorded.
    if (notes > 0 && d.vibrationNotImplemented) return E_NOTIMPL;
    wcehost::Vibration v;
    v.notes = static_cast<int>(notes);
    // Only the first note is recorded, along with how many there were.
    if (notes > 0 && note) {
        v.amplitude = note->bAmplitude;
        v.frequency = note->bFrequency;
        v.durationMs = note->wDuration;
    }
    v.repeat = repeat != 0;
    v.timeoutMs = timeoutMs;
    d.vibrations.push_back(v);
    return S_OK;
}

HRESULT VibrateStop() {
    ++wcehost::Device().vibrationStops;
    return S_OK;
}

int VibrateGetDeviceCaps(int capability) {
    const wcehost::DeviceState& d = wcehost::Device();
    if (capability == VDC_AMPLITUDE) return d.vibrationAmplitudeLevels;
    if (capability == VDC_FREQUENCY) return d.vibrationFrequencyLevels;
    return 0;
}

// A pseudo-handle with all bits set, not entered in any handle table.
HANDLE GetCurrentProcess() { return ~HANDLE{0}; }

BOOL TerminateProcess(HANDLE, UINT exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit skips atexit handlers and static destructors, so the two flushes are all that runs
    // before the process ends.
    std::_Exit(static_cast<int>(exitCode));
}

}  // namespace wce
