// Program starts on the simulated device (see wince_process.h).
#include "host/wince/wince_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/common/wide_names.h"
#include "host/wince/wince_device.h"
#include "host/wince/wince_files.h"

// The host's environment, passed unchanged to each spawned program.
extern char** environ;

namespace wcehost {
namespace {

// Guards the three globals below, since starts, closes and waits can come from different threads.
std::mutex g_mutex;
// The process and thread handles given out and not yet closed.
std::set<wce::HANDLE> g_handles;
// Programs spawned on the host and not yet waited for.
std::vector<pid_t> g_running;
// Far above the file table's numbers, so the two never meet.
wce::HANDLE g_nextHandle = 0x40000000;

}  // namespace

bool CloseProcessHandle(wce::HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // True only once per handle; closing it again returns false.
    return g_handles.erase(handle) != 0;
}

void WaitForStartedPrograms() {
    std::vector<pid_t> running;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Taking the list under the lock lets the waits run without holding it. Programs started
        // meanwhile go to the fresh list.
        running.swap(g_running);
    }
    for (pid_t pid : running) {
        int status = 0;
        // Retries only when interrupted by a signal; any other error ends the wait for that
        // program.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void ResetPrograms() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Each program is killed and then reaped by the wait below. The handle counter is not
        // reset, so later handles keep rising.
        for (pid_t pid : g_running) ::kill(pid, SIGKILL);
        g_handles.clear();
    }
    WaitForStartedPrograms();
}

}  // namespace wcehost

namespace wce {

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void*, void*, BOOL, DWORD, void*, LPCWSTR,
                    STARTUPINFOW*, PROCESS_INFORMATION* information) {
    wcehost::ProgramStart start;
    start.program = application ? hostcommon::NarrowUnits(application) : "";
    start.commandLine = commandLine ? hostcommon::NarrowUnits(commandLine) : "";
    std::printf("program start: %s (%s)\n", start.program.c_str(), start.commandLine.c_str());
    std::fflush(stdout);

    std::string host;
    struct stat st {};
    // The program must map to a host path naming a regular file. lstat does not follow links, so a
    // link is not found.
    const bool found = !start.program.empty() && wcehost::DeviceToHostPath(start.program, false, host) &&
                       ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    wcehost::DeviceState& device = wcehost::Device();
    if (!found) {
        // Failed starts are recorded too, before the call fails.
        device.programStarts.push_back(start);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (device.runPrograms) {
        std::vector<char*> argv;
        argv.push_back(host.data());
        // The whole command line is one argument, never split into words.
        if (!start.commandLine.empty()) argv.push_back(start.commandLine.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            device.programStarts.push_back(start);
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Marked as run only after the spawn succeeded.
        start.ran = true;
        std::lock_guard<std::mutex> lock(wcehost::g_mutex);
        wcehost::g_running.push_back(pid);
    }
    device.programStarts.push_back(start);
    std::lock_guard<std::mutex> lock(wcehost::g_mutex);
    PROCESS_INFORMATION info;
    // Handles come in consecutive pairs, and the ids equal them. The first start gets process
    // 0x40000000 and thread 0x40000001.
    info.hProcess = wcehost::g_nextHandle++;
    info.hThread = wcehost::g_nextHandle++;
    info.dwProcessId = static_cast<DWORD>(info.hProcess);
    info.dwThreadId = static_cast<DWORD>(info.hThread);
    wcehost::g_handles.insert(info.hProcess);
    wcehost::g_handles.insert(info.hThread);
    if (information) *information = info;
    return TRUE;
}

}  // namespace wce
