// Program end on the handheld: shutdown, the end report, the program's folder,
// and the start of the system's menu program; plus the small system commands.
//
// __EndProgram is both called directly (END, fatal errors, the exit
// combination) and registered as a process-exit handler.  A guard makes the
// whole sequence run once: when the menu cannot be started, its final exit runs
// the exit handlers, and the handler then finds the work done.
//
// When the process leaves by itself (no menu program started), its exit status
// tells whoever started it how the program ended: 0 after an ordinary end
// (error code 0), 1 after a run-time error.
#include "runtime/program_end.h"

#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/media_archive.h"
#include "gfx2d/opengl_revovavi.h"
#include "host/gp2x/gp2x_process.h"
#include "net/net_session.h"
#include "platform/gp2x/gp2x_input.h"
#include "platform/gp2x/sound_output.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/music_state.h"
#include "runtime/numeric_convert.h"

std::uint8_t gExitCombination = 1;

namespace {

std::atomic<bool> g_ending{false};
ShutdownObserver g_observer = nullptr;

void Released(const char* what) {
    if (g_observer) g_observer(what);
}

void LogChdir(const char* folder) {
    int ok = ::chdir(folder) == 0 ? 1 : 0;
    LogFormat("chdir(\"%s\") = %d\n", folder, ok);
}

void WriteEndReport() {
    LogLine("-End On Line");
    LogFormat("%d\n", conv::ToInt(static_cast<double>(gErrorState.errorCode)));
    LogFormat("%d\n", conv::ToInt(static_cast<double>(gErrorState.errorLine) - 1.0));
    LogFormat("%d\n", conv::ToInt(static_cast<double>(gErrorState.currentLine)));
    LogFormat("%d\n", conv::ToInt(static_cast<double>(gErrorState.currentModule)));
}

// Each start replaces the process when it succeeds.
void StartMenuProgram() {
    LogFlush();
    if (gp2xhost::StartProgramImage("gp2xmenu.pge", "gp2xmenu.gpe")) return;
    if (gp2xhost::StartProgramImage("gp2xmenu.pgu", "gp2xmenu.gpu")) return;
    if (gp2xhost::StartProgramImage("gp2xmenu", "gp2xmenu")) return;
    LogChdir("/usr/gp2x");
    LogFlush();
    gp2xhost::StartProgramImage("gp2xmenu", "gp2xmenu");
}

// 0 for an ordinary end, 1 when a run-time error ended the program.
int ExitStatus() { return gErrorState.errorCode != 0 ? 1 : 0; }

void RunProgramEnd() {
    EngineShutdown();
    if (gProjectOptions.debug != 0) WriteEndReport();
    ChangeToProgramFolder();
    ::sync();
    StartMenuProgram();
    LogLine("exit");
    LogFlush();
}

}  // namespace

// Registered with atexit by start-up: runs program end unless it already ran.
extern "C" void EndProgramAtExit() {
    if (g_ending.exchange(true)) return;
    RunProgramEnd();
}

void __EndProgram() {
    if (g_ending.exchange(true)) {
        // Program end is already under way (an error while it runs): leave now.
        LogFlush();
        std::_Exit(ExitStatus());
    }
    RunProgramEnd();
    std::exit(ExitStatus());
}

ShutdownObserver SetShutdownObserver(ShutdownObserver observer) {
    ShutdownObserver previous = g_observer;
    g_observer = observer;
    return previous;
}

void EngineShutdown() {
    LogLine("shutdown");
    LogFlush();

    CmdStopMusic();
    Released("music");

    if (gGraphics) {
        delete gGraphics;
        gGraphics = nullptr;
        Released("graphics");
    }
    if (gInput) {
        gInput->Close();
        delete gInput;
        gInput = nullptr;
        Released("input");
    }
    if (gSoundSlots) {
        delete[] gSoundSlots;  // frees the slots from the last to the first
        gSoundSlots = nullptr;
        Released("sound slots");
    }
    if (gSoundOutput) {
        gSoundOutput->Close();
        delete gSoundOutput;
        gSoundOutput = nullptr;
        Released("sound output");
    }
    if (gNetSession) {
        NetSession* session = gNetSession;
        gNetSession = nullptr;
        ShutdownNetSession(session);
        Released("network");
    }
    if (MusicArchive) {
        MusicArchive->Reset();
        delete MusicArchive;
        MusicArchive = nullptr;
        Released("music archive");
    }
    if (DataArchive) {
        DataArchive->Reset();
        delete DataArchive;
        DataArchive = nullptr;
        Released("data archive");
    }
}

BasicString ChangeToProgramFolder() {
    LogLine("get pid");
    int pid = static_cast<int>(::getpid());
    char linkName[64];
    std::snprintf(linkName, sizeof linkName, "/proc/%d/exe", pid);
    LogLine("read link");

    std::string path;
    char target[PATH_MAX + 1];
    ssize_t n = ::readlink(linkName, target, PATH_MAX);
    if (n >= 0) {
        target[n] = 0;
        LogFormat("exepath via /proc/ = %s\n", target);
        path = target;
    } else {
        LogLine("exepath via /proc/ failed");
        const char* underscore = std::getenv("_");
        char resolved[PATH_MAX + 1];
        if (underscore && ::realpath(underscore, resolved) && resolved[0] != 0) {
            LogFormat("getenv(\"_\") returns: %s\n", resolved);
            path = resolved;
        } else {
            LogLine("exepath totally failed");
            path = "./";
        }
    }

    BasicString folder = FolderOfProgramPath(path.c_str());
    LogChdir(folder.CStr());
    return folder;
}

BasicString FolderOfProgramPath(const char* path) {
    std::string folder(path);
    for (std::size_t i = folder.size(); i-- > 1;) {
        if (folder[i] == '/' || folder[i] == '\\') {
            folder.resize(i);
            break;
        }
    }
    return BasicString(folder.c_str());
}

void CmdExecProgram(const BasicString& program) {
    EngineShutdown();
    LogFlush();
    gp2xhost::StartProgramImage(program.CStr(), program.CStr());
    LogFormat("failed to call: %s\n", program.CStr());
    RaiseErrorAndEnd();
}

BasicNumber CmdShellCommand(const BasicString& command, BasicNumber wait, BasicNumber, BasicNumber& exitStatus) {
    bool wasFullscreen = gGraphics && gGraphics->fullscreen;
    if (gGraphics) gGraphics->LeaveFullscreen();
    // The caller's text stays as it is: the background form is built on a copy.
    BasicString line(command);
    if (wait == 0) line.AppendText(" &");
    LogFlush();
    exitStatus = static_cast<BasicNumber>(std::system(line.CStr()));
    if (wasFullscreen && gGraphics) gGraphics->EnterFullscreen();
    return 1;
}

void CmdSetExitCombination(BasicNumber flag) { gExitCombination = flag != 0 ? 1 : 0; }

void SleepMs(std::uint32_t milliseconds) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(milliseconds / 1000);
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    ::nanosleep(&ts, nullptr);
}

void DebugPrint(const BasicString& text) { LogFormat("%s", text.CStr()); }

int GetMainWindowHandle() { return 0; }
