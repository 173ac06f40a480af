// The device's file system on its host folder (see wince_files.h).
#include "host/wince/wince_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "host/common/wide_names.h"
#include "host/wince/wince_device.h"

namespace wcehost {
namespace {

// Names of this many units or more are refused.
constexpr std::size_t kLongestName = 1024;
// A single component longer than this is refused with ERROR_FILENAME_EXCED_RANGE, even when the
// whole name is short enough.
constexpr std::size_t kLongestComponent = 255;

// Guards g_files and g_nextHandle; handles count up from 0x100 by one and a closed handle's number
// is never given out again.
std::mutex g_filesMutex;
std::map<wce::HANDLE, int> g_files;  // handle -> host descriptor
wce::HANDLE g_nextHandle = 0x100;
// The root whose folders were last made.
std::string g_preparedRoot;

// Folds only the ASCII letters A to Z; bytes of 128 and above must match exactly, so letters
// outside ASCII differ by case.
bool SameIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        const unsigned char lx = (x >= 'A' && x <= 'Z') ? x + 32 : x, ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (lx != ly) return false;
    }
    return true;
}

// The entry of folder named name: exactly, else the first (in byte order) that
// differs only in ASCII case.  Empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& name) {
    struct stat st {};
    // lstat does not follow links, so an exact name that is a symbolic link is still found here
    // and is refused later by DeviceToHostPath.
    if (::lstat((folder + "/" + name).c_str(), &st) == 0) return name;
    std::string best;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            // Among several case variants the smallest in byte order wins: looking up "save" with
            // "Save" and "SAVE" present gives "SAVE", as 'A' comes before 'a'.
            if (SameIgnoringCase(name, e->d_name) && (best.empty() || best > e->d_name)) best = e->d_name;
        }
        ::closedir(dir);
    }
    // Also empty when the folder cannot be opened.
    return best;
}

void SetError(wce::DWORD error) { wce::SetLastError(error); }

std::string Narrow(wce::LPCWSTR name) { return hostcommon::NarrowUnits(name); }

// A folder that already exists counts as made.
bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// The host descriptor of an open handle, or -1.
int Descriptor(wce::HANDLE handle) {
    // The table is shared with CreateFileW and CloseHandle, which may run on other threads.
    std::lock_guard<std::mutex> lock(g_filesMutex);
    auto it = g_files.find(handle);
    return it == g_files.end() ? -1 : it->second;
}

}  // namespace

bool DeviceToHostPath(const std::string& deviceName, bool forCreate, std::string& hostPath) {
    // Makes sure the root exists before any lookup under it.
    PrepareDeviceFolders();
    if (deviceName.empty() || deviceName.size() >= kLongestName) {
        SetError(deviceName.empty() ? wce::ERROR_PATH_NOT_FOUND : wce::ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::vector<std::string> parts;
    std::string part;
    // The loop runs one past the end, with a separator supplied there, so the last component is
    // flushed too; empty components from doubled separators and "." are dropped, so
    // "\Temp\..\x.sav" and "x.sav" both give the one part "x.sav".
    for (std::size_t i = 0; i <= deviceName.size(); ++i) {
        const char c = i < deviceName.size() ? deviceName[i] : '\\';
        if (c != '\\' && c != '/') {
            part.push_back(c);
            continue;
        }
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // A ".." with nothing left to remove, such as "\..\etc", is refused as access denied.
            if (parts.empty()) {  // above the root
                SetError(wce::ERROR_ACCESS_DENIED);
                return false;
            }
            parts.pop_back();
        } else if (part.size() > kLongestComponent) {
            SetError(wce::ERROR_FILENAME_EXCED_RANGE);
            return false;
        } else {
            parts.push_back(part);
        }
        part.clear();
    }
    // Each part is resolved under the folder reached so far, with the spelling found on disk
    // rather than the one asked for.
    std::string path = Device().root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string entry = FindEntry(path, parts[i]);
        if (entry.empty()) {
            // Only a missing last component may be kept, and only when creating; it is then used
            // as spelled in the request. A missing middle folder gives ERROR_PATH_NOT_FOUND, a
            // missing last one ERROR_FILE_NOT_FOUND.
            if (!(last && forCreate)) {
                SetError(last ? wce::ERROR_FILE_NOT_FOUND : wce::ERROR_PATH_NOT_FOUND);
                return false;
            }
            entry = parts[i];
        } else {
            struct stat st {};
            // Any component that is a symbolic link is refused, the last one too, and a middle
            // component must be a folder.
            if (::lstat((path + "/" + entry).c_str(), &st) != 0 || S_ISLNK(st.st_mode) ||
                (!last && !S_ISDIR(st.st_mode))) {
                SetError(S_ISLNK(st.st_mode) ? wce::ERROR_ACCESS_DENIED : wce::ERROR_PATH_NOT_FOUND);
                return false;
            }
        }
        path += "/" + entry;
    }
    hostPath = path;
    return true;
}

void PrepareDeviceFolders() {
    const DeviceState& d = Device();
    // Runs once for each root; a ResetDevice that changes the root prepares the new one on the
    // next use.
    if (g_preparedRoot == d.root) return;
    // Set before anything is made, because DeviceToHostPath below calls back into this function
    // and would otherwise recurse without end.
    g_preparedRoot = d.root;
    // The root itself, with any folders above it.
    for (std::size_t slash = d.root.find('/', 1); slash != std::string::npos; slash = d.root.find('/', slash + 1))
        MakeFolder(d.root.substr(0, slash));
    MakeFolder(d.root);
    MakeFolder(d.root + "/Temp");
    // The folders of the program's path (its last component is the file).
    std::string device;
    const std::string& program = d.programPath;
    // Starts at 1 to skip a leading separator; each later separator ends a folder prefix, so
    // "\Program Files\Plok\game_wince.exe" makes "\Program Files" and then "\Program Files\Plok",
    // never the file itself.
    for (std::size_t i = 1; i < program.size(); ++i) {
        if (program[i] != '\\' && program[i] != '/') continue;
        device = program.substr(0, i);
        std::string host;
        // Going through the lookup reuses an existing folder whose name differs only in case.
        if (DeviceToHostPath(device, true, host)) MakeFolder(host);
    }
}

void CloseAllFiles() {
    std::lock_guard<std::mutex> lock(g_filesMutex);
    // Closing each descriptor also releases its flock lock; the handle counter is not reset.
    for (auto& [handle, fd] : g_files) ::close(fd);
    g_files.clear();
}

}  // namespace wcehost

namespace wce {

namespace {
// Each thread keeps its own last error.
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD, HANDLE) {
    const std::string device = wcehost::Narrow(name);
    // Only these dispositions may name a file that does not exist yet; OPEN_EXISTING and
    // TRUNCATE_EXISTING need it to be found.
    const bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    std::string host;
    // The lookup has already set the last error.
    if (!wcehost::DeviceToHostPath(device, creates, host)) return INVALID_HANDLE_VALUE;
    // O_NOFOLLOW makes the open fail if the final component is a link.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    const bool reads = (access & GENERIC_READ) != 0, writes = (access & GENERIC_WRITE) != 0;
    // Neither access bit opens for reading.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    const int fd = ::open(host.c_str(), flags, 0644);
    if (fd < 0) {
        // ENOENT gives file not found, EEXIST (CREATE_NEW on a file that exists) gives file
        // exists, and anything else, such as EISDIR when writing a folder, gives access denied.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == EEXIST ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // A folder opened only for reading gets through open and is refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // A share mode of 0 takes an exclusive lock, any other takes a shared one; LOCK_NB makes a
    // conflicting open fail at once. flock locks belong to each open file description, so two
    // opens within this process conflict too.
    if (::flock(fd, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // The table lock is taken only after the file is open and locked, so the handle number and the
    // entry appear together.
    std::lock_guard<std::mutex> lock(wcehost::g_filesMutex);
    const HANDLE handle = wcehost::g_nextHandle++;
    wcehost::g_files[handle] = fd;
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void*) {
    // Cleared first, so a failing call reports nothing read.
    if (read) *read = 0;
    const int fd = wcehost::Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD done = 0;
    // Loops until count bytes have arrived or the end of the file is reached; a read that stops at
    // the end still succeeds with *read below count, and EINTR is retried.
    while (done < count) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void*) {
    if (written) *written = 0;
    const int fd = wcehost::Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A write returning 0 counts as a failure so the loop cannot spin; the bytes already
        // written are still reported.
        if (n <= 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            if (written) *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    const int fd = wcehost::Descriptor(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t offset = distance;
    // With a high part the offset is high:low, the low part taken unsigned, so high 0 and distance
    // -1 means 4294967295; without it distance is sign-extended, so -1 means one byte back.
    if (distanceHigh)
        offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh))
                                            << 32) |
                                           static_cast<std::uint32_t>(distance));
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    // Any method above FILE_END is refused before the seek.
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
    // A position before the start makes lseek fail, reported as invalid parameter.
    if (at < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // A position of 5 GiB (0x140000000) writes 1 to *distanceHigh and returns 0x40000000.
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(at) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    const int fd = wcehost::Descriptor(file);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The size splits the same way as a position: low 32 bits returned, high 32 bits in *sizeHigh
    // when given.
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL CloseHandle(HANDLE handle) {
    // Held for the lookup and erase, so a concurrent CreateFileW cannot see a half-removed entry.
    std::lock_guard<std::mutex> lock(wcehost::g_filesMutex);
    auto it = wcehost::g_files.find(handle);
    if (it == wcehost::g_files.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ::close(it->second);  // also gives the lock back
    wcehost::g_files.erase(it);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR name) {
    std::string host;
    // Looked up without creating, so a missing file fails with the lookup's error.
    if (!wcehost::DeviceToHostPath(wcehost::Narrow(name), false, host)) return FALSE;
    struct stat st {};
    // Only regular files are deleted; a folder or a link gives access denied.
    if (::lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(host.c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR name, void*) {
    std::string host;
    // Only the last component may be missing, so one call makes one folder level.
    if (!wcehost::DeviceToHostPath(wcehost::Narrow(name), true, host)) return FALSE;
    if (::mkdir(host.c_str(), 0755) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    const std::u16string path = hostcommon::WidenBytes(wcehost::Device().programPath);
    // A path that does not fit is cut: size 10 takes 9 units and a zero, returns 10 and sets
    // ERROR_INSUFFICIENT_BUFFER. Otherwise the answer is the length without the zero.
    if (path.size() >= size) {
        std::copy(path.begin(), path.begin() + (size - 1), buffer);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

std::FILE* _wfopen(LPCWSTR name, LPCWSTR mode) {
    const std::string m = hostcommon::NarrowUnits(mode);
    if (m.empty()) return nullptr;
    // A '+' anywhere in the mode opens for reading and writing; other letters such as 'b' do not
    // change the flags but are passed on to fdopen.
    const bool plus = m.find('+') != std::string::npos;
    int flags = O_CLOEXEC | O_NOFOLLOW;
    switch (m[0]) {
        case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
        case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
        case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: return nullptr;
    }
    std::string host;
    // Only "w" and "a" may name a file that does not exist yet.
    if (!wcehost::DeviceToHostPath(wcehost::Narrow(name), (flags & O_CREAT) != 0, host)) return nullptr;
    const int fd = ::open(host.c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // On success the FILE owns the descriptor; when fdopen fails it is closed here.
    std::FILE* f = ::fdopen(fd, m.c_str());
    if (!f) ::close(fd);
    return f;
}

}  // namespace wce
