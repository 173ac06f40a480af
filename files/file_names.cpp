// Name resolution without regard to the letter case of the last component, the
// way the handheld and the desktop open files by name (the file-opening role),
// and the file commands built on them.
//
// The desktop's programs were written for a file system that takes '\' as a
// separator and tells no letter case apart: there every name has its '\'
// turned into '/' first, and the lookups write no log lines
// (build::kBackslashSeparates, build::kLogNameLookups).
#include "files/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/file_replacement.h"
#include "runtime/engine_log.h"

namespace {

// The name as the host's file functions take it.
std::string HostName(const char* name) {
    std::string host = name ? name : "";
    if constexpr (build::kBackslashSeparates)
        for (char& c : host)
            if (c == '\\') c = '/';
    return host;
}

bool OpensForReading(const char* name) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Looks the name up as written, then its last component among the entries of
// its folder.  With log set it writes the resolver's lines as it goes; the
// quiet form serves checks that must not show in the log.  With opened given,
// a name that opens as written is kept open there (a caller that opens the
// result anyway saves opening the same file twice); otherwise null.
bool ResolveNoCase(const char* written, std::string& result, bool log, std::FILE** opened = nullptr) {
    log = log && build::kLogNameLookups;
    const std::string host = HostName(written);
    const char* name = host.c_str();
    if (opened) {
        *opened = std::fopen(name, "rb");
        if (*opened) {
            result = name;
            return true;
        }
    } else if (OpensForReading(name)) {
        result = name;
        return true;
    }
    if (log) LogFormat("fopen(\"%s\", \"rb\") failed.\n", name);

    const char* slash = std::strrchr(name, '/');
    std::string folder = ".";
    const char* wanted = name;
    if (slash) {
        if (log) LogLine("internal error: relative pathname and non-matching case sensitivity");
        folder.assign(name, static_cast<std::size_t>(slash - name));
        wanted = slash + 1;
    }

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        if (log)
            LogFormat("cannot read directory %s - watch case sensitivity for directory names!\n",
                      folder.c_str());
    } else {
        bool found = false;
        while (const dirent* entry = ::readdir(dir)) {
            if (EqualNoCase(entry->d_name, wanted)) {
                result = slash ? folder + "/" + entry->d_name : std::string(entry->d_name);
                found = true;
                break;
            }
        }
        ::closedir(dir);
        if (found) {
            if (log) LogFormat("can open(\"%s\") luckily\n", result.c_str());
            return true;
        }
    }
    if (log) LogLine("GetNoCaseName4Input - bailing out");
    return false;
}

// Size of an open file as the unsigned 32-bit value the commands report.
std::uint32_t SizeOfOpenFile(std::FILE* f) {
    const std::int64_t size = OpenFileSize(f);
    return size < 0 ? 0u : static_cast<std::uint32_t>(size);
}

// True when the name, as written or through case resolution, is the very file
// that is open as source (also through a link).
bool NamesOpenFile(const char* name, std::FILE* source) {
    struct stat sourceStatus {};
    if (::fstat(::fileno(source), &sourceStatus) != 0) return false;
    std::string resolved;
    if (!ResolveNoCase(name, resolved, false)) return false;
    struct stat targetStatus {};
    if (::stat(resolved.c_str(), &targetStatus) != 0) return false;
    return targetStatus.st_dev == sourceStatus.st_dev && targetStatus.st_ino == sourceStatus.st_ino;
}

constexpr std::size_t kCopyBlock = 4096;

}  // namespace

int GetNoCaseName4Input(const char* name, BasicString& output) {
    std::string result;
    if (!ResolveNoCase(name, result, true)) return 0;
    output.AssignText(result.c_str());
    return 1;
}

std::FILE* OpenForReadingNoCase(const char* name) {
    std::string resolved;
    std::FILE* opened = nullptr;
    if (!ResolveNoCase(name, resolved, true, &opened)) return nullptr;
    return opened ? opened : std::fopen(resolved.c_str(), "rb");
}

std::FILE* OpenFileForReading(const char* name) { return OpenForReadingNoCase(name); }

std::FILE* OpenFileForWriting(const char* written, BasicString* opened) {
    const std::string host = HostName(written);
    const char* name = host.c_str();
    ::unlink(name);
    std::FILE* f = nullptr;
    BasicString resolved;
    if (GetNoCaseName4Input(name, resolved)) f = std::fopen(resolved.CStr(), "wb");
    if (f) {
        if (opened) opened->Assign(resolved);
        return f;
    }
    f = std::fopen(name, "wb");
    if constexpr (build::kLogNameLookups) LogFormat("ok, write mode - simply fopen now (%d)\n", f ? 1 : 0);
    if (!f) {
        f = std::fopen(name, "wb");
        if (!f && build::kLogNameLookups) LogFormat("can't write to file: %s\n", name);
    }
    if (f && opened) opened->AssignText(name);
    return f;
}

int ReplaceFileContents(const char* name, const std::uint8_t* data, std::size_t size) {
    // A file whose name differs only in letter case is the one replaced, so
    // no second file appears beside it.
    BasicString resolved;
    const bool found = GetNoCaseName4Input(name, resolved) == 1;
    ReplaceResult result = ReplaceFileWith(found ? resolved.CStr() : name, data, size);
    if (!found || result == ReplaceResult::NotCreated) {
        if (found) result = ReplaceFileWith(name, data, size);
        LogFormat("ok, write mode - simply fopen now (%d)\n", result == ReplaceResult::NotCreated ? 0 : 1);
        if (result == ReplaceResult::NotCreated) result = ReplaceFileWith(name, data, size);
    }
    if (result != ReplaceResult::Replaced) {
        LogFormat("can't write to file: %s\n", name);
        return 0;
    }
    return 1;
}

std::FILE* OpenFileForAppending(const char* name) {
    std::string resolved;
    if (ResolveNoCase(name, resolved, false)) return std::fopen(resolved.c_str(), "ab");
    return std::fopen(HostName(name).c_str(), "ab");
}

int RemoveFile(const char* name) { return std::remove(HostName(name).c_str()) == 0 ? 0 : -1; }

BasicString HostPathOf(const char* name) { return BasicString(name ? name : ""); }

BasicString TempFolderBase() {
    const char* base = std::getenv("TMPDIR");
    return BasicString((base && *base) ? base : "/tmp");
}

BasicNumber FileExists(const BasicString& name) {
    std::FILE* f = OpenForReadingNoCase(name.CStr());
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

BasicNumber FileSizeByName(const BasicString& name) {
    std::FILE* f = OpenForReadingNoCase(name.CStr());
    if (!f) return 0;
    std::uint32_t size = SizeOfOpenFile(f);
    std::fclose(f);
    return static_cast<BasicNumber>(size);
}

int DeleteFileByName(const BasicString& name) { return RemoveFile(name.CStr()); }

void CopyFileByName(const BasicString& source, const BasicString& target) {
    std::FILE* in = OpenForReadingNoCase(source.CStr());
    if (!in) return;
    // Opening the target for writing would empty the source when both names
    // lead to one file; a copy onto itself leaves the file as it is.
    if (NamesOpenFile(target.CStr(), in)) {
        std::fclose(in);
        return;
    }
    BasicString written;
    std::FILE* out = OpenFileForWriting(target.CStr(), &written);
    if (!out) {
        std::fclose(in);
        return;
    }
    std::uint32_t left = SizeOfOpenFile(in);
    char block[kCopyBlock];
    bool ok = true;
    while (left > 0 && ok) {
        std::size_t n = left < kCopyBlock ? left : kCopyBlock;
        ok = std::fread(block, 1, n, in) == n && std::fwrite(block, 1, n, out) == n;
        left -= static_cast<std::uint32_t>(n);
    }
    // A full medium may only show when the buffered rest is written out.
    if (std::fclose(out) != 0) ok = false;
    std::fclose(in);
    // The file written may carry the target's name in another letter case;
    // that one goes, so no cut-off copy is left.
    if (!ok) RemoveFile(written.CStr());
}

BasicNumber SetWorkingDir(const BasicString& path) {
    int ok = ::chdir(HostName(path.CStr()).c_str()) == 0 ? 1 : 0;
    if constexpr (build::kLogNameLookups) LogFormat("chdir(\"%s\") = %d\n", path.CStr(), ok);
    return ok;
}

int IsDirectory(const char* path) {
    struct stat status {};
    return (::stat(HostName(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) ? 1 : 0;
}
