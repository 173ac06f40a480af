// A fresh folder for a test, made the working directory while the test runs
// and removed with its contents afterwards.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // path/name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Makes the folder "tmp" in this one and points TMPDIR at it until the
    // test ends; returns its path.
    std::string UseAsTmpdir();

private:
    std::string path_;
    std::string previous_;
    bool tmpdirSet_ = false;
    bool hadTmpdir_ = false;
    std::string oldTmpdir_;
};

// Every entry of a folder (names only), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// A file's whole contents; empty when it cannot be read.
std::string ReadAll(const std::string& path);

// The first entry of a folder, in the order the system lists them, whose name
// equals wanted without regard to ASCII letter case; empty when none does.
std::string FirstListedNoCase(const std::string& folder, const char* wanted);

}  // namespace testsupport
