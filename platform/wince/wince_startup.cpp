// Start-up (GlobalInit) and program end (__EndProgram) of the pocket-device
// program (see wince_program.h), and its record of the current line.  All of
// them log through the error log in \Temp, which start-up deletes first, so
// the log holds one run.
#include <cinttypes>
#include <cstdio>

#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "host/wince/wince_files.h"
#include "host/wince/wince_system.h"
#include "host/wince/wince_windows.h"
#include "net/net_session.h"
#include "platform/platform_roles.h"
#include "platform/wince/shell_libraries.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_file.h"
#include "platform/wince/wince_program.h"
#include "platform/wince/wince_window.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/frame_times.h"
#include "runtime/maths.h"
#include "runtime/numeric_convert.h"

std::uint8_t gAnotherInstance = 0;

namespace {

// Set by the first __EndProgram.
std::uint32_t g_programEndGuard = 0;

// Ends start-up that cannot go on: the window, if made, is taken down first.
[[noreturn]] void LeaveAtStart(int status) {
    gProgramEnding = 1;  // the window's going is no program end
    if (gWinCeWindow) {
        DestroyWinCeWindow(*gWinCeWindow);
        FreeShellLibraries(*gWinCeWindow);
    }
    wce::TerminateProcess(wce::GetCurrentProcess(), static_cast<wce::UINT>(status));
}

// One line of the error report: the number's integer part times 100, then
// "/100".  The product is taken in 64 bits, so no line number overflows it.
void LogReportNumber(BasicNumber value) {
    const std::int64_t hundredths = std::int64_t{conv::ToInt(static_cast<double>(value))} * 100;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 "/100", hundredths);
    LogLine(text);
}

void ReleaseArchive(MediaArchive*& archive) {
    if (!archive) return;
    archive->Reset();  // its last temporary file and private folder go
    delete archive;
    archive = nullptr;
}

}  // namespace

int ProgramExitStatus() { return gErrorState.errorCode != 0 ? 1 : 0; }

// The line goes to the log as well, so a debug build's log traces the
// program's way line by line; no module is kept.
void SetCurrentLine(BasicNumber, BasicNumber line) {
    const std::int32_t number = conv::ToInt(static_cast<double>(line));
    char text[12];
    LogLine(IntToText(number, text, 10));
    gErrorState.currentLine = static_cast<BasicNumber>(number);
}

int GlobalInit(void* instance, void*, const char*, int, const char* projectName) {
    std::u16string log;
    MakeFilePath(kErrorLogName, log);
    wce::DeleteFileW(log.c_str());
    LogLine("GlobalInit");
    gProjectName.AssignText(projectName ? projectName : "");

    gGraphics = new OpenGLRevovavi();
    gWinCeWindow = new WinCeWindow();
    const int width = gProjectOptions.screenWidth, height = gProjectOptions.screenHeight;
    const std::uint8_t landscape = width > height ? 1 : 0;
    if (!CreateWinCeWindow(*gWinCeWindow, reinterpret_cast<wce::HINSTANCE>(instance), width, height, landscape)) {
        if (gAnotherInstance) {
            LogLine("Another instance is running");
            LeaveAtStart(0);
        }
        LogLine("Cannot create the window");
        LeaveAtStart(1);
    }
    // Nothing can run without a screen: leave rather than draw into nothing.
    if (!gWinCeDisplay.HasBuffers()) LeaveAtStart(1);

    // The program's folder is the working folder; one too long for it leaves
    // it empty, and names then resolve against the folder computed afresh.
    const std::string folder = ProgramFolder();
    SetWorkingDirText(folder.c_str());
    DataArchive = new MediaArchive();
    MusicArchive = new MediaArchive();
    SetMediaArchivePaths(BasicString(folder.c_str()), BasicString(folder.c_str()));

    gCloseControl.MakeMarker();
    gGraphics->InitScreen(nullptr, width, height, 16, gProjectOptions.framesPerSecond, 0, 0);
    ResetTimeBases();

    CmdLoadFont(BasicString("Smalfont.bmp"), 0);
    BasicNumber w = 0, h = 0, fw = 0, fh = 0;
    CmdQueryScreenSize(w, h);
    CmdQueryFontSize(fw, fh);
    const BasicString loading("Loading...");
    CmdPrintText(loading, (w - static_cast<BasicNumber>(loading.Length()) * fw) * BasicNumber(0.5),
                 (h - fh) * BasicNumber(0.5));
    CmdFlipFrame();

    IsaacSeed(wce::GetTickCount());
    // Without an audio device the mixer stays closed and the program runs
    // silent: the result is not needed.
    gSoundOutput.MixerOpen(22050, 1);
    gNetSession = CreateNetSession();
    ResetTimeBases();
    return 0;
}

void EndProgramUnlessEnding() {
    if (gProgramEnding) return;
    __EndProgram();
}

void __EndProgram() {
    if (g_programEndGuard) {
        // An error while program end runs: leave now.
        wce::TerminateProcess(wce::GetCurrentProcess(), static_cast<wce::UINT>(ProgramExitStatus()));
    }
    g_programEndGuard = 1;
    gProgramEnding = 1;
    LogLine("__EndProgram");
    if (gWinCeWindow) SetFullScreen(*gWinCeWindow, 0);
    wce::PostQuitMessage(0);

    LogLine("Errorline");
    LogReportNumber(gErrorState.errorLine);
    LogLine("Last line");
    LogReportNumber(gErrorState.currentLine);
    LogLine("Code");
    LogReportNumber(gErrorState.errorCode);

    ReleaseArchive(DataArchive);
    ReleaseArchive(MusicArchive);

    if (gWinCeWindow) {
        LogLine("wm close");
        wce::PostMessageW(gWinCeWindow->gameWindow, WM_CLOSE, 0, 0);
        WimMSG(*gWinCeWindow);
        LogLine("post quit");
        wce::PostQuitMessage(0);
        WimMSG(*gWinCeWindow);
        DestroyWinCeWindow(*gWinCeWindow);
    }

    if (gNetSession) {
        NetSession* session = gNetSession;
        gNetSession = nullptr;
        ShutdownNetSession(session);
    }

    if (gWinCeWindow) {
        FreeShellLibraries(*gWinCeWindow);
        delete gWinCeWindow;
        gWinCeWindow = nullptr;
    }

    LogLine("update Desktop");
    wce::Sleep(200);
    wce::InvalidateRect(0, nullptr, 1);
    wce::TerminateProcess(wce::GetCurrentProcess(), static_cast<wce::UINT>(ProgramExitStatus()));
}

void SleepMs(std::uint32_t milliseconds) { wce::Sleep(milliseconds); }
