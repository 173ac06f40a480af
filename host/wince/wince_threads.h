// The pocket device's threads, events, critical sections and thread messages,
// as the mixer (platform/wince/mixer) uses them, on C++ threads.
//
// - A thread made with CREATE_SUSPENDED runs only once ResumeThread brings its
//   suspend count to 0; closing the last handle of a thread that never ran
//   ends it without running it.  SuspendThread takes effect when the thread
//   next enters this layer (a wait, a critical section, a posted message, a
//   wave-out call): it then waits there until it is resumed.  Priorities are
//   kept but change nothing.
// - Events are auto-reset or manual-reset; WaitForSingleObject waits for an
//   event or for a thread to end, up to a time in real milliseconds.
// - Critical sections may be entered again by the thread that holds them.
// - Every thread (the main thread too) has a thread id and the message queue
//   of host/common/message_queue.h; PostThreadMessageW to a thread that has
//   ended fails, and what waits in a thread's queue when it ends is dropped.
//
// Thread and event handles share the handle space of the file calls; the
// device's CloseHandle closes any of them.
#pragma once

#include <cstddef>
#include <thread>

#include "host/wince/wince_types.h"

namespace wce {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 0x103;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 0;
inline constexpr int THREAD_PRIORITY_HIGHEST = 1;
inline constexpr int THREAD_PRIORITY_NORMAL = 3;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// The thread's start routine runs on a new thread; 0 when the thread cannot be
// made.  The id (when asked for) is the thread's id for PostThreadMessageW.
HANDLE CreateThread(void* security, DWORD stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId);
// The suspend count before the call, or 0xFFFFFFFF for a handle that is not a
// thread.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, then what its routine returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0 when the event is signalled (an auto-reset event is reset
// again) or the thread has ended, WAIT_TIMEOUT after the time, WAIT_FAILED for
// a handle that is neither.  INFINITE waits for ever.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

struct CRITICAL_SECTION {
    void* lock = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Appends a thread message to the thread's queue; FALSE when no thread has
// that id (any more).
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wce

namespace wcehost {

// Whether the handle is a thread or an event of this layer, and closing one.
bool IsSyncHandle(wce::HANDLE handle);
wce::BOOL CloseSyncHandle(wce::HANDLE handle);
// Where a suspended thread of this layer stops until it is resumed; nothing
// for other threads.
void ThreadCheckpoint();
// How many threads made by CreateThread have not ended yet (tests).
std::size_t RunningThreadCount();

}  // namespace wcehost
