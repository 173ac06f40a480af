// Replacing a file through a new file beside it (see file_replacement.h).
#include "files/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// How many names are tried when a candidate is taken.
constexpr int kNameTries = 16;

// How much of the target's name the new file's name repeats: the name of a
// long target must still leave room for the suffix.
constexpr std::size_t kNameStart = 64;

// "<folder>/.<base>.<pid>-<n>-<x>": hidden beside the target, unique per
// process and attempt.
std::string CandidateName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, kNameStart);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u-%u", static_cast<long>(::getpid()), counter++,
                  attempt ^ static_cast<unsigned>(std::time(nullptr)));
    return folder + "." + base + suffix;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ReplaceResult ReplaceFileWith(const char* target, const std::uint8_t* data, std::size_t size) {
    if (!target || !*target) return ReplaceResult::NotCreated;
    const std::string wanted = target;
    if (wanted.back() == '/') return ReplaceResult::NotCreated;
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; attempt < kNameTries && fd < 0; ++attempt) {
        temporary = CandidateName(wanted, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return ReplaceResult::NotCreated;
    bool ok = WriteAll(fd, data, size);
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temporary.c_str(), target) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return ReplaceResult::NotWritten;
    }
    return ReplaceResult::Replaced;
}
