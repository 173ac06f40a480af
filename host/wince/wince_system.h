// The pocket device's system services that the platform layer calls: the tick
// count and Sleep on the engine clock, system parameters (platform type,
// manufacturer text), the power status, the kernel's device-identity request,
// the vibrator of the shell library, and ending the process.
//
// Time: the tick count reads the engine clock (runtime/engine_clock.h), so a
// pinned clock pins it too.  The program's main thread sleeps in two ways:
// - waiting for input (inside an InputWait: the input wait, the waiting key
//   and pointer commands, the on-screen keyboard, the paused window).  Such a
//   sleep tells the input layer that the program waits (wince_input.h), which
//   moves an input script on while no frames come; on a pinned clock it moves
//   the clock by the time asked instead of sleeping.
// - any other sleep (the session commands waiting for the session thread, the
//   mixer letting its thread start, program end).  It waits for something
//   other than input, so it never moves a script on; it sleeps for real, since
//   what it waits for needs the time, and a pinned clock moves by the time
//   asked as well.
// Other threads always sleep for real and leave the pinned clock alone.
#pragma once

#include "host/wince/wince_types.h"

namespace wce {

DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// SPI_GETPLATFORMTYPE and SPI_GETOEMINFO write the text (UTF-16, with its zero)
// into the buffer of size bytes; FALSE when it does not fit or the device has
// no answer.
BOOL SystemParametersInfoW(UINT action, UINT size, void* buffer, UINT winIni);
// Fills the record (up to length bytes); 0 when the device has no answer.
DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL update);

// coredll.dll's entries.
BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);
BOOL UnregisterFunc1(UINT modifiers, UINT virtualKey);

// aygshell.dll's vibrator.
HRESULT Vibrate(DWORD notes, const VIBRATENOTE* note, BOOL repeat, DWORD timeoutMs);
HRESULT VibrateStop();
int VibrateGetDeviceCaps(int capability);

HANDLE GetCurrentProcess();
// Ends the process at once with the code: standard output and standard error
// are flushed, nothing else runs.
[[noreturn]] BOOL TerminateProcess(HANDLE process, UINT exitCode);

}  // namespace wce

namespace wcehost {

// Whether the calling thread is the program's main thread (the one that
// started the process).
bool OnMainThread();

// While one lives, the sleeps of the thread that made it wait for input (see
// above).  They nest.
class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;
};
// Whether the calling thread is inside an InputWait.
bool WaitsForInput();

}  // namespace wcehost
