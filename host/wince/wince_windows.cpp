// The device's windows, messages, keys and shell (see wince_windows.h).
#include "host/wince/wince_windows.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <string>

#include "host/common/message_queue.h"
#include "host/common/wide_names.h"
#include "host/wince/wince_device.h"
#include "host/wince/wince_files.h"
#include "host/wince/wince_input.h"
#include "host/wince/wince_panel.h"
#include "host/wince/wince_system.h"
#include "runtime/engine_clock.h"

namespace wcehost {
namespace {

using hostcommon::Messages;

// Of a registered class only the window procedure is kept.
struct WindowClass {
    wce::WNDPROC procedure = nullptr;
};

struct HotKey {
    wce::HWND window = 0;
    int id = 0;
};

// The lock a program's window holds in the device root while it exists.
struct InstanceLock {
    int fd = -1;
};

// One per process, never destroyed; ResetWindows replaces it wholesale.
struct WindowsState {
    // Keeps MakeShell to a single run until ResetWindows.
    bool shellMade = false;
    std::map<std::string, WindowClass> classes;
    std::map<int, HotKey> hotKeys;  // virtual key -> holder
    // Only the program window takes a lock, so this holds at most one entry.
    std::map<wce::HWND, InstanceLock> locks;
    // The first window made that is not of a shell class; later windows do not replace it until it
    // is destroyed.
    wce::HWND programWindow = 0;
    wce::HWND capture = 0;
    wce::DWORD fullScreenState = 0;
    // Counts InvalidateRect calls on window 0, the whole screen.
    int screenRepaints = 0;
    // Set only by PostQuitMessage on the main thread.
    bool quitRequested = false;
};

WindowsState& State() {
    static WindowsState* state = new WindowsState();
    return *state;
}

std::intptr_t ShellProcedure(hostcommon::WindowId w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return hostcommon::DefaultWindowProcedure(w, m, wp, lp);
}

// Message times come from the engine clock's tick count.
std::uint32_t MessageTime() { return ClockTickCount(); }

// The shell's windows, sized from the panel: the task bar along the top, the
// input panel along the bottom with its button at the bottom right.
void MakeShell() {
    // With a 240×320 panel: task bar 0,0–240,26; hidden input panel 0,214–240,294; button
    // 200,294–240,320.
    WindowsState& s = State();
    if (s.shellMade) return;
    s.shellMade = true;
    Messages().SetTimeSource(&MessageTime);
    // The time source is set even when IsAbsent reports no shell; since shellMade is already true,
    // later calls do not retry.
    if (IsAbsent("shell")) return;
    const int w = Device().panel.width, h = Device().panel.height;
    Messages().CreateWindow("HHTaskBar", "", &ShellProcedure, {0, 0, w, 26}, true);
    Messages().CreateWindow("SipWndClass", "", &ShellProcedure, {0, h - 106, w, h - 26}, false);
    Messages().CreateWindow("MS_SIPBUTTON", "", &ShellProcedure, {w - 40, h - 26, w, h}, true);
}

bool IsShellClass(const std::string& name) {
    return name == "HHTaskBar" || name == "SipWndClass" || name == "MS_SIPBUTTON";
}

// Characters other than letters and digits become '_', so "My.App" locks "/.window-My_App.lock"
// under the device root; "a.b" and "a_b" share a file.
std::string LockPathOf(const std::string& className) {
    std::string safe;
    for (unsigned char c : className) safe.push_back(std::isalnum(c) ? static_cast<char>(c) : '_');
    return Device().root + "/.window-" + safe + ".lock";
}

// Holds the class's lock for the window, writing the title it was made with.
void TakeInstanceLock(wce::HWND window, const std::string& className, const std::string& title) {
    PrepareDeviceFolders();
    // O_NOFOLLOW refuses a symbolic link at the lock's path; O_CLOEXEC keeps the descriptor out of
    // child processes.
    const int fd = ::open(LockPathOf(className).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // A non-blocking exclusive lock: when another process already holds it, this window simply
    // gets no lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    // The old title is truncated away before the new one is written; a failed write is ignored.
    if (::ftruncate(fd, 0) == 0 && ::write(fd, title.data(), title.size()) < 0) {
        // The title only helps another instance's search; the lock is what counts.
    }
    // The descriptor stays open because flock lasts as long as it does: until DropInstanceLock,
    // ResetWindows or exit.
    State().locks[window].fd = fd;
}

void DropInstanceLock(wce::HWND window) {
    auto it = State().locks.find(window);
    if (it == State().locks.end()) return;
    ::close(it->second.fd);
    State().locks.erase(it);
}

// Whether another process holds the class's lock with a window of that title
// (null: any title).
bool OtherInstanceHolds(const std::string& className, const char16_t* title) {
    // No lock file means no other instance.
    const int fd = ::open(LockPathOf(className).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = false;
    // A shared lock fails only while someone holds the exclusive one. flock conflicts between
    // separate opens even within this process, but FindWindowW looks at this process's windows
    // first.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        char buffer[512];
        // At most 512 bytes are read, so a longer stored title never matches.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        held = !title || (n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) ==
                                        hostcommon::NarrowUnits(title));
    }
    ::close(fd);
    return held;
}

}  // namespace

wce::HWND ProgramWindow() { return State().programWindow; }

bool HotKeyOf(int virtualKey, wce::HWND& window, int& id) {
    auto it = State().hotKeys.find(virtualKey);
    if (it == State().hotKeys.end()) return false;
    window = it->second.window;
    id = it->second.id;
    return true;
}

int HotKeyCount() { return static_cast<int>(State().hotKeys.size()); }

wce::HWND ShellWindow(const char* className) {
    MakeShell();
    return Messages().FindWindow(className, nullptr);
}

wce::DWORD LastFullScreenState() { return State().fullScreenState; }
int ScreenRepaints() { return State().screenRepaints; }
bool QuitRequested() { return State().quitRequested; }

// Closing the descriptors releases the locks before the state is replaced; the shell is made
// afresh at the next MakeShell.
void ResetWindows() {
    WindowsState& s = State();
    for (auto& entry : s.locks) ::close(entry.second.fd);
    s = WindowsState();
    Messages().Reset();
}

}  // namespace wcehost

namespace wce {

using hostcommon::Messages;

// A repeated class name returns 0. Otherwise the result is the class count plus 0xC000, so the
// first class gives 0xC001.
int RegisterClassW(const WNDCLASSW* windowClass) {
    wcehost::MakeShell();
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) return 0;
    const std::string name = hostcommon::NarrowUnits(windowClass->lpszClassName);
    auto& classes = wcehost::State().classes;
    if (classes.count(name)) return 0;
    classes[name].procedure = windowClass->lpfnWndProc;
    return static_cast<int>(classes.size()) + 0xC000;
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                     HWND, std::uintptr_t, HINSTANCE, void*) {
    wcehost::MakeShell();
    const std::string cls = hostcommon::NarrowUnits(className);
    auto it = wcehost::State().classes.find(cls);
    // Only registered classes can be made; an unregistered name returns 0.
    if (it == wcehost::State().classes.end()) return 0;
    const std::string text = hostcommon::NarrowUnits(title);
    const HWND window =
        Messages().CreateWindow(cls, text, it->second.procedure, {x, y, x + width, y + height}, (style & WS_VISIBLE) != 0);
    if (!window) return 0;
    // The first non-shell window becomes the program window and takes its class's instance lock
    // with its title.
    if (!wcehost::State().programWindow && !wcehost::IsShellClass(cls)) {
        wcehost::State().programWindow = window;
        wcehost::TakeInstanceLock(window, cls, text);
    }
    // WM_CREATE is sent after the window is recorded and locked, so its procedure can already find
    // it.
    Messages().Send(window, WM_CREATE, 0, 0);
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (!Messages().DestroyWindow(window)) return FALSE;
    wcehost::DropInstanceLock(window);
    auto& s = wcehost::State();
    if (s.programWindow == window) s.programWindow = 0;
    if (s.capture == window) s.capture = 0;
    // erase returns the following iterator, so every hot key held by the window is removed in one
    // pass.
    for (auto it = s.hotKeys.begin(); it != s.hotKeys.end();) it = it->second.window == window ? s.hotKeys.erase(it) : std::next(it);
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    wcehost::MakeShell();
    const std::string cls = className ? hostcommon::NarrowUnits(className) : std::string();
    const std::string text = title ? hostcommon::NarrowUnits(title) : std::string();
    // A null class or title matches any; this process's own windows are searched first.
    if (HWND mine = Messages().FindWindow(className ? cls.c_str() : nullptr, title ? text.c_str() : nullptr))
        return mine;
    // Without a class name the other instance cannot be looked up, so the answer is 0.
    if (className && wcehost::OtherInstanceHolds(cls, title)) return wcehost::kOtherInstanceWindow;
    return 0;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    hostcommon::WindowRect r;
    if (!rect || !Messages().GetRect(window, r)) return FALSE;
    *rect = RECT{r.left, r.top, r.right, r.bottom};
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    if (!Messages().SetRect(window, {x, y, x + width, y + height})) return FALSE;
    if (repaint) Messages().Invalidate(window);
    return TRUE;
}

// Returns the earlier visibility; any command other than SW_HIDE shows the window.
BOOL ShowWindow(HWND window, int command) {
    const bool was = Messages().IsVisible(window);
    Messages().SetVisible(window, command != SW_HIDE);
    return was ? TRUE : FALSE;
}

// The insert-after window is ignored. A move keeps the size: 10,10–110,60 moved to 0,0 becomes
// 0,0–100,50. SetRect's result is not checked.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    hostcommon::WindowRect r;
    if (!Messages().GetRect(window, r)) return FALSE;
    if (!(flags & SWP_NOMOVE)) {
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + width;
        r.bottom = r.top + height;
    }
    Messages().SetRect(window, r);
    if (flags & SWP_SHOWWINDOW) Messages().SetVisible(window, true);
    return TRUE;
}

// Only checks that the window exists.
BOOL BringWindowToTop(HWND window) { return Messages().IsWindow(window) ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND window) {
    // Handles are multiples of 4, and callers may set low bits as flags, so those bits are masked
    // before the comparison.
    const HWND plain = window & ~HWND{3};
    if (plain == wcehost::kOtherInstanceWindow) {
        // The other instance's window counts as a foreground request on the device and succeeds.
        ++wcehost::Device().foregroundRequests;
        return TRUE;
    }
    return Messages().IsWindow(plain) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    if (!Messages().IsWindow(window)) return FALSE;
    MSG m;
    // Dispatches at most one pending WM_PAINT for the window.
    if (PeekMessageW(&m, window, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
    return TRUE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    return Messages().SetTitle(window, hostcommon::NarrowUnits(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const std::string title = Messages().Title(window);
    // Keeps room for the terminating zero: with size 4 and title "Hello", n is 3 and the buffer
    // holds "Hel". Each byte becomes one UTF-16 unit.
    const std::size_t n = title.size() < static_cast<std::size_t>(size) ? title.size() : static_cast<std::size_t>(size - 1);
    for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(title[i]);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    if (window == 0) {
        ++wcehost::State().screenRepaints;
        return TRUE;
    }
    return Messages().Invalidate(window) ? TRUE : FALSE;
}

// Only the top edge moves, and only when both caption bits are set.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
    if (!rect) return FALSE;
    // A caption adds its bar above the client area.
    if ((style & WS_CAPTION) == WS_CAPTION) rect->top -= 26;
    return TRUE;
}

int GetSystemMetrics(int index) {
    const wcehost::Panel& p = wcehost::Device().panel;
    if (index == SM_CXSCREEN) return p.width;
    if (index == SM_CYSCREEN) return p.height;
    // Any other index answers 0.
    return 0;
}

// The window is not checked; the previous capture is returned.
HWND SetCapture(HWND window) {
    const HWND previous = wcehost::State().capture;
    wcehost::State().capture = window;
    return previous;
}

BOOL ReleaseCapture() {
    wcehost::State().capture = 0;
    return TRUE;
}

HWND GetCapture() { return wcehost::State().capture; }

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    // Host window events are pumped only on the main thread. The message's point is left at zero.
    if (wcehost::OnMainThread()) wcehost::PumpWindowEvents();
    hostcommon::Message m;
    if (!Messages().Peek(m, window, first, last, remove)) return FALSE;
    if (message) *message = MSG{m.window, m.message, m.wParam, m.lParam, m.time, POINT{}};
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (!message) return 0;
    return Messages().Dispatch(
        hostcommon::Message{message->hwnd, message->message, message->wParam, message->lParam, message->time});
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Messages().Post(window, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    // The quit message is posted from any thread; only the main thread's call records it.
    if (wcehost::OnMainThread()) wcehost::State().quitRequested = true;
    Messages().PostQuit(exitCode);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Messages().Send(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return hostcommon::DefaultWindowProcedure(window, message, wParam, lParam);
}

// Modifiers are ignored; each virtual key has one holder, and a second registration fails.
BOOL RegisterHotKey(HWND window, int id, UINT, UINT virtualKey) {
    if (!Messages().IsWindow(window)) return FALSE;
    auto& keys = wcehost::State().hotKeys;
    if (keys.count(static_cast<int>(virtualKey))) return FALSE;
    keys[static_cast<int>(virtualKey)] = wcehost::HotKey{window, id};
    return TRUE;
}

// Removes only the first entry that matches both the window and the id.
BOOL UnregisterHotKey(HWND window, int id) {
    auto& keys = wcehost::State().hotKeys;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it->second.window == window && it->second.id == id) {
            keys.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

SHORT GetAsyncKeyState(int virtualKey) {
    // -32768 is the top bit, 0x8000, which marks a key that is down.
    return wcehost::KeyIsDown(virtualKey) ? static_cast<SHORT>(-32768) : SHORT{0};
}

// Only records the state for LastFullScreenState; nothing on screen changes.
BOOL SHFullScreen(HWND window, DWORD state) {
    if (!Messages().IsWindow(window)) return FALSE;
    wcehost::State().fullScreenState = state;
    return TRUE;
}

}  // namespace wce
