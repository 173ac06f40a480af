// Standard output capture through a temporary file.
#include "tests/support/stdout_capture.h"

#include <unistd.h>

#include <cstdio>

namespace testsupport {

std::string CaptureStdout(const std::function<void()>& body) {
    // Flushes first so that output buffered before the call goes to the real standard output, not
    // into the capture.
    std::fflush(stdout);
    std::FILE* sink = std::tmpfile();
    int saved = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(sink), STDOUT_FILENO);
    body();
    // Flushes again so that everything body wrote reaches the file before descriptor 1 is
    // restored.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string out;
    // Rewinds to read the file from its start.
    std::rewind(sink);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, sink)) > 0) out.append(buf, n);
    std::fclose(sink);
    return out;
}

}  // namespace testsupport
