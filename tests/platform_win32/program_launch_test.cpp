// The desktop's file requester and shell command: the filter cut and split,
// the answer of the host's dialog, the working folder kept, and programs
// started without a shell, waited for or not.
#include "platform/win32/program_launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/program_end.h"
#include "tests/support/temp_dir.h"

namespace {

// Read before and after the requester so the test can tell whether it left the process's working
// folder where it found it.
std::string Cwd() { return std::filesystem::current_path().string(); }

TEST(FileRequester, TheFilterIsCutAndSplitIntoPairs) {
    // An empty filter gives only the two closing NUL bytes. Each '|' becomes a NUL, so the 22
    // characters of "Pictures|*.bmp|All|*.*" plus two closing NULs make 24 bytes.
    EXPECT_EQ(RequesterFilterList(BasicString("")), std::string("\0\0", 2));
    EXPECT_EQ(RequesterFilterList(BasicString("Pictures|*.bmp|All|*.*")), std::string("Pictures\0*.bmp\0All\0*.*\0\0", 24));
    const std::string longFilter(5000, 'x');
    const std::string list = RequesterFilterList(BasicString(longFilter.c_str()));
    // The 5000-byte filter is cut to its first 1023 bytes, and the two closing NULs make the list
    // 1025 bytes long.
    EXPECT_EQ(list.size(), 1023u + 2) << "at most 1023 bytes of the text";
    EXPECT_EQ(list.substr(0, 1023), std::string(1023, 'x'));
}

TEST(FileRequester, AnswersFromTheEnvironmentAndKeepsTheWorkingFolder) {
    testsupport::TempDir dir;
    const std::string before = Cwd();
    ::unsetenv("GAME_FILE_DIALOG");
    // With the variable unset, both the open request (1) and the save request (0) answer
    // "NO_FILE".
    EXPECT_STREQ(CmdRequestFile(1, BasicString("All|*.*")).CStr(), "NO_FILE");
    EXPECT_STREQ(CmdRequestFile(0, BasicString("")).CStr(), "NO_FILE") << "a cancelled save dialog";
    ::setenv("GAME_FILE_DIALOG", "C:\\games\\save\\slot1.dat", 1);
    // The variable's backslashes come back as forward slashes, and a filter made of 3000 '|'
    // characters does no harm.
    EXPECT_STREQ(CmdRequestFile(0, BasicString(std::string(3000, '|').c_str())).CStr(), "C:/games/save/slot1.dat");
    ::unsetenv("GAME_FILE_DIALOG");
    EXPECT_EQ(Cwd(), before);
}

TEST(ShellCommand, StartsProgramsWithoutAShell) {
    testsupport::TempDir dir;
    BasicNumber code = -5;
    // The code starts at -5 so the test can see that it was written. The quoted argument stays one
    // word with its ';', and $HOME is passed as written, so touch makes exactly those two files.
    EXPECT_EQ(CmdShellCommand(BasicString("touch \"one;touch two\" $HOME"), 1, 1, code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "one;touch two"));
    EXPECT_TRUE(std::filesystem::exists(dir / "$HOME")) << "no variables are expanded";
    EXPECT_FALSE(std::filesystem::exists(dir / "two"));

    EXPECT_EQ(CmdShellCommand(BasicString("false"), 1, 0, code), 1);
    EXPECT_EQ(code, 1) << "the exit status when waited for";
    code = -5;
    // With the second argument 0 the call returns 1 at once and sets the code to 0, without the
    // sleep's status.
    EXPECT_EQ(CmdShellCommand(BasicString("sleep 0.2"), 0, 0, code), 1) << "not waited for: at once";
    EXPECT_EQ(code, 0);
    // A program that cannot be started returns 0 and sets the code to 0. Empty and blank commands
    // also return 0.
    EXPECT_EQ(CmdShellCommand(BasicString("no-such-program-here --x"), 1, 1, code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(CmdShellCommand(BasicString(""), 1, 1, code), 0);
    EXPECT_EQ(CmdShellCommand(BasicString("   "), 0, 1, code), 0);
}

}  // namespace
