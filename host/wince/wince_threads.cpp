// Threads, events, critical sections and thread messages of the pocket device
// (see wince_threads.h).  One mutex guards every thread and event record, and
// one condition wakes every waiter when any of them changes: the mixer has one
// thread and two events, so a finer scheme would buy nothing.
#include "host/wince/wince_threads.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "host/common/message_queue.h"

namespace wcehost {
namespace {

// Shared by the handle table and the running thread, so closing the handle does not free the
// record while the thread still uses it.
struct ThreadState {
    wce::LPTHREAD_START_ROUTINE start = nullptr;
    void* parameter = nullptr;
    wce::DWORD id = 0;
    // The thread waits for this to reach 0 before it starts and at each ThreadCheckpoint.
    int suspendCount = 0;
    int priority = wce::THREAD_PRIORITY_NORMAL;
    // Set under the mutex when the thread actually begins its routine; an abandoned thread never
    // sets it.
    bool started = false;
    bool abandoned = false;  // its handle closed before it ever ran
    bool finished = false;
    // Stays STILL_ACTIVE until the routine returns, and forever for an abandoned thread.
    wce::DWORD exitCode = wce::STILL_ACTIVE;
};

// manualReset decides whether a successful wait clears signalled.
struct EventState {
    bool manualReset = false;
    bool signalled = false;
};

// A stored object has either a thread or an event; an unknown handle yields one with both empty.
struct SyncObject {
    std::shared_ptr<ThreadState> thread;
    std::shared_ptr<EventState> event;
};

// Thread and event handles lie far above the file handles.
constexpr wce::HANDLE kFirstSyncHandle = 0x40000000;
// Handles go 0x40000000, 0x40000004, 0x40000008 and so on.
constexpr wce::HANDLE kSyncHandleStep = 4;
// Thread ids go 0x1000, 0x1004 and so on. Threads not made here take ids from the same counter in
// GetCurrentThreadId.
constexpr wce::DWORD kFirstThreadId = 0x1000;

struct Sync {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<wce::HANDLE, SyncObject> objects;
    wce::HANDLE nextHandle = kFirstSyncHandle;
    // The threads that can be posted to, by id.
    std::map<wce::DWORD, std::thread::id> threads;
    wce::DWORD nextThreadId = kFirstThreadId;
    // Threads created and not yet finished, including abandoned ones until they end.
    std::size_t running = 0;
};

// Never destroyed: threads may still end while the process exits.
Sync& TheSync() {
    static Sync* sync = new Sync();
    return *sync;
}

// Set only in threads made by CreateThread, so ThreadCheckpoint does nothing on any other thread.
thread_local ThreadState* tHostThread = nullptr;
thread_local wce::DWORD tThreadId = 0;

// The caller holds the mutex.
wce::HANDLE AddObject(Sync& sync, SyncObject object) {
    const wce::HANDLE handle = sync.nextHandle;
    sync.nextHandle += kSyncHandleStep;
    sync.objects[handle] = std::move(object);
    return handle;
}

// Returns copies of the shared pointers, so the state outlives an erase of the handle while a
// caller still uses it. The caller holds the mutex.
SyncObject FindObject(Sync& sync, wce::HANDLE handle) {
    auto it = sync.objects.find(handle);
    return it == sync.objects.end() ? SyncObject{} : it->second;
}

// The caller holds the mutex. Waking all lets waiters on the thread's handle see finished.
void Finish(Sync& sync, ThreadState& thread) {
    thread.finished = true;
    --sync.running;
    sync.changed.notify_all();
}

// The id is removed before the queue is drained, so nothing new is posted after the drain. Finish
// comes last, so a waiter sees the thread finished only once its queue is empty.
void RunThread(std::shared_ptr<ThreadState> thread) {
    Sync& sync = TheSync();
    tHostThread = thread.get();
    tThreadId = thread->id;
    bool runs = false;
    {
        std::unique_lock<std::mutex> lock(sync.mutex);
        // Blocks until resumed or abandoned. CreateThread holds the mutex until the handle exists,
        // so this cannot pass before then.
        sync.changed.wait(lock, [&] { return thread->suspendCount == 0 || thread->abandoned; });
        runs = !thread->abandoned;
        thread->started = runs;
    }
    // The routine runs without the mutex, so its own calls into these functions can take it.
    const wce::DWORD code = runs ? thread->start(thread->parameter) : 0;
    {
        std::lock_guard<std::mutex> lock(sync.mutex);
        if (runs) thread->exitCode = code;
        sync.threads.erase(thread->id);  // nothing more is posted to it
    }
    // What still waits in its queue goes with it.
    hostcommon::Message dropped;
    // Peeks with PM_REMOVE until nothing more comes back.
    while (hostcommon::Messages().Peek(dropped, 0, 0, 0, PM_REMOVE)) {
    }
    std::lock_guard<std::mutex> lock(sync.mutex);
    Finish(sync, *thread);
}

}  // namespace

bool IsSyncHandle(wce::HANDLE handle) {
    Sync& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    return sync.objects.count(handle) != 0;
}

// Closing a thread's handle leaves a running thread running; its record lives on in the thread's
// shared pointer.
wce::BOOL CloseSyncHandle(wce::HANDLE handle) {
    Sync& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    auto it = sync.objects.find(handle);
    if (it == sync.objects.end()) return wce::FALSE;
    // A thread that can no longer be resumed never runs.
    if (ThreadState* thread = it->second.thread.get(); thread && !thread->started && thread->suspendCount > 0) {
        thread->abandoned = true;
        sync.changed.notify_all();
    }
    sync.objects.erase(it);
    return wce::TRUE;
}

// Most calls here begin with this, so a SuspendThread from another thread takes effect at the
// target's next such call.
void ThreadCheckpoint() {
    ThreadState* self = tHostThread;
    if (!self) return;
    Sync& sync = TheSync();
    std::unique_lock<std::mutex> lock(sync.mutex);
    sync.changed.wait(lock, [&] { return self->suspendCount == 0; });
}

std::size_t RunningThreadCount() {
    Sync& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    return sync.running;
}

}  // namespace wcehost

namespace wce {

using wcehost::TheSync;

// Returns 0 for a null routine or when no host thread can be made; in the latter case the id taken
// is not reused.
HANDLE CreateThread(void*, DWORD, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId) {
    wcehost::ThreadCheckpoint();
    if (!start) return 0;
    auto state = std::make_shared<wcehost::ThreadState>();
    state->start = start;
    state->parameter = parameter;
    // CREATE_SUSPENDED starts the count at 1; the thread runs after one ResumeThread.
    state->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    state->id = sync.nextThreadId;
    sync.nextThreadId += 4;
    std::thread thread;
    try {
        thread = std::thread(wcehost::RunThread, state);
    } catch (const std::system_error&) {
        return 0;
    }
    // Registered for posting before detach, while the lock is held, so the thread's own first lock
    // waits for this.
    sync.threads[state->id] = thread.get_id();
    ++sync.running;
    thread.detach();
    if (threadId) *threadId = state->id;
    return wcehost::AddObject(sync, wcehost::SyncObject{state, nullptr});
}

DWORD ResumeThread(HANDLE handle) {
    wcehost::ThreadCheckpoint();
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    const auto thread = wcehost::FindObject(sync, handle).thread;
    // An unknown handle gives 0xFFFFFFFF.
    if (!thread) return 0xFFFFFFFFu;
    const DWORD previous = static_cast<DWORD>(thread->suspendCount);
    // Returns the count before the call and never goes below 0. A count of 2 returns 2 and leaves
    // 1, waking no one.
    if (thread->suspendCount > 0 && --thread->suspendCount == 0) sync.changed.notify_all();
    return previous;
}

DWORD SuspendThread(HANDLE handle) {
    DWORD previous = 0;
    {
        auto& sync = TheSync();
        std::lock_guard<std::mutex> lock(sync.mutex);
        const auto thread = wcehost::FindObject(sync, handle).thread;
        if (!thread) return 0xFFFFFFFFu;
        previous = static_cast<DWORD>(thread->suspendCount);
        // No upper limit; each suspend needs its own resume.
        ++thread->suspendCount;
    }
    // A thread that suspends itself stops at once.
    wcehost::ThreadCheckpoint();
    return previous;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    const auto thread = wcehost::FindObject(sync, handle).thread;
    if (!thread) return FALSE;
    // Only stored and reported back; the host thread's scheduling is unchanged.
    thread->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    const auto thread = wcehost::FindObject(sync, handle).thread;
    return thread ? thread->priority : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    const auto thread = wcehost::FindObject(sync, handle).thread;
    if (!thread || !exitCode) return FALSE;
    *exitCode = thread->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    // A thread not made here gets an id on its first call and becomes postable. It stays in the
    // map after it ends.
    if (wcehost::tThreadId != 0) return wcehost::tThreadId;
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    wcehost::tThreadId = sync.nextThreadId;
    sync.nextThreadId += 4;
    sync.threads[wcehost::tThreadId] = std::this_thread::get_id();
    return wcehost::tThreadId;
}

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR) {
    auto event = std::make_shared<wcehost::EventState>();
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    return wcehost::AddObject(sync, wcehost::SyncObject{nullptr, event});
}

BOOL SetEvent(HANDLE handle) {
    wcehost::ThreadCheckpoint();
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    const auto event = wcehost::FindObject(sync, handle).event;
    if (!event) return FALSE;
    event->signalled = true;
    // Wakes every waiter. For an auto-reset event the first waiter to return clears it, and the
    // others keep waiting.
    sync.changed.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    wcehost::ThreadCheckpoint();
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    const auto event = wcehost::FindObject(sync, handle).event;
    if (!event) return FALSE;
    event->signalled = false;
    // No wake is needed, since nothing waits for an event to become unsignalled.
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    wcehost::ThreadCheckpoint();
    auto& sync = TheSync();
    std::unique_lock<std::mutex> lock(sync.mutex);
    // A copy of the object, so its state survives if the handle is closed during the wait. A zero
    // timeout checks once.
    const wcehost::SyncObject object = wcehost::FindObject(sync, handle);
    if (!object.thread && !object.event) return WAIT_FAILED;
    const auto ready = [&] { return object.event ? object.event->signalled : object.thread->finished; };
    if (milliseconds == INFINITE)
        sync.changed.wait(lock, ready);
    else if (!sync.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
        return WAIT_TIMEOUT;
    // The waiter that succeeds clears an auto-reset event; a thread handle stays signalled once
    // finished.
    if (object.event && !object.event->manualReset) object.event->signalled = false;
    return WAIT_OBJECT_0;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    // Recursive, so one thread may enter again but must leave as many times.
    if (section) section->lock = new std::recursive_mutex();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    if (!section) return;
    delete static_cast<std::recursive_mutex*>(section->lock);
    section->lock = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    // The checkpoint comes before locking, so a suspended thread stops without holding the
    // section.
    wcehost::ThreadCheckpoint();
    if (section && section->lock) static_cast<std::recursive_mutex*>(section->lock)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    if (section && section->lock) static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    wcehost::ThreadCheckpoint();
    auto& sync = TheSync();
    std::lock_guard<std::mutex> lock(sync.mutex);
    auto it = sync.threads.find(threadId);
    // Fails for an id never given out or for a thread that has ended.
    if (it == sync.threads.end()) return FALSE;
    hostcommon::Messages().PostToThread(it->second, message, wParam, lParam);
    return TRUE;
}

}  // namespace wce
