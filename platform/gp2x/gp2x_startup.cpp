// Engine start-up on the handheld, in its fixed order.
#include "runtime/engine_startup.h"

#include <cstdlib>

#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "net/net_session.h"
#include "objects3d/revovavi3d.h"
#include "platform/gp2x/gp2x_input.h"
#include "platform/gp2x/sound_output.h"
#include "runtime/engine_singletons.h"
#include "runtime/frame_flip.h"
#include "runtime/frame_times.h"
#include "runtime/maths.h"
#include "runtime/numeric_convert.h"
#include "runtime/program_end.h"

// The handheld's three devices start null, so program end's release functions can test each one
// and free only what start-up actually made.
Gp2xInput* gInput = nullptr;
SoundOutput* gSoundOutput = nullptr;
SoundSample* gSoundSlots = nullptr;

extern "C" void EndProgramAtExit();

int GlobalInit(void* instance, void*, const char*, int, const char* projectName) {
    // Registering the exit handler first means any later std::exit still runs program end once
    // through its guard, including the one after a failed screen.
    std::atexit(EndProgramAtExit);

    gGraphics = new OpenGLRevovavi();
    if (gGraphics->InitScreen(instance, gProjectOptions.screenWidth, gProjectOptions.screenHeight, 0,
                              gProjectOptions.framesPerSecond, gProjectOptions.multisample,
                              gProjectOptions.fullscreen != 0 ? 1 : 0) == 0) {
        // Nothing can run without a screen: leave rather than go on half made.
        LogLine("the screen could not be opened");
        LogFlush();
        std::exit(1);
    }
    gProjectName.AssignText(projectName ? projectName : "");

    gInput = new Gp2xInput();
    gSoundOutput = new SoundOutput();
    gSoundSlots = new SoundSample[kSoundSlotCount];
    gNetSession = CreateNetSession();
    g3D = new Revovavi3D(gGraphics);

    // Seeding from the clock tick count gives each run a different random sequence.
    IsaacSeed(ClockTickCount());

    if (gProjectOptions.fullscreen != 0) {
        gGraphics->EnterFullscreen();
    } else {
        gGraphics->LeaveFullscreen();
    }
    gInput->Open(GetMainWindowHandle(), instance, gProjectOptions.hidePointer != 0 ? 1 : 0);
    gCurrentFontSlot = 0;

    // ChangeToProgramFolder makes the executable's folder the working directory and returns it,
    // and both archives get that folder as their path.
    BasicString folder = ChangeToProgramFolder();
    MusicArchive = new MediaArchive();
    DataArchive = new MediaArchive();
    SetMediaArchivePaths(folder, folder);

    ShowLoadingFrame();

    ResetTimeBases();
    // This is the opposite of the hidePointer option: a hidePointer of 0 gives 1.
    gInput->pointerShown = gProjectOptions.hidePointer == 0 ? 1 : 0;
    LogLine("Init OK");
    LogFlush();
    return 0;
}

// The options are stored even when no graphics object exists yet, so GlobalInit's later InitScreen
// opens the screen with them.
void CmdSetScreen(BasicNumber width, BasicNumber height, BasicNumber fullscreen) {
    gProjectOptions.screenWidth = conv::ToInt(static_cast<double>(width));
    gProjectOptions.screenHeight = conv::ToInt(static_cast<double>(height));
    gProjectOptions.fullscreen = conv::ToInt(static_cast<double>(fullscreen));
    if (gGraphics)
        gGraphics->ChangeScreenMode(gProjectOptions.screenWidth, gProjectOptions.screenHeight, 0,
                                    gProjectOptions.fullscreen);
    for (int i = 0; i < 5; ++i) CmdFlipFrame();
}
