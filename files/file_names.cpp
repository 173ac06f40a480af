// Name resolution without regard to the letter case of the last component, the
// way the handheld and the desktop open files by name: their body of the
// file-opening role.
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
#include "files/folder_listing.h"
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

    std::string entry;
    switch (SharedFolderListings().Find(folder, wanted, entry)) {
        case FolderListings::Lookup::Found:
            result = slash ? folder + "/" + entry : entry;
            if (log) LogFormat("can open(\"%s\") luckily\n", result.c_str());
            return true;
        case FolderListings::Lookup::Unreadable:
            if (log)
                LogFormat("cannot read directory %s - watch case sensitivity for directory names!\n",
                          folder.c_str());
            break;
        case FolderListings::Lookup::Absent: break;
    }
    if (log) LogLine("GetNoCaseName4Input - bailing out");
    return false;
}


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

BasicNumber SetWorkingDir(const BasicString& path) {
    int ok = ::chdir(HostName(path.CStr()).c_str()) == 0 ? 1 : 0;
    if constexpr (build::kLogNameLookups) LogFormat("chdir(\"%s\") = %d\n", path.CStr(), ok);
    return ok;
}

int IsDirectory(const char* path) {
    struct stat status {};
    return (::stat(HostName(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) ? 1 : 0;
}

bool NamesOpenFile(const char* name, std::FILE* open) {
    struct stat openStatus {};
    if (::fstat(::fileno(open), &openStatus) != 0) return false;
    std::string resolved;
    if (!ResolveNoCase(name, resolved, false)) return false;
    struct stat nameStatus {};
    if (::stat(resolved.c_str(), &nameStatus) != 0) return false;
    return nameStatus.st_dev == openStatus.st_dev && nameStatus.st_ino == openStatus.st_ino;
}

bool ListWorkingFolder(const std::function<void(const char* name, bool isFolder)>& visit) {
    DIR* folder = ::opendir(".");
    if (!folder) return false;
    // An entry is a folder when its status says so (a link to a folder counts
    // as one); an entry without a readable status, such as a dangling link, is
    // taken for a file.
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        visit(entry->d_name, ::stat(entry->d_name, &status) == 0 && S_ISDIR(status.st_mode));
    }
    ::closedir(folder);
    return true;
}
