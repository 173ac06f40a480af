// OpenGLRevovavi: opening the screen, the end of each frame and the frame
// limiter.
//
// The engine has no main loop: the program calls the frame flip once per frame,
// and PresentFrame shows the finished back buffer, prepares the next one from
// background slot 0 and then waits until the frame deadline: it sleeps while
// more than 2 ms remain (so that a game at 15 frames a second does not keep a
// processor busy) and spins for the rest, so the deadlines stay those of a
// busy wait.  The wait comes after the flip, so a frame is shown the moment it
// is finished and the wait holds back the start of the next; the screen's
// wait step runs on every pass of the wait (a window's message pump where
// there is one).  Opening the screen answers 0 when the display could not be
// opened; the context records the size the screen opened with, which on the
// handheld is always its 320 x 240.  Deadlines advance by whole periods:
// missed frames are skipped, never caught up.  Where the program has windows,
// the message pump dispatches those of the context's window, and a screen
// mode the program asks for is recorded in the context without changing the
// display.
#include <algorithm>

#include "gfx2d/opengl_revovavi.h"
#include "platform/screen_device.h"
#include "runtime/engine_clock.h"

namespace {
double PeriodFor(int framesPerSecond) {
    const double rate = framesPerSecond;
    return rate <= 0.0 ? 2.0 : 1000.0 / rate;
}

void ScreenWaitStep() { Screen().FrameWaitStep(); }
}  // namespace

int OpenGLRevovavi::InitScreen(void*, int width, int height, int depth, int framesPerSecond, int samples, int) {
    framePeriod = PeriodFor(framesPerSecond);
    multisample = samples;
    colourDepth = depth;
    screenHeight = height;
    screenWidth = width;
    fullscreen = 0;
    // Without frame buffers nothing can be drawn: start-up must not go on as
    // if the screen were there.
    if (!Screen().OpenForContext(width, height)) return 0;
    // A screen of one size answers it: the size query, the pointer's range and
    // what the program lays out by them then agree with what is drawn.
    screenHeight = height;
    screenWidth = width;
    frameDeadline = ClockMs();
    SetViewport(0, 0, 0, 0);
    return 1;
}

double OpenGLRevovavi::PresentFrame() {
    ReleaseOffscreenTarget();
    ScreenDevice& screen = Screen();
    screen.Flip();
    if (backgrounds[0].height != 0 && backgrounds[0].HasPixels())
        backgrounds[0].CopyToScreen();
    else
        screen.ClearBackBuffer();
    if (screen.depthBuffer)
        std::fill(screen.depthBuffer, screen.depthBuffer + screen.width * screen.height,
                  static_cast<std::uint16_t>(0xFFFF));
    const double entry = ClockMs();
    // Sleeps while more than 2 ms remain, then spins to the deadline.
    const double now = WaitUntilAfter(frameDeadline, &ScreenWaitStep);
    frameDeadline = NextFrameDeadline(frameDeadline, framePeriod, now);
    return (now - entry) + 1.0;
}

void OpenGLRevovavi::SetFrameRateLimit(int framesPerSecond) { framePeriod = PeriodFor(framesPerSecond); }

void OpenGLRevovavi::StartFrameClock() { ::StartFrameClock(); }

int OpenGLRevovavi::PumpMessages() {
    Screen().DispatchWindowMessages(window);
    return 1;
}

int OpenGLRevovavi::EnterFullscreen() {
    fullscreen = 1;
    return 1;
}

int OpenGLRevovavi::LeaveFullscreen() {
    fullscreen = 0;
    return 1;
}

// The display keeps the size it was opened with whatever the program asks.
void OpenGLRevovavi::ChangeScreenMode(int width, int height, int depth, int) {
    if (!Screen().StoresScreenMode()) return;
    if (width != 0) screenWidth = width;
    if (height != 0) screenHeight = height;
    if (depth != 0) colourDepth = depth;
}
