// Captures what a piece of code writes to standard output (the handheld's
// log) while it runs in the test process.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

std::string CaptureStdout(const std::function<void()>& body);

}  // namespace testsupport
