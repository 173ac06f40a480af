// Temporary stand-in for the graphics context and the 2D commands: keeps the
// state that start-up and the frame flip read, opens the display and presents
// its frames, runs the frame limiter, draws nothing itself.
#include <algorithm>

#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "platform/gp2x/gp2x_display.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"

// The font slot the text commands read; it starts at slot 0.
int gCurrentFontSlot = 0;

namespace {
// A rate of 0 or below gives a 2 ms period; 50 frames a second gives 20 ms.
double PeriodFor(int rate) { return rate <= 0 ? 2.0 : 1000.0 / static_cast<double>(rate); }
}  // namespace

OpenGLRevovavi::OpenGLRevovavi() = default;
OpenGLRevovavi::~OpenGLRevovavi() = default;

// Depth and samples are not recorded, and the call answers 1 whatever Open does; the first
// deadline is the current clock, so the first frame does not wait.
int OpenGLRevovavi::InitScreen(void*, int width, int height, int, int framesPerSecond, int, int) {
    framePeriod = PeriodFor(framesPerSecond);
    screenWidth = width;
    screenHeight = height;
    fullscreen = 0;
    gDisplay.Open(0, width, height, 0);
    frameDeadline = ClockMs();
    SetViewport(0, 0, 0, 0);
    return 1;
}

// Each frame resets the viewport to the whole screen, counts itself, flips, clears the back buffer
// and sets the depth buffer to 0xFFFF before waiting by spinning only.
double OpenGLRevovavi::PresentFrame() {
    SetViewport(0, 0, 0, 0);
    ++framesPresented;
    gDisplay.Flip();
    gDisplay.ClearBackBuffer();
    if (gDisplay.depthBuffer)
        std::fill_n(gDisplay.depthBuffer, static_cast<std::size_t>(gDisplay.width) * gDisplay.height, 0xFFFF);
    double entry = ClockMs();
    double now = SpinUntilAfter(frameDeadline);
    // Missed periods are skipped: with a period of 20, deadline 100 and now 145, the deadline goes
    // to 120, 140, then 160.
    frameDeadline += framePeriod;
    while (framePeriod > 0 && now > frameDeadline) frameDeadline += framePeriod;
    // The answer is the time spent waiting plus 1 ms.
    return (now - entry) + 1.0;
}

void OpenGLRevovavi::SetFrameRateLimit(int framesPerSecond) { framePeriod = PeriodFor(framesPerSecond); }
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

// A width or height below 1 selects the whole screen; x and y are kept as given even then.
void OpenGLRevovavi::SetViewport(int x, int y, int w, int h) {
    if (w < 1 || h < 1) {
        w = screenWidth;
        h = screenHeight;
    }
    viewportX = x;
    viewportY = y;
    viewportW = w;
    viewportH = h;
}

void OpenGLRevovavi::BlitBackground(int) {}

void CmdClearBackground() {}

void CmdQueryScreenSize(BasicNumber& width, BasicNumber& height) {
    width = gGraphics ? gGraphics->screenWidth : 0;
    height = gGraphics ? gGraphics->screenHeight : 0;
}

void CmdLoadFont(BasicString, BasicNumber) {}

// Both sizes are always 8, whatever the slot holds.
void CmdQueryFontSize(BasicNumber& width, BasicNumber& height) {
    width = 8;
    height = 8;
}

void CmdPrintText(const BasicString&, BasicNumber, BasicNumber) {}

void CmdSetFrameRateLimit(BasicNumber framesPerSecond) {
    // The rate is truncated to an int, so 59.9 gives 59 frames a second and a 16.95 ms period.
    if (gGraphics) gGraphics->SetFrameRateLimit(conv::ToInt(static_cast<double>(framesPerSecond)));
}
