// OpenGLRevovavi: opening the screen, the end of each frame and the frame
// limiter.
//
// The engine has no main loop: the program calls the frame flip once per frame,
// and PresentFrame shows the finished back buffer, prepares the next one from
// background slot 0 and then waits until the frame deadline: it sleeps while
// more than 2 ms remain (so that a game at 15 frames a second does not keep a
// processor busy) and spins for the rest, so the deadlines stay those of a
// busy wait.  The wait comes after the flip, so a frame is shown the moment
// it is finished and the wait holds back the start of the next.  Opening the screen answers 0 when the
// display could not be opened.  Deadlines advance by whole periods:
// missed frames are skipped, never caught up.
#include <algorithm>

#include "gfx2d/opengl_revovavi.h"
#include "platform/gp2x/gp2x_display.h"
#include "runtime/engine_clock.h"

namespace {
double PeriodFor(int framesPerSecond) {
    const double rate = framesPerSecond;
    return rate <= 0.0 ? 2.0 : 1000.0 / rate;
}
}  // namespace

int OpenGLRevovavi::InitScreen(void*, int width, int height, int depth, int framesPerSecond, int samples, int) {
    framePeriod = PeriodFor(framesPerSecond);
    multisample = samples;
    colourDepth = depth;
    screenHeight = height;
    screenWidth = width;
    fullscreen = 0;
    gDisplay.Open(0, width, height, 0);
    // Without frame buffers nothing can be drawn: start-up must not go on as
    // if the screen were there.
    if (!gDisplay.IsOpen()) return 0;
    frameDeadline = ClockMs();
    SetViewport(0, 0, 0, 0);
    return 1;
}

double OpenGLRevovavi::PresentFrame() {
    ReleaseOffscreenTarget();
    gDisplay.Flip();
    if (backgrounds[0].height != 0 && backgrounds[0].HasPixels())
        backgrounds[0].CopyToScreen();
    else
        gDisplay.ClearBackBuffer();
    if (gDisplay.depthBuffer)
        std::fill(gDisplay.depthBuffer, gDisplay.depthBuffer + gDisplay.width * gDisplay.height,
                  static_cast<std::uint16_t>(0xFFFF));
    const double entry = ClockMs();
    // Sleeps while more than 2 ms remain, then spins to the deadline.
    const double now = WaitUntilAfter(frameDeadline);
    frameDeadline += framePeriod;
    while (framePeriod > 0.0 && now > frameDeadline) frameDeadline += framePeriod;
    return (now - entry) + 1.0;
}

void OpenGLRevovavi::SetFrameRateLimit(int framesPerSecond) { framePeriod = PeriodFor(framesPerSecond); }

void OpenGLRevovavi::StartFrameClock() { ::StartFrameClock(); }

int OpenGLRevovavi::PumpMessages() { return 1; }

int OpenGLRevovavi::EnterFullscreen() {
    fullscreen = 1;
    return 1;
}

int OpenGLRevovavi::LeaveFullscreen() {
    fullscreen = 0;
    return 1;
}

void OpenGLRevovavi::ChangeScreenMode(int, int, int, int) {}
