// Program end on the handheld: shutdown, the end report, the program's folder,
// and the start of the system's menu program; its bodies of the commands that
// start other programs, of the debug text, and of the (absent) opening of
// libraries.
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

#include "gfx2d/opengl_revovavi.h"
#include "host/gp2x/gp2x_process.h"
#include "platform/gp2x/gp2x_input.h"
#include "platform/gp2x/sound_output.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"

namespace {

std::atomic<bool> g_ending{false};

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

void EngineShutdown() {
    LogLine("shutdown");
    LogFlush();
    ReleaseEngineSingletons();
}

bool ReleaseInputDevice() {
    if (!gInput) return false;
    gInput->Close();
    delete gInput;
    gInput = nullptr;
    return true;
}

bool ReleaseSoundSlots() {
    if (!gSoundSlots) return false;
    delete[] gSoundSlots;  // frees the slots from the last to the first
    gSoundSlots = nullptr;
    return true;
}

bool ReleaseSoundOutput() {
    if (!gSoundOutput) return false;
    gSoundOutput->Close();
    delete gSoundOutput;
    gSoundOutput = nullptr;
    return true;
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

void DebugPrint(const BasicString& text) { LogFormat("%s", text.CStr()); }

// Nothing of the handheld opens a library: its registry stays empty, and every
// binding leaves its slot null.
bool OpenLibrary(const BasicString&, void*&) { return false; }

int GetMainWindowHandle() { return 0; }
