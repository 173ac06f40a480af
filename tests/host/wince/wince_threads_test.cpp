// The pocket device's threads, events, critical sections and thread messages.
#include "host/wince/wince_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/wince/wince_files.h"
#include "host/wince/wince_windows.h"

namespace {

using namespace wce;

// Polls every millisecond for up to two seconds and returns false if the value never reaches
// wanted.
bool WaitUntil(const std::atomic<int>& value, int wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (value.load() != wanted)
        if (std::chrono::steady_clock::now() > deadline) return false;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Thread body for the tests; the exit code 7 is checked after the thread ends.
DWORD Count(void* counter) {
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
    return 7;
}

TEST(HostThreads, ASuspendedThreadRunsOnlyOnceResumed) {
    std::atomic<int> runs{0};
    DWORD id = 0;
    // CREATE_SUSPENDED keeps Count from running, and the thread still gets a nonzero id.
    const HANDLE thread = CreateThread(nullptr, 0, &Count, &runs, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, 0u);
    EXPECT_NE(id, 0u);
    // The handle counts as a sync handle only while it is open.
    EXPECT_TRUE(wcehost::IsSyncHandle(thread));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runs.load(), 0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // A thread that has not finished reports STILL_ACTIVE as its exit code.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(SetThreadPriority(thread, 1), TRUE);
    EXPECT_EQ(GetThreadPriority(thread), 1);
    // ResumeThread returns the previous suspend count: 1 here, which lets the thread run; for the
    // finished thread it is 0.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_EQ(CloseHandle(thread), TRUE);
    EXPECT_FALSE(wcehost::IsSyncHandle(thread));
    // A second close fails because the handle is gone.
    EXPECT_EQ(CloseHandle(thread), FALSE);
}

TEST(HostThreads, AThreadWhoseHandleClosesBeforeItRanNeverRuns) {
    std::atomic<int> runs{0};
    const std::size_t before = wcehost::RunningThreadCount();
    const HANDLE thread = CreateThread(nullptr, 0, &Count, &runs, CREATE_SUSPENDED, nullptr);
    // A created but suspended thread is already counted as running.
    EXPECT_EQ(wcehost::RunningThreadCount(), before + 1);
    EXPECT_EQ(CloseHandle(thread), TRUE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Closing the handle makes the thread end without running its body; the loop waits up to two
    // seconds for the count to drop.
    while (wcehost::RunningThreadCount() != before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(wcehost::RunningThreadCount(), before);
    EXPECT_EQ(runs.load(), 0);
}

struct Looper {
    HANDLE stop = 0;
    std::atomic<int> passes{0};
};

// Adds one pass for each 1 ms wait that times out, until stop is signalled.
DWORD Loop(void* p) {
    auto* looper = static_cast<Looper*>(p);
    while (WaitForSingleObject(looper->stop, 1) == WAIT_TIMEOUT) looper->passes.fetch_add(1);
    return 0;
}

TEST(HostThreads, SuspendingTakesEffectAtTheThreadsNextCall) {
    Looper looper;
    looper.stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, &Loop, &looper, 0, nullptr);
    // The OR allows for the count passing 3 between two polls.
    ASSERT_TRUE(WaitUntil(looper.passes, 3) || looper.passes.load() > 3);
    // Each SuspendThread returns the previous count, 0 then 1; the thread stops at its next call
    // into these functions, so a pass already under way may still finish.
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int held = looper.passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_LE(looper.passes.load(), held + 1);  // at most the pass under way ends
    // The first resume returns 2 and leaves the count at 1, so the thread stays held; only the
    // second, returning 1, lets it run.
    EXPECT_EQ(ResumeThread(thread), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(looper.passes.load(), held + 1);  // still suspended once
    EXPECT_EQ(ResumeThread(thread), 1u);
    const int resumed = looper.passes.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Waits up to two seconds for at least three new passes, showing the thread runs again.
    while (looper.passes.load() < resumed + 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(looper.passes.load(), resumed + 3);
    SetEvent(looper.stop);
    EXPECT_EQ(WaitForSingleObject(thread, 2000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(looper.stop);
}

TEST(HostEvents, AutoResetAndManualResetEvents) {
    // Created signalled and auto-reset: the first wait takes the signal, so an immediate second
    // wait times out.
    const HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // reset by the wait
    EXPECT_EQ(SetEvent(automatic), TRUE);
    EXPECT_EQ(WaitForSingleObject(automatic, INFINITE), WAIT_OBJECT_0);

    const HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const auto start = std::chrono::steady_clock::now();
    // A manual-reset event that is not set makes the wait last its full 30 ms before timing out.
    EXPECT_EQ(WaitForSingleObject(manual, 30), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    CloseHandle(automatic);
    CloseHandle(manual);
    // A closed handle, a null handle, or an event passed as a thread all fail: waits return
    // WAIT_FAILED, SetEvent returns FALSE, and the thread calls return 0xFFFFFFFF.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
    EXPECT_EQ(SetEvent(manual), FALSE);
    EXPECT_EQ(WaitForSingleObject(0, 0), WAIT_FAILED);
    EXPECT_EQ(ResumeThread(0), 0xFFFFFFFFu);
    EXPECT_EQ(SuspendThread(manual), 0xFFFFFFFFu);
}

TEST(HostEvents, AnEventWakesAThreadThatWaitsForIt) {
    struct Shared {
        HANDLE go = 0, done = 0;
        std::atomic<int> woke{0};
    } shared;
    shared.go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The lambda captures nothing, so it converts to the plain function pointer that CreateThread
    // takes.
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* s = static_cast<Shared*>(p);
            WaitForSingleObject(s->go, INFINITE);
            s->woke = 1;
            SetEvent(s->done);
            return 0;
        },
        &shared, 0, nullptr);
    // Gives the thread time to block on go, so woke still at 0 shows the wait held it.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(shared.woke.load(), 0);
    SetEvent(shared.go);
    EXPECT_EQ(WaitForSingleObject(shared.done, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(shared.woke.load(), 1);
    WaitForSingleObject(thread, 2000);
    for (HANDLE h : {thread, shared.go, shared.done}) CloseHandle(h);
}

TEST(HostCriticalSections, OneThreadAtATimeAndTheHolderMayEnterAgain) {
    struct Shared {
        CRITICAL_SECTION section;
        long counter = 0;
    } shared;
    InitializeCriticalSection(&shared.section);
    EnterCriticalSection(&shared.section);
    // The section can be entered again on the thread that holds it; each enter is matched by a
    // leave.
    EnterCriticalSection(&shared.section);  // again, on the same thread
    LeaveCriticalSection(&shared.section);
    LeaveCriticalSection(&shared.section);
    // Two threads each add 20000 under the section; the total of 40000 holds only if no two
    // increments overlap.
    auto add = [](void* p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        for (int i = 0; i < 20000; ++i) {
            EnterCriticalSection(&s->section);
            ++s->counter;
            LeaveCriticalSection(&s->section);
        }
        return 0;
    };
    const HANDLE a = CreateThread(nullptr, 0, add, &shared, 0, nullptr);
    const HANDLE b = CreateThread(nullptr, 0, add, &shared, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(a, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(shared.counter, 40000);
    CloseHandle(a);
    CloseHandle(b);
    DeleteCriticalSection(&shared.section);
    // DeleteCriticalSection leaves the section's lock pointer null.
    EXPECT_EQ(shared.section.lock, nullptr);
}

TEST(HostThreadMessages, PostedMessagesReachTheThreadInOrderUntilItEnds) {
    struct Shared {
        HANDLE stop = 0;
        std::atomic<int> sum{0};
        std::atomic<int> last{0};
    } shared;
    shared.stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    // The thread checks stop every 2 ms, drains its queue in between, ignores anything other than
    // WM_USER, and checks that wParam keeps increasing.
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* s = static_cast<Shared*>(p);
            for (;;) {
                if (WaitForSingleObject(s->stop, 2) == WAIT_OBJECT_0) return 0;
                MSG m;
                while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) {
                    if (m.message != WM_USER) continue;
                    EXPECT_GT(static_cast<int>(m.wParam), s->last.load());
                    s->last = static_cast<int>(m.wParam);
                    s->sum += static_cast<int>(m.lParam);
                }
            }
        },
        &shared, CREATE_SUSPENDED, &id);
    // Messages wait for a thread that does not run yet.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(PostThreadMessageW(id, WM_USER, static_cast<WPARAM>(i), i), TRUE);
    // The ten messages posted before the thread ran are delivered once it resumes; their lParams
    // sum to 1+…+10 = 55.
    ResumeThread(thread);
    EXPECT_TRUE(WaitUntil(shared.sum, 55));
    EXPECT_EQ(shared.last.load(), 10);
    SetEvent(shared.stop);
    EXPECT_EQ(WaitForSingleObject(thread, 2000), WAIT_OBJECT_0);
    // Posting fails once the target thread has ended, and also for an id that no thread has.
    EXPECT_EQ(PostThreadMessageW(id, WM_USER, 11, 11), FALSE);  // it ended
    EXPECT_EQ(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0), FALSE);
    // The main thread has an id and a queue of its own.
    const DWORD self = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), self);
    EXPECT_NE(self, id);
    EXPECT_EQ(PostThreadMessageW(self, WM_USER + 1, 5, 6), TRUE);
    MSG m;
    // The filter range covers only WM_USER+1, so this peek takes just the message posted to the
    // main thread.
    ASSERT_TRUE(PeekMessageW(&m, 0, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
    CloseHandle(thread);
    CloseHandle(shared.stop);
}

}  // namespace
