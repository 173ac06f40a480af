// Running code that ends the process (program end, run-time errors, start-up
// with its exit handler) in a child, with its standard output captured.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    bool exited = false;    // ended through exit (not a signal)
    int exitCode = -1;      // its status when it exited
    int signal = 0;         // the signal that ended it otherwise
    std::string out;        // everything written to standard output
    std::string err;        // everything written to standard error (RunProgram)
};

// Runs body in a forked child; when body returns, the child exits with 0
// through exit(), so exit handlers run as in a real program.
ChildResult RunInChild(const std::function<void()>& body);

// Runs a program with arguments and extra environment entries ("NAME=value",
// each replacing an inherited entry of its name), capturing standard output
// and standard error.
ChildResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment = {});

// Splits text into lines (without their line ends).
std::vector<std::string> Lines(const std::string& text);

}  // namespace testsupport
