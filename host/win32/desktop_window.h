// The desktop program's window and its OpenGL context, as the platform layer
// (platform/win32) asks for them: a window of the message system
// (host/common/message_queue.h) with its procedure, shown on screen as an SDL2
// window when there is a display, or drawn headless into an EGL pbuffer on
// Mesa's surfaceless platform; either way with the one OpenGL context of the
// process current on it.
//
// The process has exactly one context, made with the first window: RGBA 8888,
// depth 24, stencil 8 (the same pixel format headless and in a window, so every
// path of the drawing code sees the same buffers), a compatibility profile, and
// the sample count chosen before it (MultisampleFormat).  Later windows reuse
// it, and a window that goes keeps the context alive, so textures survive every
// change of window or mode.  In a window SDL2 is made to use EGL too, so that
// one loader (eglGetProcAddress) serves both ways.
//
// Frames: every SwapDesktopWindow shows a frame.  The frame the window shows
// when it opens is frame 0, each swap shows the next.  Chosen frames are read
// back before the swap (a pbuffer keeps nothing after it) and saved as PNG; a
// run can end after a number of frames (the window then receives WM_CLOSE); the
// input script's events of a frame are applied once it has been shown.  The
// environment's GAME_HEADLESS, GAME_MAX_FRAMES, GAME_SAVE_FRAMES and
// GAME_FRAME_DIR are read as for every host layer (host/common/frame_settings.h);
// GAME_GL_NO_ALPHA=1 asks for a pixel format without alpha bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/frame_settings.h"
#include "host/common/message_queue.h"

namespace win32host {

using hostcommon::WindowId;

// Whether windows are drawn headless (decided once, from the environment).
bool Headless();
// Replaces the frame settings (tests); otherwise the environment's apply.
void SetFrameSettings(const hostcommon::FrameSettings& settings);

// Whether the display offers a pixel format with that many samples (at least).
bool MultisampleFormatOffered(int samples);
// The window system's extension list (the stand-in for the one of the desktop's
// window-system binding): "WGL_ARB_multisample" when multisample formats exist,
// else empty.
const char* WindowSystemExtensions();

// Makes a window of the message system with the procedure, hidden, with a
// client area of clientWidth x clientHeight, and the context current on it.
// The first window makes the context, with the sample count given (0: none);
// later ones reuse it whatever they ask.  0 when the window or the context
// cannot be made.
WindowId CreateDesktopWindow(const std::string& className, const std::string& title,
                             hostcommon::WindowProcedure procedure, const hostcommon::WindowRect& rect,
                             int clientWidth, int clientHeight, int samples);
// The context is made not current, the window leaves the screen and the
// message system forgets it.  False when it is not a desktop window.
bool DestroyDesktopWindow(WindowId window);
// Makes the context current on the window again (after DetachContext); false
// when that fails.
bool MakeContextCurrent(WindowId window);
// The context stays but is current on nothing.
void DetachContext();
// Whether the process's context exists.
bool ContextExists();

bool SetWindowTitle(WindowId window, const std::string& title);
bool ShowDesktopWindow(WindowId window, bool visible);
// The client area's size changes (the window's frame follows).
bool ResizeDesktopWindow(WindowId window, int clientWidth, int clientHeight);
// The size of the host's screen in pixels (800 x 600 headless).
void ScreenSize(int& width, int& height);
// Full screen at the given size on a real display (the display's mode is
// changed); headless it is only recorded.  False when the display cannot.
bool EnterDisplayMode(WindowId window, int width, int height);
// Back to the desktop's own mode; nothing when it was not changed.
void RestoreDisplayMode(WindowId window);
bool InDisplayMode();

// Shows the frame drawn (see above).
void SwapDesktopWindow(WindowId window);
// Frames shown so far (0 when the first window has opened).
long FramesShown();
// The picture of the last frame shown, read back when it was shown, as 8-bit
// R, G, B rows from the top; empty unless KeepShownFrames(true).
const std::vector<std::uint8_t>& LastShownFrame(int& width, int& height);
// Whether every frame is read back and kept (tests; saving reads back anyway).
void KeepShownFrames(bool keep);
// Called once per shown frame with the number of frames shown so far (the
// input devices apply their script there).
using FrameObserver = void (*)(long framesShown);
FrameObserver SetFrameObserver(FrameObserver observer);

// The OpenGL entry point of that name, or null.  It answers for any "gl..."
// name, also for ones the driver does not have: test the extension first.
void* GlEntryPoint(const char* name);
// Whether the pixel format is the desktop's generic software one (never here).
bool PixelFormatIsGeneric();
// Alpha bits of the pixel format (8, or 0 with GAME_GL_NO_ALPHA).
int AlphaBits();

// Takes the host's pending window events and turns them into messages of the
// desktop windows (close, activation) and input (see input_devices.h).
void PumpHostEvents();

}  // namespace win32host
