// The pocket device's frame flip: the close control, the frame times, the
// present and the message pump.  Only the blend mode is reset each frame.
#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "platform/platform_roles.h"
#include "platform/wince/hardware_keys.h"
#include "platform/wince/stylus.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_input_commands.h"
#include "platform/wince/wince_program.h"
#include "platform/wince/wince_window.h"
#include "runtime/engine_singletons.h"
#include "runtime/frame_times.h"
#include "runtime/platform_info.h"

namespace {

bool g_deviceChecked = false;
bool g_smartphone = false;

// The top edge of the close control's picture: the screen's top right for a
// portrait game, its bottom right for a landscape one.
int CloseControlTop() { return gWinCeDisplay.landscape ? gWinCeDisplay.height - 15 : 1; }

// The picture is drawn with the whole screen as viewport, where its zone is.
void DrawCloseControl() {
    ScreenDevice& screen = gWinCeDisplay;
    const int x = screen.originX, y = screen.originY, w = screen.clipWidth, h = screen.clipHeight;
    gWinCeDisplay.SetViewport(0, 0, 0, 0);
    gCloseControl.Blit(gWinCeDisplay.width - 15, CloseControlTop(), 0, 0, gCloseControl.width,
                       gCloseControl.height);
    screen.originX = x;
    screen.originY = y;
    screen.clipWidth = w;
    screen.clipHeight = h;
}

}  // namespace

bool IsSmartphone() {
    if (!g_deviceChecked) {
        BasicString key("DEVICE");
        g_smartphone = TextCompare(CmdPlatformInfo(key), "SMARTPHONE") == 0;
        g_deviceChecked = true;
    }
    return g_smartphone;
}

bool StylusOnCloseControl() {
    if (!gStylus.leftButton) return false;
    const int w = gWinCeDisplay.width, h = gWinCeDisplay.height;
    if (gWinCeDisplay.landscape) return gStylus.screenX > w - 14 && gStylus.screenY > h - 14;
    return gStylus.screenX > w - 14 && gStylus.screenY < 15;
}

void CmdFlipFrame() {
    const bool smartphone = IsSmartphone();
    CmdSetBlendMode(0);
    if (gWinCeWindow && gWinCeWindow->closeControl) {
        if (!smartphone) {
            if (StylusOnCloseControl()) __EndProgram();
            DrawCloseControl();
        }
        if (IsKeyDown(gHardwareKeys, 1)) __EndProgram();
    }
    StampFrameTime();
    if (gGraphics) gGraphics->PresentFrame();
    if (gWinCeWindow) WimMSG(*gWinCeWindow);
}
