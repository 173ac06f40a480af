// The pocket device's windows, message queue, keys and shell, as the platform
// layer calls them.  Windows and queues are the shared ones of the Windows-like
// host layers (host/common/message_queue.h): a queue per thread, WM_QUIT handed
// out only after the posted messages, window procedures called by dispatch and
// send.
//
// The device's shell is there from the start: its task bar ("HHTaskBar"), its
// input panel ("SipWndClass") and the panel's button ("MS_SIPBUTTON"), each a
// window of the main thread that the program can find, hide and move (GAME_ABSENT
// =shell leaves them out).  A second instance of a program is seen through a
// lock file in the device root: while a program's window exists, its class and
// title are held there, and FindWindowW in another process finds that window.
//
// Every peek of the main thread first hands the host window's pending events
// (keys, mouse, focus, close) to the input layer.
#pragma once

#include <string>

#include "host/wince/wince_types.h"

namespace wce {

int RegisterClassW(const WNDCLASSW* windowClass);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, std::uintptr_t menu, HINSTANCE instance, void* parameter);
BOOL DestroyWindow(HWND window);
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND window);
// The low bit of the handle asks for the window's owned windows as well.
BOOL SetForegroundWindow(HWND window);
BOOL UpdateWindow(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int size);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
int GetSystemMetrics(int index);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
LRESULT DispatchMessageW(const MSG* message);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND window, int id);
// Bit 15 set while the key is down.
SHORT GetAsyncKeyState(int virtualKey);

// aygshell.dll's full-screen switch.
BOOL SHFullScreen(HWND window, DWORD state);

}  // namespace wce

namespace wcehost {

// The window the program made first (not the shell's); 0 when it has none.
wce::HWND ProgramWindow();
// The window that took a virtual key as a hot key, and the hot key's id;
// false when no window holds it.
bool HotKeyOf(int virtualKey, wce::HWND& window, int& id);
int HotKeyCount();
// The shell's windows by class ("HHTaskBar", "SipWndClass", "MS_SIPBUTTON").
wce::HWND ShellWindow(const char* className);
// The state the last SHFullScreen call gave (0 before any).
wce::DWORD LastFullScreenState();
// How often InvalidateRect asked for the whole screen to be repainted.
int ScreenRepaints();
// Whether the main thread asked to quit (its program is ending).
bool QuitRequested();
// The window of another instance that FindWindowW reports.
inline constexpr wce::HWND kOtherInstanceWindow = 0x7FFF0000;
// No program windows, hot keys or classes; a fresh shell (tests).
void ResetWindows();

}  // namespace wcehost
