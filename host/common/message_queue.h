// The windows and message queues of the Windows-like host layers: the table of
// windows with their procedures, and one queue of posted messages per thread.
//
// The programs above pump messages the way their platforms do: they post
// messages to a window (or to their own thread), peek with a window filter and
// a range of message numbers, take messages out, and dispatch them to the
// window's procedure; a thread asks to quit by setting its queue's quit flag.
// This unit keeps those rules in one place for both Windows-like programs:
//
// - A window belongs to the thread that made it; what is posted to it goes to
//   that thread's queue.  A message posted to window 0 is a thread message.
// - A peek looks only at the calling thread's queue, oldest message first.  A
//   window filter of 0 takes every message of the thread (thread messages too);
//   another filter takes only that window's messages.  A range of 0, 0 takes
//   every number; otherwise first..last inclusive.
// - WM_QUIT is not a queued message but the quit flag: a peek hands it out only
//   when no posted message that the peek would take is left, whatever its
//   window filter, and only when its range takes WM_QUIT in.  Taking it out
//   clears the flag.  So a pump that drops key messages never eats the quit,
//   and messages posted before the quit are all seen before it.
// - WM_PAINT is not queued either: an invalidated window hands it out after the
//   posted messages and the quit, once per invalidation.
// - Window procedures run on the caller's stack, with no lock held: they may
//   post, send, destroy windows and pump again.
//
// Window ids are multiples of 4 and never 0, so the low bits that some calls
// set as flags on a handle can be masked off again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "host/common/window_messages.h"

namespace hostcommon {

using WindowId = std::uintptr_t;
using WindowProcedure = std::intptr_t (*)(WindowId window, std::uint32_t message, std::uintptr_t wParam,
                                          std::intptr_t lParam);

struct Message {
    WindowId window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint32_t time = 0;  // the time source's reading when it was posted
};

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class MessageSystem {
public:
    MessageSystem();
    ~MessageSystem();
    MessageSystem(const MessageSystem&) = delete;
    MessageSystem& operator=(const MessageSystem&) = delete;

    // ---- windows ----
    // A new window of the calling thread; 0 when there is no procedure.
    WindowId CreateWindow(const std::string& className, const std::string& title, WindowProcedure procedure,
                          const WindowRect& rect, bool visible);
    // Sends WM_DESTROY to the window's procedure, then forgets the window and
    // drops what was posted to it.  False when it is not a window (or is being
    // destroyed already: a procedure that destroys its own window from
    // WM_DESTROY gets false and no second WM_DESTROY).
    bool DestroyWindow(WindowId window);
    bool IsWindow(WindowId window) const;
    // The first window made whose class and title match; a null text matches
    // any.  0 when there is none.
    WindowId FindWindow(const char* className, const char* title) const;
    bool SetTitle(WindowId window, const std::string& title);
    // The title; empty for a window that does not exist.
    std::string Title(WindowId window) const;
    std::string ClassName(WindowId window) const;
    bool SetRect(WindowId window, const WindowRect& rect);
    bool GetRect(WindowId window, WindowRect& rect) const;
    bool SetVisible(WindowId window, bool visible);
    bool IsVisible(WindowId window) const;
    // A value the program keeps with the window (0 at creation).
    bool SetUserData(WindowId window, std::intptr_t value);
    std::intptr_t UserData(WindowId window) const;
    // The thread whose queue receives what is posted to the window.
    std::thread::id OwnerThread(WindowId window) const;

    // ---- queues ----
    // Appends a message to the queue of the window's thread (window 0: the
    // calling thread's).  False when the window does not exist.
    bool Post(WindowId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Appends a thread message (window 0) to the given thread's queue.
    void PostToThread(std::thread::id thread, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Sets the calling thread's quit flag with the exit code.
    void PostQuit(int exitCode);
    // Whether the calling thread's quit flag is set.
    bool QuitPending() const;
    // The next message the filters take (see above); with PM_REMOVE it leaves
    // the queue.  False when there is none.
    bool Peek(Message& out, WindowId window, std::uint32_t first, std::uint32_t last, std::uint32_t flags);
    // Waits until Peek would find a message and takes it out; false when it is
    // WM_QUIT.  Waits for ever when nothing ever comes: only for threads that
    // something posts to.
    bool Get(Message& out, WindowId window, std::uint32_t first, std::uint32_t last);
    // Waits until the calling thread's queue has anything to hand out, or the
    // time has passed (real milliseconds); true when something is there.
    bool WaitForMessage(std::uint32_t timeoutMs);
    // Hands the message to its window's procedure and returns its answer; 0
    // when the message has no window or the window is gone.
    std::intptr_t Dispatch(const Message& message);
    // Calls the window's procedure at once on the calling thread; 0 when the
    // window does not exist.
    std::intptr_t Send(WindowId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Marks the window for one WM_PAINT; Validate takes the mark back.
    bool Invalidate(WindowId window);
    bool Validate(WindowId window);
    // How many posted messages wait in the calling thread's queue.
    std::size_t PostedCount() const;

    // Where Post reads the time it stamps (default: always 0).
    void SetTimeSource(std::uint32_t (*now)());
    // Forgets every window and every queue (between tests and runs).
    void Reset();

private:
    struct State;
    State* state_;
};

// The process's one message system.
MessageSystem& Messages();

// What a window procedure does with a message it does not handle: WM_CLOSE
// destroys the window, WM_PAINT validates it, WM_ERASEBKGND answers 1; every
// other message answers 0.
std::intptr_t DefaultWindowProcedure(WindowId window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

// The low and high 16-bit words of a message parameter, and a parameter made of
// two such words (the positions of mouse messages, the state of WM_ACTIVATE).
inline std::uint16_t LowWord(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
inline std::uint16_t HighWord(std::uintptr_t value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }
inline std::intptr_t MakeLongParam(std::uint16_t low, std::uint16_t high) {
    return static_cast<std::intptr_t>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

}  // namespace hostcommon
