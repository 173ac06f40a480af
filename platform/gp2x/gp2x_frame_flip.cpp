// The per-frame flip of the handheld: the exit combination on its two buttons,
// the present with the frame limiter, and the reset of the per-frame state.
#include "runtime/frame_flip.h"

#include "gfx2d/opengl_revovavi.h"
#include "objects3d/commands3d.h"
#include "objects3d/revovavi3d.h"
#include "platform/gp2x/gp2x_input.h"
#include "platform/screen_device.h"
#include "runtime/engine_singletons.h"
#include "runtime/error_state.h"
#include "runtime/program_end.h"

void CmdFlipFrame() {
    StampFrameTime();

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
    Screen().SetBlendMode(0);
    if (gGraphics) {
        gGraphics->alpha = 1.0f;
        gGraphics->BlitBackground(0);
        gGraphics->SetViewport(0, 0, 0, 0);
    }
    SetTextureMode3D(0);
}
