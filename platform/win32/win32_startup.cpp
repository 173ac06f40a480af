// Engine start-up on the desktop, in its fixed order: the window and its GL
// context first, then input, sound, the network record and the 3D context, the
// program's folder as the working directory, and one "Loading..." frame; and
// the screen-mode command.
//
// A screen that cannot be opened ends the program with status 1 and a line in
// the log: nothing after it could run without a window and a context.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "host/win32/desktop_window.h"
#include "host/win32/host_process.h"
#include "net/net_session.h"
#include "objects3d/revovavi3d.h"
#include "platform/graphics_context.h"
#include "platform/win32/error_log.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_program.h"
#include "platform/win32/win32_sound.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/frame_times.h"
#include "runtime/input_commands.h"
#include "runtime/maths.h"
#include "runtime/numeric_convert.h"
#include "runtime/program_end.h"

hostcommon::WindowId gMainWindow = 0;
std::uint8_t gPauseOnDeactivate = 0;
std::uint8_t gPaused = 0;

namespace {
constexpr int kHide = 0;
}  // namespace

void CmdSetPauseOnDeactivate(BasicNumber flag) { gPauseOnDeactivate = flag != 0 ? 1 : 0; }

int GlobalInit(void* instance, void*, const char*, int showCommand, const char* projectName) {
    gPauseOnDeactivate = 1;
    gGraphics = new OpenGLRevovavi();
    if (gGraphics->InitScreen(instance, gProjectOptions.screenWidth, gProjectOptions.screenHeight, 0,
                              gProjectOptions.framesPerSecond, gProjectOptions.multisample) == 0) {
        DeleteErrorLog();
        WriteErrorLogLine("the screen could not be opened");
        std::fprintf(stderr, "the screen could not be opened\n");
        std::exit(1);
    }
    gMainWindow = gGraphics->window;
    win32host::SetWindowTitle(gMainWindow, projectName ? projectName : "");
    gProjectName.AssignText(projectName ? projectName : "");

    DeleteErrorLog();

    gInput = new Win32Input();
    gSoundOutput = new Win32SoundOutput();
    gSoundSlots = new Win32SoundSlot[kSoundSlotCount];
    gNetSession = CreateNetSession();
    g3D = new Revovavi3D(gGraphics);

    IsaacSeed(ClockTickCount());

    if (gProjectOptions.fullscreen != 0)
        gGraphics->EnterFullscreen();
    else
        gGraphics->EnterWindowMode();
    gInput->Open(gGraphics->window, instance, gProjectOptions.hidePointer != 0 ? 1 : 0);
    gSoundOutput->Open(gGraphics->window);
    gInput->window = gGraphics->window;
    gSoundOutput->SetWindow(gGraphics->window);

    gCurrentFontSlot = 0;

    // The program's folder: the path cut at its last separator (index 0 not
    // looked at); a path without one fails to be a folder and changes nothing.
    const BasicString folder = FolderOfProgramPath(win32host::ProgramFilePath().c_str());
    [[maybe_unused]] const int moved = ::chdir(folder.CStr());
    DataArchive = new MediaArchive();
    MusicArchive = new MediaArchive();
    SetMediaArchivePaths(folder, folder);

    ShowLoadingFrame();

    gPaused = 0;
    ResetTimeBases();
    if (showCommand == kHide) {
        gGraphics->LeaveFullscreen();
        win32host::ShowDesktopWindow(gMainWindow, false);
    }
    CmdShowPointer(gProjectOptions.hidePointer == 0 ? 1 : 0);
    std::puts("Init OK");
    std::fflush(stdout);
    return 0;
}

void CmdSetScreen(BasicNumber width, BasicNumber height, BasicNumber fullscreen) {
    gProjectOptions.screenWidth = conv::ToInt(static_cast<double>(width));
    gProjectOptions.screenHeight = conv::ToInt(static_cast<double>(height));
    gProjectOptions.fullscreen = conv::ToInt(static_cast<double>(fullscreen));
    if (!gGraphics) return;
    gGraphics->ChangeScreenMode(gProjectOptions.screenWidth, gProjectOptions.screenHeight, 0,
                                gProjectOptions.fullscreen);
    if (gInput) {
        gInput->ShowPointer(gInput->pointerShown != 0);
        gInput->window = gGraphics->window;
    }
    gMainWindow = gGraphics->window;
    if (gSoundOutput) gSoundOutput->SetWindow(gGraphics->window);
    RunMusicCheck();
    CmdFlipFrame();
    CmdFlipFrame();
}

bool ReleaseInputDevice() {
    if (!gInput) return false;
    delete gInput;
    gInput = nullptr;
    return true;
}
