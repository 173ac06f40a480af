/*
 * Checks how file names are resolved without regard to case, and the file helpers built on that
 * resolution. GetNoCaseName4Input first tries the name as written; if that fails, it searches only
 * the last component's folder for a case-insensitive match and logs each step to stdout. Resolve
 * captures the return value, the resolved name and those log lines. Opening for writing or
 * appending reuses a case variant when one exists and otherwise creates the name, while removal
 * and deletion take names exactly as written. Copying is checked with binary content, empty and
 * absent sources, copies onto the same file, and a medium that fills up.
 */
#include "files/file_names.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::CaptureStdout;
using testsupport::FolderEntries;
using testsupport::Lines;
using testsupport::ReadFileBytes;
using testsupport::ReadFileText;
using testsupport::TempDir;

using testsupport::Touch;

// One lookup's outcome: the return value, the text left in the output, and the captured log split
// into lines.
struct Resolution {
    int found;
    std::string output;
    std::vector<std::string> log;
};

Resolution Resolve(const char* name) {
    Resolution r{};
    // The output starts with this text so that a failed lookup can be seen to leave it untouched.
    BasicString out("untouched");
    std::string log = CaptureStdout([&] { r.found = GetNoCaseName4Input(name, out); });
    r.output = out.CStr();
    r.log = Lines(log);
    return r;
}

TEST(GetNoCaseName4Input, ResolvesTheLastComponentWithoutRegardToCase) {
    TempDir dir;
    ::mkdir("Data", 0755);
    Touch("Data/sprite.bmp");
    Touch("SPRITE.BMP");
    Touch("exact.bmp");
    Touch("EXACT.BMP");

    struct Case {
        const char* request;
        int found;
        const char* output;
        std::vector<std::string> log;
    };
    // Each case lists its log lines in order. A relative name with a folder part adds the
    // internal-error line. Folder parts are not searched, so data/sprite.bmp fails because the
    // folder is named Data.
    const Case cases[] = {
        // Found as written: no log line even though a case variant exists.
        {"exact.bmp", 1, "exact.bmp", {}},
        {"Data/Sprite.BMP", 1, "Data/sprite.bmp",
         {"fopen(\"Data/Sprite.BMP\", \"rb\") failed.", "internal error: relative pathname and non-matching case sensitivity",
          "can open(\"Data/sprite.bmp\") luckily"}},
        // Only the last component is searched.
        {"data/sprite.bmp", 0, "untouched",
         {"fopen(\"data/sprite.bmp\", \"rb\") failed.", "internal error: relative pathname and non-matching case sensitivity",
          "cannot read directory data - watch case sensitivity for directory names!",
          "GetNoCaseName4Input - bailing out"}},
        {"Sprite.bmp", 1, "SPRITE.BMP",
         {"fopen(\"Sprite.bmp\", \"rb\") failed.", "can open(\"SPRITE.BMP\") luckily"}},
        {"./Sprite.bmp", 1, "./SPRITE.BMP",
         {"fopen(\"./Sprite.bmp\", \"rb\") failed.", "internal error: relative pathname and non-matching case sensitivity",
          "can open(\"./SPRITE.BMP\") luckily"}},
        {"missing.bmp", 0, "untouched",
         {"fopen(\"missing.bmp\", \"rb\") failed.", "GetNoCaseName4Input - bailing out"}},
        {"", 0, "untouched", {"fopen(\"\", \"rb\") failed.", "GetNoCaseName4Input - bailing out"}},
    };
    for (const Case& c : cases) {
        Resolution r = Resolve(c.request);
        EXPECT_EQ(r.found, c.found) << c.request;
        EXPECT_EQ(r.output, c.output) << c.request;
        EXPECT_EQ(r.log, c.log) << c.request;
    }
    // A name ending in '/' names no entry (a folder itself opens, as folders do).
    EXPECT_EQ(Resolve("Data/sprite.bmp/").found, 0);
    EXPECT_EQ(Resolve("missing/").found, 0);
}

TEST(GetNoCaseName4Input, TheEntryListedFirstWinsAndLongNamesFit) {
    TempDir dir;
    Touch("twin.txt");
    Touch("TWIN.txt");
    // The folder's own listing order decides.
    const std::string first = testsupport::FirstListedNoCase(".", "Twin.TXT");
    EXPECT_EQ(Resolve("Twin.TXT").output, first);

    // Names far beyond any fixed buffer resolve into the growable text.
    std::string folder(200, 'f');
    std::string path;
    for (int i = 0; i < 8; ++i) {
        path += (i ? "/" : "") + folder;
        ::mkdir(path.c_str(), 0755);
    }
    Touch(path + "/Long.Name");
    Resolution r = Resolve((path + "/long.name").c_str());
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.output, path + "/Long.Name");
}

TEST(GetNoCaseName4Input, ResolvesInPlace) {
    TempDir dir;
    Touch("INPLACE.DAT");
    BasicString name("inplace.dat");
    // Here the name being read is the output's own text, and the lookup must still find the file
    // and leave the new name in it.
    CaptureStdout([&] { EXPECT_EQ(GetNoCaseName4Input(name.CStr(), name), 1); });
    EXPECT_STREQ(name.CStr(), "INPLACE.DAT");
}

TEST(OpenFileForWriting, ReusesACaseVariantOrCreatesTheName) {
    TempDir dir;
    Touch("SAVE.DAT", "old");
    std::string log = CaptureStdout([] {
        // SAVE.DAT already exists, so save.dat opens it and no second file appears.
        std::FILE* f = OpenFileForWriting("save.dat");
        ASSERT_NE(f, nullptr);
        std::fputs("new", f);
        std::fclose(f);
    });
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"SAVE.DAT"});
    EXPECT_EQ(ReadFileText("SAVE.DAT"), "new");

    log = CaptureStdout([] {
        std::FILE* f = OpenFileForWriting("fresh.dat");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    });
    // For a new name the lookup fails and logs that, then the name is opened as written. The last
    // number is 1 here and 0 for the failing open below, which also logs a can't-write line.
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"fopen(\"fresh.dat\", \"rb\") failed.",
                                                    "GetNoCaseName4Input - bailing out",
                                                    "ok, write mode - simply fopen now (1)"}));
    EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"SAVE.DAT", "fresh.dat"}));

    log = CaptureStdout([] { EXPECT_EQ(OpenFileForWriting("no/such/folder.dat"), nullptr); });
    std::vector<std::string> lines = Lines(log);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "ok, write mode - simply fopen now (0)");
    EXPECT_EQ(lines.back(), "can't write to file: no/such/folder.dat");
}

TEST(OpenFileForAppending, AddsToACaseVariantOrCreatesTheNameQuietly) {
    TempDir dir;
    Touch("LOG.TXT", "one\n");
    std::string log = CaptureStdout([] {
        // NEW.txt finds the new.txt created in the step before, so both of those appends land in
        // one file.
        for (const char* name : {"log.txt", "new.txt", "NEW.txt"}) {
            std::FILE* f = OpenFileForAppending(name);
            ASSERT_NE(f, nullptr) << name;
            std::fputs("more\n", f);
            std::fclose(f);
        }
        EXPECT_EQ(OpenFileForAppending("no/such/folder.txt"), nullptr);
    });
    EXPECT_EQ(log, "") << "appending keeps out of the log";
    EXPECT_EQ(FolderEntries("."), (std::vector<std::string>{"LOG.TXT", "new.txt"}));
    EXPECT_EQ(ReadFileText("LOG.TXT"), "one\nmore\n");
    EXPECT_EQ(ReadFileText("new.txt"), "more\nmore\n");
}

TEST(FileAccess, RemovingAndTheTemporaryFolder) {
    TempDir dir;
    Touch("Gone.bin");
    // Removal does no case search: gone.bin misses Gone.bin and returns -1, the exact name returns
    // 0, and a second removal returns -1.
    EXPECT_EQ(RemoveFile("gone.bin"), -1) << "the name exactly as written";
    EXPECT_EQ(RemoveFile("Gone.bin"), 0);
    EXPECT_EQ(RemoveFile("Gone.bin"), -1);
    EXPECT_TRUE(FolderEntries(".").empty());

    // TMPDIR is set process-wide here, so it is saved and then restored, or left unset if it was
    // unset before. An empty value falls back to /tmp, as an unset one does.
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    ::setenv("TMPDIR", "/var/tmp/engine", 1);
    EXPECT_STREQ(TempFolderBase().CStr(), "/var/tmp/engine");
    ::setenv("TMPDIR", "", 1);
    EXPECT_STREQ(TempFolderBase().CStr(), "/tmp");
    ::unsetenv("TMPDIR");
    EXPECT_STREQ(TempFolderBase().CStr(), "/tmp");
    if (saved) ::setenv("TMPDIR", previous.c_str(), 1);
}

TEST(FileUtilities, ExistsSizeDeleteDirectoryAndWorkingDir) {
    TempDir dir;
    Touch("Size.bin", std::string(1234, 'z'));
    ::mkdir("sub", 0755);
    CaptureStdout([] {
        // Existence and size look names up without regard to case; a missing file gives 0 for
        // both.
        EXPECT_EQ(FileExists(BasicString("size.BIN")), 1);
        EXPECT_EQ(FileExists(BasicString("none")), 0);
        EXPECT_EQ(FileSizeByName(BasicString("SIZE.bin")), 1234);
        EXPECT_EQ(FileSizeByName(BasicString("none")), 0);
        // Deletion takes the name exactly as written.
        EXPECT_EQ(DeleteFileByName(BasicString("size.bin")), -1);
        EXPECT_EQ(DeleteFileByName(BasicString("Size.bin")), 0);
    });
    EXPECT_EQ(IsDirectory("sub"), 1);
    EXPECT_EQ(IsDirectory("Size.bin"), 0);
    EXPECT_EQ(IsDirectory("none"), 0);

    std::string log = CaptureStdout([] {
        // SetWorkingDir logs each chdir with its 1 or 0 result and really moves the process, as
        // the getcwd check shows.
        EXPECT_EQ(SetWorkingDir(BasicString("sub")), 1);
        EXPECT_EQ(SetWorkingDir(BasicString("nowhere")), 0);
    });
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"chdir(\"sub\") = 1", "chdir(\"nowhere\") = 0"}));
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dir / "sub");
}

TEST(CopyFileByName, CopiesInBlocksAndLeavesAnEmptySourceEmpty) {
    TempDir dir;
    std::string big;
    // 12305 bytes, which is not a multiple of 4096, with values from i * 7 cast to char, so zero
    // bytes and high bytes both appear.
    for (int i = 0; i < 4096 * 3 + 17; ++i) big.push_back(static_cast<char>(i * 7));
    Touch("Big.src", big);
    Touch("empty.src", "");
    CaptureStdout([] {
        CopyFileByName(BasicString("big.SRC"), BasicString("big.copy"));
        CopyFileByName(BasicString("empty.src"), BasicString("empty.copy"));
        // An absent source leaves no target at all, while an empty source still makes an empty
        // one.
        CopyFileByName(BasicString("absent.src"), BasicString("absent.copy"));
    });
    EXPECT_EQ(ReadFileText("big.copy"), big);
    EXPECT_EQ(ReadFileText("empty.copy"), "");
    EXPECT_EQ(::access("absent.copy", F_OK), -1);
}

TEST(CopyFileByName, OntoItselfLeavesTheFileAlone) {
    TempDir dir;
    Touch("Self.txt", "keep me");
    ::symlink("Self.txt", "alias.txt");
    CaptureStdout([] {
        // The same file is named three ways: exactly, by case variants, and through a symbolic
        // link. Each time its contents survive, and the link stays a link.
        CopyFileByName(BasicString("Self.txt"), BasicString("Self.txt"));
        CopyFileByName(BasicString("self.txt"), BasicString("SELF.TXT"));
        CopyFileByName(BasicString("Self.txt"), BasicString("alias.txt"));
    });
    EXPECT_EQ(ReadFileText("Self.txt"), "keep me");
    struct stat st {};
    ASSERT_EQ(::lstat("alias.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(CopyFileByName, AFullMediumLeavesNoTarget) {
    TempDir dir;
    Touch("source.bin", std::string(40000, 'q'));
    // A file size limit stands in for a medium that fills up.
    testsupport::ChildResult r = testsupport::RunInChild([] {
        // SIGXFSZ is ignored so that passing the 10000-byte limit makes the write fail instead of
        // killing the child; the 40000-byte source cannot fit.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10000, 10000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CopyFileByName(BasicString("source.bin"), BasicString("target.bin"));
        // The child exits with 1 if a target remains and 0 if none does.
        std::_Exit(::access("target.bin", F_OK) == 0 ? 1 : 0);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"source.bin"});

    // Also when the target reused a file whose name differs only in case: no
    // cut-off copy is left under that name.
    Touch("TARGET.BIN", "old");
    r = testsupport::RunInChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10000, 10000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CopyFileByName(BasicString("source.bin"), BasicString("target.bin"));
    });
    ASSERT_TRUE(r.exited);
    // The earlier TARGET.BIN is gone as well: the listing holds only the source.
    EXPECT_EQ(FolderEntries("."), std::vector<std::string>{"source.bin"});
}

}  // namespace
