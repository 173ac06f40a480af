/*
 * Runs a callable or a program in a child process and collects what it wrote and how it ended.
 * RunInChild forks and runs the callable with its standard output on a pipe. RunProgram spawns an
 * executable with standard output and standard error on two pipes and with a merged environment.
 * Both hand their read ends to Collect, which drains the pipes to end of file before waiting for
 * the child. A child that fills a pipe therefore never waits on a parent that is itself waiting
 * for the child to end.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace testsupport {
namespace {

// Stops when read returns 0, which happens once every write end is closed, or on an error;
// whatever arrived before an error is still returned.
std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Reads both pipes until each is at its end, whichever the child fills first.
void ReadBoth(int outFd, std::string& out, int errFd, std::string& err) {
    // Both pipes are read together because a child that fills the standard error pipe while only
    // standard output is read would block for good.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        // A signal interrupting poll only restarts the wait; any other poll error ends reading
        // with what has come so far.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included because a closed write end may report only a hang-up; the read
            // then returns 0 and the entry is retired.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                // poll ignores entries with a negative descriptor, so a finished pipe is no longer
                // watched.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// errEnd of -1 means only standard output was captured; err is then left empty.
ChildResult Collect(pid_t pid, int readEnd, int errEnd = -1) {
    ChildResult r;
    if (errEnd >= 0) {
        ReadBoth(readEnd, r.out, errEnd, r.err);
        ::close(errEnd);
    } else {
        r.out = ReadAll(readEnd);
    }
    ::close(readEnd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        r.exited = true;
        r.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
    return r;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body) {
    // Flushing before the fork keeps output the parent buffered from being written a second time
    // by the child's exit, this time into the pipe.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    // On failure the default result is returned: not exited, exit code -1, signal 0.
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
        body();
        // exit runs exit handlers and flushes stdio, so everything body printed reaches the pipe.
        std::exit(0);
    }
    ::close(fds[1]);
    return Collect(pid, fds[0]);
}

ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
    int fds[2], errFds[2];
    if (::pipe(fds) != 0) return {};
    if (::pipe(errFds) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFds[1], STDERR_FILENO);
    // File actions run in order, so the dup2 calls copy onto descriptors 1 and 2 before the
    // original pipe descriptors are closed in the child.
    for (int fd : {fds[0], fds[1], errFds[0], errFds[1]}) posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> argStore;
    argStore.push_back(path);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers stay valid only while argStore and envStore are left unchanged, up to the
    // spawn.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    // An entry given replaces the inherited one of its name.
    for (const std::string& given : environment) {
        // The name keeps its '=': "GAME_CLOCK_MS=1000" gives "GAME_CLOCK_MS=", so an inherited
        // "GAME_CLOCK=…" is not taken for it.
        const std::string name = given.substr(0, given.find('=') + 1);
        std::erase_if(envStore, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    }
    envStore.insert(envStore.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno.
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ::close(errFds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        ::close(errFds[0]);
        return {};
    }
    return Collect(pid, fds[0], errFds[0]);
}

// "a\n\nb\n" gives {"a", "", "b"}; a final line end adds no empty line, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace testsupport
