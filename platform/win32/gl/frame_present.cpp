// OpenGLRevovavi on the desktop: the frame clock, the message pump and the
// present with its frame limiter.
//
// The limiter waits for the frame deadline pumping the window's messages, as
// the desktop's did, but does not spin the processor: while more than 2 ms are
// left it sleeps 1 ms between pumps.  The deadlines themselves are unchanged:
// they advance by whole frame periods, so the rate is exact on average and
// missed frames are skipped, never caught up.  The wait also moves a pinned
// clock (runtime/engine_clock.h) past the deadline, so a repeatable run never
// waits.
#include <GL/gl.h>

#include "host/common/message_queue.h"
#include "host/common/window_messages.h"
#include "host/win32/desktop_window.h"
#include "platform/platform_roles.h"
#include "platform/win32/gl/opengl_revovavi.h"

namespace {

// More than this many messages at once are left for the next pump.
constexpr int kMessagesPerPump = 10000;
constexpr double kSleepAboveMs = 2.0;

void DispatchPending(hostcommon::WindowId window) {
    win32host::PumpHostEvents();
    hostcommon::Message message;
    for (int n = 0; n < kMessagesPerPump && hostcommon::Messages().Peek(message, window, 0, 0, PM_REMOVE); ++n)
        hostcommon::Messages().Dispatch(message);
}

}  // namespace

// The engine's clock stands for the performance counter: always usable, in
// milliseconds.
void OpenGLRevovavi::StartFrameClock() {
    hasCounter = 0;
    counterFrequency = 1000.0;
    hasCounter = 1;
}

double OpenGLRevovavi::ClockNow() const { return ClockMs(); }

int OpenGLRevovavi::PumpMessages() {
    DispatchPending(window);
    return 1;
}

double OpenGLRevovavi::PresentFrame() {
    ReleaseOffscreenTarget();
    win32host::SwapDesktopWindow(window);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const double entry = ClockNow();
    double now = entry;
    for (;;) {
        DispatchPending(window);
        now = ClockNow();
        if (now > clockBase) break;
        ClockSpinHint(clockBase);
        if (clockBase - ClockNow() > kSleepAboveMs) SleepMs(1);
    }
    clockBase = NextFrameDeadline(clockBase, framePeriod, now);
    return (now - entry) + 1.0;
}
