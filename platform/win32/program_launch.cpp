// The desktop's file requester and shell command (see program_launch.h).
#include "platform/win32/program_launch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/win32/dialogs.h"
#include "host/win32/host_process.h"
#include "platform/graphics_context.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/program_end.h"

namespace {

// Doubles the buffer from 1024 bytes while getcwd reports ERANGE, up to 1 MiB. Beyond that, or on
// any other error, it gives an empty string, and the requester then skips restoring the directory.
std::string CurrentFolder() {
    std::vector<char> buffer(1024);
    while (buffer.size() <= (1u << 20)) {
        if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string();
}

// Programs started without waiting are collected once they have ended.
void CollectEndedPrograms() {
    // WNOHANG reaps every child that has already ended without blocking. The loop stops at 0, when
    // the remaining children still run, or at -1, when none are left.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

std::string RequesterFilterList(const BasicString& filter) {
    // "Pictures|*.png" becomes "Pictures\0*.png\0\0". The std::string keeps the embedded NULs and
    // its length covers them.
    std::string list(filter.CStr(), std::min<std::size_t>(std::strlen(filter.CStr()), kRequesterFilterRoom));
    std::replace(list.begin(), list.end(), '|', '\0');
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

BasicString CmdRequestFile(BasicNumber mode, const BasicString& filter) {
    const std::string list = RequesterFilterList(filter);
    const std::string folder = CurrentFolder();
    // Fullscreen is left before the dialog. Afterwards the mode is chosen from the project option,
    // not from the mode before the call.
    if (gGraphics) gGraphics->LeaveFullscreen();
    std::string chosen;
    if (!win32host::AskForFile(mode != 0, list.c_str(), folder.c_str(), chosen)) chosen.clear();
    // The working directory taken before the dialog is set back. A failing chdir is ignored.
    if (!folder.empty()) {
        [[maybe_unused]] const int back = ::chdir(folder.c_str());
    }
    if (gGraphics) {
        if (gProjectOptions.fullscreen != 0)
            gGraphics->EnterFullscreen();
        else
            gGraphics->EnterWindowMode();
    }
    // An empty answer, or one starting with NUL, as well as a failed dialog, all give "NO_FILE".
    if (chosen.empty() || chosen[0] == 0) return BasicString("NO_FILE");
    std::replace(chosen.begin(), chosen.end(), '\\', '/');
    return BasicString(chosen.c_str());
}

BasicNumber CmdShellCommand(const BasicString& command, BasicNumber wait, BasicNumber, BasicNumber& exitStatus) {
    exitStatus = 0;
    CollectEndedPrograms();
    const long process = win32host::StartProgram(win32host::SplitCommandLine(command.CStr()));
    // A negative process id means the start failed: the result is 0 and exitStatus stays 0.
    if (process < 0) return 0;
    if (wait != 0) {
        std::uint32_t code = 0;
        // exitStatus stays 0 when not waiting or when the wait fails. Any started program gives 1.
        if (win32host::WaitForProgram(process, code)) exitStatus = static_cast<BasicNumber>(code);
    }
    return 1;
}
