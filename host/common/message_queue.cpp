// The windows and per-thread message queues of the Windows-like host layers
// (see message_queue.h).  One mutex guards the tables; it is never held while a
// window procedure runs, so procedures may call back into the system.
#include "host/common/message_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace hostcommon {

namespace {

// One entry of the window table, keyed by its id in State::windows; it lives until DestroyWindow
// or Reset erases it.
struct Window {
    std::string className;
    std::string title;
    WindowProcedure procedure = nullptr;
    WindowRect rect;
    bool visible = false;
    bool invalid = false;     // a WM_PAINT is owed
    bool destroying = false;  // WM_DESTROY is being delivered
    std::intptr_t userData = 0;
    // The thread that called CreateWindow: Post routes the window's messages to this thread's
    // queue, and Take hands out this window's WM_PAINT only to this thread.
    std::thread::id owner;
};

// One thread's queue, made on first use by QueueOf; the quit request is kept as a flag beside the
// deque, so WM_QUIT is never a queued message and a second quit does not add a second one.
struct Queue {
    std::deque<Message> posted;
    bool quit = false;
    int quitCode = 0;
};

// Ids start here and grow by kWindowIdStep, so every id is a multiple of 4 and never 0: the first
// window gets 0x10000, the second 0x10004.
constexpr WindowId kFirstWindowId = 0x10000;
constexpr WindowId kWindowIdStep = 4;

// True when the message number lies in first..last inclusive, or when both bounds are 0, which
// takes every number; for example, first 0x100 and last 0x108 take 0x104 but not 0x109, and first
// 0 with last 5 is an ordinary range that takes 0 to 5.
bool InRange(std::uint32_t message, std::uint32_t first, std::uint32_t last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The default time source, so a message is stamped 0 until SetTimeSource gives another.
std::uint32_t NoTime() { return 0; }

}  // namespace

// Everything shared by the message system; every field is read and written only with mutex held,
// and arrived is notified after each post, quit and invalidation so that waiting threads recheck.
struct MessageSystem::State {
    mutable std::mutex mutex;
    std::condition_variable arrived;
    // Ids only grow and are never reused (Reset leaves nextId alone), so walking this ordered map
    // visits windows oldest first; FindWindow and the WM_PAINT scan in Take depend on that.
    std::map<WindowId, Window> windows;  // in the order they were made
    std::unordered_map<std::thread::id, Queue> queues;
    WindowId nextId = kFirstWindowId;
    std::uint32_t (*now)() = &NoTime;

    // operator[] inserts an empty queue for a thread not seen before; the const queries
    // QuitPending and PostedCount use find instead, so they never insert.
    Queue& QueueOf(std::thread::id thread) { return queues[thread]; }

    const Window* Find(WindowId id) const {
        auto it = windows.find(id);
        return it == windows.end() ? nullptr : &it->second;
    }
    Window* Find(WindowId id) {
        auto it = windows.find(id);
        return it == windows.end() ? nullptr : &it->second;
    }

    // The first thing the calling thread's queue hands out for these filters;
    // the caller holds the mutex.
    bool Take(Message& out, WindowId window, std::uint32_t first, std::uint32_t last, bool remove) {
        // Candidates are tried in a fixed order: matching posted messages oldest first, then the
        // quit flag, then owed paints.
        const std::thread::id self = std::this_thread::get_id();
        Queue& queue = QueueOf(self);
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            // A nonzero window filter also skips thread messages, whose window is 0.
            if (window != 0 && it->window != window) continue;
            if (!InRange(it->message, first, last)) continue;
            out = *it;
            // Erasing invalidates the iterator, which is safe only because the function returns at
            // once.
            if (remove) queue.posted.erase(it);
            return true;
        }
        // Reached only when no posted message matched the filters; the window filter plays no part
        // here, so a pump filtering on one window still sees the quit.
        if (queue.quit && InRange(WM_QUIT, first, last)) {
            // The quit carries window 0, the exit code in wParam, and the time of this take rather
            // than of PostQuit.
            out = Message{0, WM_QUIT, static_cast<std::uintptr_t>(queue.quitCode), 0, now()};
            if (remove) queue.quit = false;
            return true;
        }
        if (InRange(WM_PAINT, first, last)) {
            for (auto& [id, w] : windows) {
                // Only the calling thread's windows, and the first invalid one in creation order,
                // that the window filter allows.
                if (!w.invalid || w.owner != self || (window != 0 && id != window)) continue;
                out = Message{id, WM_PAINT, 0, 0, now()};
                // Clearing the mark on removal gives one WM_PAINT per invalidation; a peek without
                // PM_REMOVE leaves it owed.
                if (remove) w.invalid = false;
                return true;
            }
        }
        return false;
    }

    // Ignores every filter, so WaitForMessage can report something that a filtered Peek will not
    // take.
    bool AnythingFor(std::thread::id thread) {
        Queue& queue = QueueOf(thread);
        if (!queue.posted.empty() || queue.quit) return true;
        for (auto& entry : windows)
            if (entry.second.invalid && entry.second.owner == thread) return true;
        return false;
    }
};

// state_ is owned here and deleted in the destructor; copying is deleted, so it is never deleted
// twice.
MessageSystem::MessageSystem() : state_(new State) {}
MessageSystem::~MessageSystem() { delete state_; }

WindowId MessageSystem::CreateWindow(const std::string& className, const std::string& title,
                                     WindowProcedure procedure, const WindowRect& rect, bool visible) {
    // Refused before locking; 0 is never a real id, so callers can test the result.
    if (!procedure) return 0;
    std::lock_guard<std::mutex> lock(state_->mutex);
    const WindowId id = state_->nextId;
    state_->nextId += kWindowIdStep;
    // operator[] default-constructs the new entry: not invalid, not destroying, user data 0.
    Window& w = state_->windows[id];
    w.className = className;
    w.title = title;
    w.procedure = procedure;
    w.rect = rect;
    w.visible = visible;
    w.owner = std::this_thread::get_id();
    return id;
}

bool MessageSystem::DestroyWindow(WindowId window) {
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        Window* w = state_->Find(window);
        // The destroying flag makes a nested DestroyWindow from inside WM_DESTROY return false
        // instead of sending WM_DESTROY again.
        if (!w || w->destroying) return false;
        w->destroying = true;
        procedure = w->procedure;
    }
    // Called without the lock so the procedure may post, send or destroy; the window is still in
    // the table here, so messages sent to it still arrive.
    procedure(window, WM_DESTROY, 0, 0);
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Erased only after WM_DESTROY returns, and the loop below also drops anything the procedure
    // posted to this window meanwhile, from every thread's queue.
    state_->windows.erase(window);
    for (auto& entry : state_->queues) {
        auto& posted = entry.second.posted;
        // erase returns the next element; otherwise the iterator moves on by one.
        for (auto it = posted.begin(); it != posted.end();) it = it->window == window ? posted.erase(it) : it + 1;
    }
    return true;
}

bool MessageSystem::IsWindow(WindowId window) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->Find(window) != nullptr;
}

WindowId MessageSystem::FindWindow(const char* className, const char* title) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& [id, w] : state_->windows) {
        // A null class or title filter matches any window.
        if (className && w.className != className) continue;
        if (title && w.title != title) continue;
        return id;
    }
    return 0;
}

bool MessageSystem::SetTitle(WindowId window, const std::string& title) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Window* w = state_->Find(window);
    if (w) w->title = title;
    return w != nullptr;
}

std::string MessageSystem::Title(WindowId window) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const Window* w = state_->Find(window);
    return w ? w->title : std::string();
}

std::string MessageSystem::ClassName(WindowId window) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const Window* w = state_->Find(window);
    return w ? w->className : std::string();
}

bool MessageSystem::SetRect(WindowId window, const WindowRect& rect) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Window* w = state_->Find(window);
    if (w) w->rect = rect;
    return w != nullptr;
}

bool MessageSystem::GetRect(WindowId window, WindowRect& rect) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const Window* w = state_->Find(window);
    if (w) rect = w->rect;
    return w != nullptr;
}

bool MessageSystem::SetVisible(WindowId window, bool visible) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Window* w = state_->Find(window);
    if (w) w->visible = visible;
    return w != nullptr;
}

bool MessageSystem::IsVisible(WindowId window) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const Window* w = state_->Find(window);
    return w && w->visible;
}

bool MessageSystem::SetUserData(WindowId window, std::intptr_t value) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Window* w = state_->Find(window);
    if (w) w->userData = value;
    return w != nullptr;
}

std::intptr_t MessageSystem::UserData(WindowId window) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const Window* w = state_->Find(window);
    return w ? w->userData : 0;
}

std::thread::id MessageSystem::OwnerThread(WindowId window) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const Window* w = state_->Find(window);
    return w ? w->owner : std::thread::id();
}

bool MessageSystem::Post(WindowId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        std::thread::id thread = std::this_thread::get_id();
        // Window 0 posts to the calling thread; any other window posts to its owner's queue,
        // whichever thread posts.
        if (window != 0) {
            const Window* w = state_->Find(window);
            if (!w) return false;
            thread = w->owner;
        }
        state_->QueueOf(thread).posted.push_back(Message{window, message, wParam, lParam, state_->now()});
    }
    // Notified after the lock is released; notify_all because waiters of every thread share one
    // condition variable and each rechecks its own queue.
    state_->arrived.notify_all();
    return true;
}

void MessageSystem::PostToThread(std::thread::id thread, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Makes the queue if the thread has none yet, so the message waits for that thread's first
        // pump.
        state_->QueueOf(thread).posted.push_back(Message{0, message, wParam, lParam, state_->now()});
    }
    state_->arrived.notify_all();
}

void MessageSystem::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        Queue& queue = state_->QueueOf(std::this_thread::get_id());
        // A second PostQuit before the quit is taken only replaces the exit code.
        queue.quit = true;
        queue.quitCode = exitCode;
    }
    state_->arrived.notify_all();
}

bool MessageSystem::QuitPending() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->queues.find(std::this_thread::get_id());
    return it != state_->queues.end() && it->second.quit;
}

bool MessageSystem::Peek(Message& out, WindowId window, std::uint32_t first, std::uint32_t last,
                         std::uint32_t flags) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Only the PM_REMOVE bit of flags is looked at.
    return state_->Take(out, window, first, last, (flags & PM_REMOVE) != 0);
}

bool MessageSystem::Get(Message& out, WindowId window, std::uint32_t first, std::uint32_t last) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The predicate takes the message out under the same lock that found it, so no other waiter
    // can take it between; a spurious wake-up only runs Take again.
    state_->arrived.wait(lock, [&] { return state_->Take(out, window, first, last, true); });
    // out is filled for WM_QUIT too; the false only tells the pump to stop.
    return out.message != WM_QUIT;
}

bool MessageSystem::WaitForMessage(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    const std::thread::id self = std::this_thread::get_id();
    // Returns the predicate's last result, so a timeout of 0 just checks once.
    return state_->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return state_->AnythingFor(self); });
}

std::intptr_t MessageSystem::Dispatch(const Message& message) {
    // Thread messages have no procedure to go to.
    if (message.window == 0) return 0;
    return Send(message.window, message.message, message.wParam, message.lParam);
}

std::intptr_t MessageSystem::Send(WindowId window, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const Window* w = state_->Find(window);
        if (!w) return 0;
        // Only the procedure pointer is copied under the lock; it is called after release so it
        // may call back into the system.
        procedure = w->procedure;
    }
    return procedure(window, message, wParam, lParam);
}

bool MessageSystem::Invalidate(WindowId window) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        Window* w = state_->Find(window);
        if (!w) return false;
        // The notify lets Get and WaitForMessage see the paint that is now owed.
        w->invalid = true;
    }
    state_->arrived.notify_all();
    return true;
}

bool MessageSystem::Validate(WindowId window) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Window* w = state_->Find(window);
    if (w) w->invalid = false;
    return w != nullptr;
}

std::size_t MessageSystem::PostedCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->queues.find(std::this_thread::get_id());
    return it == state_->queues.end() ? 0 : it->second.posted.size();
}

void MessageSystem::SetTimeSource(std::uint32_t (*now)()) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Null brings back the default of always 0.
    state_->now = now ? now : &NoTime;
}

void MessageSystem::Reset() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->windows.clear();
    state_->queues.clear();
}

MessageSystem& Messages() {
    // Never destroyed: static objects of the programs (a window's key table,
    // say) still send messages while the process exits.
    static MessageSystem* system = new MessageSystem();
    return *system;
}

std::intptr_t DefaultWindowProcedure(WindowId window, std::uint32_t message, std::uintptr_t, std::intptr_t) {
    switch (message) {
        case WM_CLOSE:
            // Destroying from here sends WM_DESTROY to the window's own procedure before the
            // window is forgotten.
            Messages().DestroyWindow(window);
            return 0;
        case WM_PAINT:
            Messages().Validate(window);
            return 0;
        case WM_ERASEBKGND:
            // A nonzero answer tells the sender the background counts as erased.
            return 1;
        default:
            return 0;
    }
}

}  // namespace hostcommon
