// The desktop host's processes: command lines split by the desktop's rules,
// programs started directly (never through a shell) and waited for, and the
// program's path and temporary folder.
#include "host/win32/host_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using win32host::SplitCommandLine;
using Args = std::vector<std::string>;

TEST(DesktopCommandLine, SplitsByTheDesktopsRules) {
    struct Case {
        const char* line;
        Args arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog a b", {"prog", "a", "b"}},
        {"  prog \t a  ", {"prog", "a"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"a\"\"b\"", {"prog", "a\"b"}},
        {"prog a\\\"b", {"prog", "a\"b"}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
        {"prog C:\\dir\\file.txt", {"prog", "C:\\dir\\file.txt"}},
        {"prog \"unterminated arg", {"prog", "unterminated arg"}},
        {"prog a;b|c&&d $(x) `y` >out <in *", {"prog", "a;b|c&&d", "$(x)", "`y`", ">out", "<in", "*"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

TEST(DesktopCommandLine, ShellCharactersReachTheProgramAsTheyAre) {
    testsupport::TempDir dir;
    // The test's folder is the working directory: a shell would make "b" there.
    const std::string made = dir.Path() + "/a;touch b";
    // The quotes keep the path, which has a space in it, as one argument to touch. The semicolon
    // reaches touch as part of the file name, so touch makes exactly that file.
    const long pid = win32host::StartProgram(SplitCommandLine("touch \"" + made + "\""));
    ASSERT_GT(pid, 0);
    std::uint32_t code = 99;
    ASSERT_TRUE(win32host::WaitForProgram(pid, code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/b"));
}

TEST(DesktopCommandLine, ExitStatusesAndProgramsThatCannotStart) {
    struct Case {
        const char* line;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"true", 0},
        {"false", 1},
        {"ls /no/such/folder/here", 2},
    };
    // StartProgram gives a positive process id, and WaitForProgram reports the exit status: ls
    // returns 2 for a missing path.
    for (const Case& c : cases) {
        const long pid = win32host::StartProgram(SplitCommandLine(c.line));
        ASSERT_GT(pid, 0) << c.line;
        std::uint32_t code = 12345;
        ASSERT_TRUE(win32host::WaitForProgram(pid, code)) << c.line;
        EXPECT_EQ(code, c.code) << c.line;
    }
    // A program a signal ends: 128 + the signal.
    const long sleeper = win32host::StartProgram({"sleep", "5"});
    ASSERT_GT(sleeper, 0);
    ::kill(static_cast<pid_t>(sleeper), SIGTERM);
    std::uint32_t killed = 0;
    ASSERT_TRUE(win32host::WaitForProgram(sleeper, killed));
    EXPECT_EQ(killed, 128u + SIGTERM);

    // An empty list, an empty name or a program that cannot be found fails at the start with -1,
    // not later as an exit status.
    EXPECT_EQ(win32host::StartProgram({}), -1);
    EXPECT_EQ(win32host::StartProgram({""}), -1);
    EXPECT_EQ(win32host::StartProgram({"no-such-program-anywhere-here"}), -1);
    std::uint32_t code = 0;
    // Process 1 is not a child of the test, so there is nothing to wait for.
    EXPECT_FALSE(win32host::WaitForProgram(1, code)) << "not a child";
}

TEST(ProgramFiles, PathOfTheProgramAndTheTemporaryFolder) {
    char target[4096];
    // readlink does not end the text with a null, so only its n bytes make the string. One byte is
    // held back from the buffer.
    const ssize_t n = ::readlink("/proc/self/exe", target, sizeof target - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(win32host::ProgramFilePath(), std::string(target, static_cast<std::size_t>(n)));

    // The environment is shared by the whole process, so TMPDIR is saved here and put back at the
    // end.
    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    struct Case {
        const char* tmpdir;  // null: unset
        const char* folder;
    };
    // Unset and empty both fall back to /tmp/. Trailing slashes fold into one, and a bare / stays
    // /.
    const Case cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/x", "/var/x/"}, {"/var/x///", "/var/x/"},
                          {"/", "/"}};
    for (const Case& c : cases) {
        if (c.tmpdir)
            ::setenv("TMPDIR", c.tmpdir, 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(win32host::TemporaryFolder(), c.folder) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
    if (saved)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

}  // namespace
