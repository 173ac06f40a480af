// Spawning and waiting for programs, and the test's own X server (see
// spawned_process.h).
#include "tests/support/spawned_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

extern char** environ;

namespace testsupport {

// Copies the whole inherited environment first; each given entry then removes every inherited
// entry that starts with its name and is appended after them.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& given : environment) {
        // The name keeps its '=', so "HOME=x" replaces "HOME=..." but not "HOMEDIR=...". An entry
        // without '=' gives an empty name, which matches and removes every inherited entry.
        const std::string name = given.substr(0, given.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        env.push_back(given);
    }
    std::vector<char*> argv, envp;
    // A writable copy of the arguments, because posix_spawn takes char* rather than const char*.
    std::vector<std::string> a = args;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be a path. It returns an error number
    // rather than setting errno, and any non-zero value gives -1.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // Polls every 20 ms. A child ended by a signal also gives -1.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // On timeout the child is killed and then reaped, so no zombie is left.
    return -1;
}

namespace {

// Whether the server's socket of the display takes connections.
bool Answers(int number) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // The address is zeroed and at most size-1 bytes are copied, so the path always ends in a zero
    // byte.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

XvfbServer::XvfbServer() {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
    // The display number is taken from the pid and falls in 40..439; pid 1234 gives 1234 % 400 =
    // 34, so ":74".
    const int number = 40 + static_cast<int>(::getpid() % 400);
    display_ = ":" + std::to_string(number);
    server_ = Spawn({"/usr/bin/Xvfb", display_, "-nolisten", "tcp", "-noreset"}, {});
    if (server_ <= 0) return;
    // Checks at most 100 times, 50 ms apart, for about 5 s in all.
    for (int i = 0; i < 100 && !ready_; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ready_ = Answers(number);
    }
}

XvfbServer::~XvfbServer() {
    // server_ stays -1 when Xvfb is absent or the spawn failed, so there is nothing to stop.
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    // WaitFor sends SIGKILL if the server is still running after 5 s.
    WaitFor(server_, std::chrono::seconds(5));
}

}  // namespace testsupport
