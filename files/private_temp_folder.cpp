// The engine's private temporary folder and its safely created files.
#include "files/private_temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/file_access.h"

namespace {
constexpr char kFolderPattern[] = "media-XXXXXX";
// This is the count of X's at the end of kFolderPattern.
constexpr std::size_t kRandomPart = 6;  // the X's mkdtemp fills
}  // namespace

BasicString MakePrivateTempFolder() {
    std::string name = TempFolderBase().CStr();
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    name += "/";
    name += kFolderPattern;
    std::string host = HostPathOf(name.c_str()).CStr();
    // mkdtemp rewrites the host path in place. The size check keeps the substr below from reaching
    // before the start of the string.
    if (host.size() < kRandomPart || !::mkdtemp(host.data())) return BasicString();
    // The program's name of the folder ends as the host's does.
    name.replace(name.size() - kRandomPart, kRandomPart, host.substr(host.size() - kRandomPart));
    return BasicString(name.c_str());
}

void RemovePrivateTempFolder(const char* name) {
    if (!name || !*name) return;
    const BasicString hostFolder = HostPathOf(name);
    const char* folder = hostFolder.CStr();
    if (!*folder) return;
    if (DIR* dir = ::opendir(folder)) {
        int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string entryName = entry->d_name;
            if (entryName == "." || entryName == "..") continue;
            // A file or link is unlinked. Only when that fails is the entry removed as a folder,
            // which succeeds only for an empty one.
            if (::unlinkat(fd, entryName.c_str(), 0) != 0) ::unlinkat(fd, entryName.c_str(), AT_REMOVEDIR);
        }
        ::closedir(dir);
    }
    ::rmdir(folder);
}

bool WriteNewPrivateFile(const char* name, const std::uint8_t* data, std::size_t size) {
    const BasicString hostPath = HostPathOf(name);
    const char* path = hostPath.CStr();
    if (!*path) return false;
    // O_EXCL fails when the name already exists, even as a dangling link, and O_NOFOLLOW refuses a
    // link.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    while (size > 0 && ok) {
        ssize_t n = ::write(fd, data, size);
        // An interrupted write is retried, and a write of zero bytes counts as failure so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    if (::close(fd) != 0) ok = false;
    // On failure, the partly written file is deleted.
    if (!ok) ::unlink(path);
    return ok;
}
