// The pocket device's small routines: the sub-text search, the matrix product
// and starting another program.
#include "platform/wince/wince_routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "host/wince/wince_device.h"
#include "host/wince/wince_process.h"
#include "tests/platform/wince/wince_test_support.h"

namespace {

TEST(FindSubstring, FindsTheFirstPlaceByteForByte) {
    struct Case {
        const char* text;
        const char* sought;
        int at;  // -1: not found
    };
    const Case cases[] = {
        {"abcabc", "ca", 2}, {"abcabc", "", 0}, {"", "", 0},      {"", "a", -1},     {"abc", "abcd", -1},
        {"aab", "ab", 1},    {"abc", "C", -1},  {"xyzxyz", "yzx", 1}, {"abc", "c", 2}, {"a\xE9", "\xE9", 1},
    };
    for (const Case& c : cases) {
        const char* found = FindSubstring(c.text, c.sought);
        EXPECT_EQ(found ? static_cast<int>(found - c.text) : -1, c.at) << c.text << " / " << c.sought;
    }
}

TEST(MulMatrix4, MultipliesColumnMajorAlsoInPlace) {
    // a: rows 1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 16, column by column.
    float a[16], b[16], out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[4 * c + r] = static_cast<float>(4 * r + c + 1);
            b[4 * c + r] = r == c ? 2.0f : 0.0f;
        }
    b[4 * 3 + 0] = 1;  // a translation by x = 1 in b's last column
    MulMatrix4(out, a, b);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out[4 * c + r], 2 * a[4 * c + r]) << r << "," << c;
        EXPECT_EQ(out[12 + r], a[r] + 2 * a[12 + r]) << r;
    }
    float inPlace[16];
    std::copy(a, a + 16, inPlace);
    MulMatrix4(inPlace, inPlace, b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace[i], out[i]) << i;
}

class LaunchProgramTest : public wincetest::PocketDevice {};

TEST_F(LaunchProgramTest, StartsAreRecordedAndRunOnlyWhenAsked) {
    LaunchProgram(u"\\Windows\\none.exe", u"x");
    LaunchProgram(u"\\Temp", u"");  // a folder is no program
    // A program on the device: it writes its arguments, one a line.
    const std::string program = device_.HostPath("Temp/tool.sh");
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/args.txt\"\n";
    ::chmod(program.c_str(), 0755);
    LaunchProgram(u"\\Temp\\tool.sh", u"one; two $(three)");
    const auto& starts = wcehost::Device().programStarts;
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].program, "\\Windows\\none.exe");
    EXPECT_EQ(starts[2].commandLine, "one; two $(three)");
    for (const auto& s : starts) EXPECT_FALSE(s.ran);
    wcehost::WaitForStartedPrograms();
    EXPECT_FALSE(std::ifstream(device_.HostPath("Temp/args.txt")).good()) << "nothing ran";

    // Asked to, the program runs with the command line as its one argument,
    // no shell reading it.
    wcehost::Device().runPrograms = true;
    LaunchProgram(u"\\temp\\TOOL.sh", u"one; two $(three)");
    wcehost::WaitForStartedPrograms();
    ASSERT_TRUE(starts.back().ran);
    std::ostringstream args;
    args << std::ifstream(device_.HostPath("Temp/args.txt")).rdbuf();
    EXPECT_EQ(args.str(), "[one; two $(three)]\n");
}

}  // namespace
