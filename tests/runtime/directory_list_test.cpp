// The directory listing and the working-directory text, on temporary trees
// made with mkdtemp; each test works in its own tree as the working directory.
#include "runtime/directory_list.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/string/string_functions.h"

namespace {

namespace fs = std::filesystem;

// Records the working directory, makes a fresh tree under /tmp and moves into it. TearDown returns
// to the recorded directory before removing the tree, so a test left in a removed folder does not
// stop the clean-up.
class TempTree : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[PATH_MAX];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        previous_ = buffer;
        char tmpl[] = "/tmp/dirlist-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        ASSERT_EQ(chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        // Empty only when SetUp failed before recording it.
        if (!previous_.empty()) {
            EXPECT_EQ(chdir(previous_.c_str()), 0);
        }
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }

    static void MakeFile(const std::string& name) { std::ofstream(name) << "x"; }
    static void MakeDir(const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0700), 0); }

    // The names of the working directory in the order the system yields them.
    static std::vector<std::string> SystemOrder() {
        std::vector<std::string> names;
        DIR* d = opendir(".");
        while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
        return names;
    }

    static std::vector<std::string> Elements(StringArray& array) {
        std::vector<std::string> out;
        // Element i along the first dimension.
        for (int i = 0; i < array.Size(0); ++i) out.emplace_back(array.At(i, 0, 0, 0).CStr());
        return out;
    }

    std::string previous_;
    std::string root_;
};

TEST_F(TempTree, DirectoriesFirstThenMatchingFilesInTheSystemsOrder) {
    MakeDir("gfx");
    MakeFile("A.BMP");
    MakeFile("b.bmp");
    MakeFile("c.wav");
    StringArray array;
    EXPECT_EQ(ListDirectory(BasicString("*.bmp"), array), 3 * 65536 + 2);
    EXPECT_EQ(array.Dimensions(), 1);

    std::vector<std::string> directories, files;
    for (const std::string& name : SystemOrder()) {
        if (name == "." || name == ".." || name == "gfx") directories.push_back(name);
        else if (name != "c.wav") files.push_back(name);
    }
    std::vector<std::string> wanted = directories;
    wanted.insert(wanted.end(), files.begin(), files.end());
    EXPECT_EQ(Elements(array), wanted);
}

// Directories are always listed whatever the pattern, and "sub.bmp" is never counted as a file.
// "?" matches one character, "*.*" needs a dot, case is ignored and the empty pattern matches no
// file.
TEST_F(TempTree, PatternsPickFilesButNeverDirectories) {
    MakeDir("sub.bmp");
    for (const char* f : {"a.c", "abc", "noext", "Read.Me", "x.bmp"}) MakeFile(f);
    struct Case {
        const char* pattern;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"*", {"a.c", "abc", "noext", "Read.Me", "x.bmp"}},
        {"", {}},
        {"a?c", {"abc"}},
        {"*.*", {"a.c", "Read.Me", "x.bmp"}},
        {"READ.ME", {"Read.Me"}},
        {"*.bmp", {"x.bmp"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        StringArray array;
        BasicNumber result = ListDirectory(BasicString(c.pattern), array);
        EXPECT_EQ(result, 3 * 65536 + static_cast<BasicNumber>(c.files.size())) << c.pattern;
        std::vector<std::string> names = Elements(array);
        ASSERT_EQ(names.size(), 3 + c.files.size()) << c.pattern;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 3),
                  (std::set<std::string>{".", "..", "sub.bmp"}))
            << c.pattern;
        EXPECT_EQ(std::set<std::string>(names.begin() + 3, names.end()), c.files) << c.pattern;
    }
}

// A link is counted as what it points at, so to-dir is a directory. A dangling link cannot be
// followed and counts as a file: 4 directories and 1 file.
TEST_F(TempTree, LinksCountAsWhatTheyPointAtAndDanglingOnesAsFiles) {
    MakeDir("real");
    ASSERT_EQ(symlink("real", "to-dir"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    StringArray array;
    EXPECT_EQ(ListDirectory(BasicString("*"), array), 4 * 65536 + 1);
    std::vector<std::string> names = Elements(array);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 4),
              (std::set<std::string>{".", "..", "real", "to-dir"}));
    EXPECT_EQ(names[4], "dangling");
}

// The working directory has been removed, so it cannot be read. The array is emptied, stale
// element included, and the result is 0.
TEST_F(TempTree, AnUnreadableDirectoryGivesNothing) {
    MakeDir("gone");
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((root_ + "/gone").c_str()), 0);
    StringArray array;
    array.Dim(10);
    array.At(3, 0, 0, 0).AssignText("stale");
    EXPECT_EQ(ListDirectory(BasicString("*"), array), 0);
    EXPECT_EQ(array.Size(0), 0);
}

// The element holding the pattern is overwritten by the listing, yet the result shows the pattern
// "*.txt" was still applied.
TEST_F(TempTree, ThePatternMayBeAnElementOfTheArray) {
    MakeFile("one.txt");
    MakeFile("two.dat");
    StringArray array;
    array.Dim(1);
    array.At(0, 0, 0, 0).AssignText("*.txt");
    EXPECT_EQ(ListDirectory(array.At(0, 0, 0, 0), array), 2 * 65536 + 1);
    EXPECT_STREQ(array.At(2, 0, 0, 0).CStr(), "one.txt");
}

TEST_F(TempTree, WorkingDirTextEndsInOneSlash) {
    // The working-directory text is a resolved path, so the expected value is resolved too, in
    // case the temporary directory is reached through a link.
    char* real = realpath(root_.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(std::string(GetWorkingDirText().CStr()), std::string(real) + "/");
    std::free(real);

    ASSERT_EQ(chdir("/"), 0);
    // The root gives a single slash, not two.
    EXPECT_STREQ(GetWorkingDirText().CStr(), "/");
}

TEST_F(TempTree, WorkingDirTextOfADeepFolderIsWhole) {
    // Deeper than any fixed path buffer: 30 levels of 200 characters.
    const std::string component(200, 'd');
    std::string wanted = GetWorkingDirText().CStr();
    // 30 × 201 characters adds 6030, well past the 4096-byte PATH_MAX of Linux.
    for (int i = 0; i < 30; ++i) {
        MakeDir(component);
        ASSERT_EQ(chdir(component.c_str()), 0);
        wanted += component + "/";
    }
    BasicString text = GetWorkingDirText();
    EXPECT_GT(text.Length(), 6000);
    EXPECT_EQ(std::string(text.CStr()), wanted);
}

TEST_F(TempTree, WorkingDirTextOfARemovedFolderIsASlash) {
    MakeDir("gone");
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((root_ + "/gone").c_str()), 0);
    // A removed working directory gives "/" instead of a path.
    EXPECT_STREQ(GetWorkingDirText().CStr(), "/");
}

}  // namespace
