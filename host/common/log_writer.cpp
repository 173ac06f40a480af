// The log writer with its bounded retries (see log_writer.h).
#include "host/common/log_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace hostcommon {

bool AppendLogLine(LogFile& file, const char* text) {
    const char* line = text ? text : "NULL";
    for (int attempt = 0; attempt < kLogOpenTries; ++attempt) {
        if (file.Open()) {
            file.Write(line, std::strlen(line));
            file.Write("\r\n", 2);
            file.Close();
            return true;
        }
        file.Pause(kLogRetryMs);
    }
    return false;
}

std::string FormatLogText(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length < 0) {
        va_end(again);
        return std::string();
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

HostLogFile::HostLogFile(std::string path, void (*pause)(std::uint32_t)) : path_(std::move(path)), pause_(pause) {}

HostLogFile::~HostLogFile() { Close(); }

bool HostLogFile::Open() {
    Close();
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) return false;
    // Without waiting: a planted pipe must not hold the program up.  The log
    // lives under a fixed name in a shared folder: anything but the
    // user's own plain file there (a device, a pipe, another user's file, a
    // hard link to some other file) was planted and is not written.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        Close();
        return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        Close();
        return false;
    }
    return true;
}

void HostLogFile::Write(const char* bytes, std::size_t count) {
    while (fd_ >= 0 && count > 0) {
        const ssize_t n = ::write(fd_, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the log is best effort
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void HostLogFile::Close() {
    if (fd_ >= 0) ::close(fd_);  // also gives the lock back
    fd_ = -1;
}

void HostLogFile::Pause(std::uint32_t milliseconds) {
    if (pause_)
        pause_(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace hostcommon
