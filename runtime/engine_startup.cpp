// What the start-ups of the handheld and the desktop share: the loading frame
// they show once the screen, input and sound are open.
#include "runtime/engine_startup.h"

#include "gfx2d/commands2d.h"
#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/frame_times.h"

void ShowLoadingFrame() {
    CmdClearBackground();
    ResetTimeBases();
    gGraphics->PresentFrame();
    gGraphics->SetViewport(0, 0, 0, 0);

    // The built-in font first, so a missing "smalfont.bmp" leaves it in slot 0.
    BasicNumber w = 0, h = 0, fw = 0, fh = 0;
    CmdQueryScreenSize(w, h);
    CmdLoadFont(BasicString(""), 0);
    CmdLoadFont(BasicString("smalfont.bmp"), 0);
    CmdQueryFontSize(fw, fh);
    const BasicString loading("Loading...");
    CmdPrintText(loading, (w - static_cast<BasicNumber>(loading.Length()) * fw) * BasicNumber(0.5),
                 (h - fh) * BasicNumber(0.5));
    CmdFlipFrame();
}
