// The per-frame flip of the handheld and the timer commands.
#include "runtime/frame_flip.h"

#include "gfx2d/opengl_revovavi.h"
#include "objects3d/commands3d.h"
#include "objects3d/revovavi3d.h"
#include "platform/gp2x/gp2x_display.h"
#include "platform/gp2x/gp2x_input.h"
#include "runtime/engine_singletons.h"
#include "runtime/error_state.h"
#include "runtime/program_end.h"

double gFrameClock = 0.0;
double gPreviousFrameTime = 0.0;
double gStartBase = 0.0;

void CmdFlipFrame() {
    gPreviousFrameTime = gFrameClock;
    gFrameClock = ClockMs();

    if (gInput) {
        gInput->PollButtons();
        if (gExitCombination == 1) {
            JoystickState joystick{};
            gInput->ReadJoystick(joystick, 0);
            if (joystick.buttons[7] && joystick.buttons[8]) RaiseErrorAndEnd();
        }
    }

    if (g3D) g3D->SetFrameFlag(0);

    if (gGraphics) {
        gGraphics->PumpMessages();
        if (gGraphics->PresentFrame() == 0.0) RaiseErrorAndEnd();
    }

    // Every frame starts from plain copies, full alpha, background slot 0, the
    // whole screen as viewport and 3D texture mode 0.
    gDisplay.SetBlendMode(0);
    if (gGraphics) {
        gGraphics->alpha = 1.0f;
        gGraphics->BlitBackground(0);
        gGraphics->SetViewport(0, 0, 0, 0);
    }
    SetTextureMode3D(0);
}

BasicNumber CmdFrameTime() {
    double d = gFrameClock - gPreviousFrameTime;
    return static_cast<BasicNumber>(d <= 0.0 ? 1.0 : d);
}

BasicNumber CmdTimeSinceStart() { return static_cast<BasicNumber>(ClockMs() - gStartBase); }

void BusyWaitMs(BasicNumber milliseconds) {
    // The time since start grows by the amount when the clock does: a spin that
    // reads the clock at least once, so 0 or less returns at once.
    SpinUntilReached(ClockMs() + static_cast<double>(milliseconds));
}
