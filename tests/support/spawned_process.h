// Programs started beside a test (a display server, a program in a window)
// and waited for with a time limit; and an X server of the test's own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

// Starts the program (args[0] is its path) without a shell, with the
// environment entries given replacing inherited ones of their names; its pid,
// or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment);

// Waits up to the time for the child; its exit status, or -1 (it is killed
// when the time runs out, or ended by a signal).
int WaitFor(pid_t pid, std::chrono::milliseconds limit);

// Xvfb on a display of its own for the length of a test; Ready() is false
// when there is no Xvfb or it did not start.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Display() const { return display_; }

private:
    std::string display_;
    pid_t server_ = -1;
    bool ready_ = false;
};

}  // namespace testsupport
