// Starting another program on the pocket device.  Each start is recorded on
// the device (wince_device.h, programStarts) and printed on standard output;
// the program runs on the host only when the device's runPrograms is set,
// which tests ask for.  It is started directly with its command line as its
// one argument: no shell reads either text.  The program must be a file on the
// device.
#pragma once

#include "host/wince/wince_types.h"

namespace wce {

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void* processSecurity, void* threadSecurity,
                    BOOL inheritHandles, DWORD creationFlags, void* environment, LPCWSTR currentFolder,
                    STARTUPINFOW* startup, PROCESS_INFORMATION* information);

}  // namespace wce

namespace wcehost {

// Whether the handle is one of a started program's (process or thread);
// closing it forgets it.
bool CloseProcessHandle(wce::HANDLE handle);
// Waits until every program started on the host has ended.
void WaitForStartedPrograms();
// Forgets every handle; programs still running are ended (between tests).
void ResetPrograms();

}  // namespace wcehost
