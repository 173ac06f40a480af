// The engine's private temporary folder and its safely created files.
#include "files/private_temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/file_access.h"

BasicString MakePrivateTempFolder() {
    std::string pattern = TempFolderBase().CStr();
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/media-XXXXXX";
    if (!::mkdtemp(pattern.data())) return BasicString();
    return BasicString(pattern.c_str());
}

void RemovePrivateTempFolder(const char* folder) {
    if (!folder || !*folder) return;
    if (DIR* dir = ::opendir(folder)) {
        int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (::unlinkat(fd, name.c_str(), 0) != 0) ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        }
        ::closedir(dir);
    }
    ::rmdir(folder);
}

bool WriteNewPrivateFile(const char* path, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    while (size > 0 && ok) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(path);
    return ok;
}
