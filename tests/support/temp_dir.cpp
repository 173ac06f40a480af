// Test folders.
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

// Records the current directory so the destructor can return to it. mkdtemp replaces the XXXXXX in
// place.
TempDir::TempDir() {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd)) previous_ = cwd;
    std::string pattern = std::filesystem::temp_directory_path().string() + "/filetest-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    if (::chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

std::string TempDir::UseAsTmpdir() {
    std::string tmp = path_ + "/tmp";
    ::mkdir(tmp.c_str(), 0700);
    // Only the first call saves the old TMPDIR, so repeated calls still restore the value from
    // before the test.
    if (!tmpdirSet_) {
        const char* old = std::getenv("TMPDIR");
        hadTmpdir_ = old != nullptr;
        if (old) oldTmpdir_ = old;
        tmpdirSet_ = true;
    }
    ::setenv("TMPDIR", tmp.c_str(), 1);
    return tmp;
}

TempDir::~TempDir() {
    if (tmpdirSet_) {
        if (hadTmpdir_) {
            ::setenv("TMPDIR", oldTmpdir_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // Changes back before removing, so the process is not left in a deleted directory.
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) {
        // The folder is removed all the same.
    }
    std::error_code ignored;
    // Uses the error_code overload so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir lists entries in no fixed order; sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string FirstListedNoCase(const std::string& folder, const char* wanted) {
    std::string first;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            // Stops at the first match in readdir order; later entries that also match are never
            // seen.
            if (::strcasecmp(e->d_name, wanted) == 0) {
                first = e->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return first;
}

}  // namespace testsupport
