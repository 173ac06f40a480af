// The desktop host's processes (see host_process.h).
#include "host/win32/host_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Handed to posix_spawnp so that each started program gets this process's environment.
extern char** environ;

namespace win32host {

// Blank or empty input gives no arguments. Example: a "b c" d\"e gives a, b c and d"e; x\\"y z"
// gives x\y z, because two backslashes give one and the quote then opens a quoted part.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string argument;
        bool quoted = false;
        // Ends at an unquoted blank or at the end of the line; an unclosed quote simply runs to
        // the end.
        while (i < n) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                // The whole run of backslashes is counted first, since only a double quote right
                // after it decides what the run means.
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') ++slashes, ++i;
                if (i < n && line[i] == '"') {
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(slashes, '\\');
                }
                // After an even run the quote is not consumed, so the next pass takes it as an
                // opening or closing quote.
                continue;
            }
            if (c == '"') {
                // Inside a quoted part, "" gives one literal quote and the part stays open.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            argument += c;
            ++i;
        }
        // Pushed even when empty, so a lone "" on the line gives one empty argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// The argv pointers borrow the strings' buffers, which only need to live through the spawn call;
// posix_spawnp searches PATH when the name holds no '/'.
long StartProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return -1;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return static_cast<long>(pid);
}

// An interrupted wait is retried. A signal maps to 128 plus its number, so signal 9 gives 137; any
// other status gives 0.
bool WaitForProgram(long process, std::uint32_t& exitCode) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(process), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return false;
    if (WIFEXITED(status))
        exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        exitCode = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    else
        exitCode = 0;
    return true;
}

std::string ProgramFilePath() {
    std::vector<char> buffer(256);
    for (;;) {
        // readlink neither ends the text with a null nor reports truncation, so a result that
        // fills the buffer is taken as possibly cut off and tried again.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        // The buffer doubles from 256 bytes and gives up with an empty path at 1 MiB.
        if (buffer.size() >= (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string folder = (base && *base) ? base : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    return folder;
}

}  // namespace win32host
