#include "files/line_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <limits>
#include <string>

#include "files/media_archive.h"
#include "runtime/engine_singletons.h"
#include "runtime/error_state.h"
#include "tests/support/archive_packer.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::BytesOf;
using testsupport::CaptureStdout;
using testsupport::ReadFileBytes;
using testsupport::ReadFileText;
using testsupport::WriteFileBytes;

class LineFileTest : public ::testing::Test {
protected:
    void SetUp() override { gErrorState.errorCode = 0; }
    // TearDown runs before the fixture's members are destroyed, so a pending file is flushed while
    // dir_ still exists.
    void TearDown() override { CaptureStdout([] { FlushLineFile(); }); }

    std::string Get(const char* name, BasicNumber line) {
        std::string text;
        CaptureStdout([&] { text = CmdLineFileGet(BasicString(name), line).CStr(); });
        return text;
    }
    void Put(const char* name, BasicNumber line, const std::string& text) {
        CaptureStdout([&] { LineFilePutText(BasicString(name), line, BasicString(text.c_str())); });
    }
    void Flush() { CaptureStdout([] { FlushLineFile(); }); }

    testsupport::TempDir dir_;
};

TEST_F(LineFileTest, PutsAreWrittenBackWithEmptyLinesBetween) {
    Put("new.txt", 0, "first");
    Put("new.txt", 5.9, "sixth");
    CaptureStdout([] { LineFilePutNumber(BasicString("new.txt"), 2, 0.5); });
    Flush();
    EXPECT_EQ(ReadFileText("new.txt"), "first\r\n\r\n.5\r\n\r\n\r\nsixth\r\n");
    // Unchanged files are not written again.
    WriteFileBytes("new.txt", BytesOf("a\nb\n"));
    // The get answers from the text now on disk, not from the lines written before.
    EXPECT_EQ(Get("new.txt", 1), "b");
    Flush();
    EXPECT_EQ(ReadFileText("new.txt"), "a\nb\n");
}

TEST_F(LineFileTest, GetsAnswerTheLineOrAWord) {
    WriteFileBytes("two.txt", BytesOf("12.5\r\n   \r\n\t\r\nlast  \x01\x1f"));
    EXPECT_EQ(Get("two.txt", 0), "12.5");
    EXPECT_EQ(Get("two.txt", 1), "   ");
    EXPECT_EQ(Get("two.txt", 2), "NO_DATA");
    EXPECT_EQ(Get("two.txt", 3), "last  ");
    EXPECT_EQ(Get("two.txt", 4), "NO_DATA");
    EXPECT_EQ(Get("two.txt", 255), "NO_DATA");
    EXPECT_EQ(gErrorState.errorCode, 0);
    EXPECT_EQ(LineFileGetNumber(BasicString("two.txt"), 0), 12.5);
    // A line that answers NO_DATA reads as the number 0.
    EXPECT_EQ(LineFileGetNumber(BasicString("two.txt"), 2), 0);

    // Bad line numbers set code 7 and the program goes on.
    EXPECT_EQ(Get("two.txt", 256), "NO_DATA");
    EXPECT_EQ(gErrorState.errorCode, 7);
    gErrorState.errorCode = 0;
    EXPECT_EQ(Get("two.txt", -1), "NO_DATA");
    EXPECT_EQ(gErrorState.errorCode, 7);
    gErrorState.errorCode = 0;
    Put("two.txt", 300, "x");
    EXPECT_EQ(gErrorState.errorCode, 7);
    EXPECT_EQ(gLineFile.dirty, 0);
}

TEST_F(LineFileTest, ANotANumberLineIsABadLineNumberNotLineZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WriteFileBytes("kept.txt", BytesOf("zero\r\none\r\n"));
    EXPECT_EQ(Get("kept.txt", nan), "NO_DATA");
    EXPECT_EQ(gErrorState.errorCode, 7);
    gErrorState.errorCode = 0;

    Put("kept.txt", nan, "overwritten");
    EXPECT_EQ(gErrorState.errorCode, 7);
    gErrorState.errorCode = 0;
    CaptureStdout([&] { LineFilePutNumber(BasicString("kept.txt"), nan, 5); });
    EXPECT_EQ(gErrorState.errorCode, 7);
    EXPECT_EQ(gLineFile.dirty, 0);
    Flush();
    EXPECT_EQ(ReadFileText("kept.txt"), "zero\r\none\r\n") << "line 0 is untouched";
}

TEST_F(LineFileTest, AMissingFileAnswersNoFileOnceAndCanBeCreated) {
    // The first get of a missing file sets code 3. The file is then held empty, so the second get
    // answers NO_DATA and a put can fill it.
    EXPECT_EQ(Get("missing.txt", 0), "NO_FILE");
    EXPECT_EQ(gErrorState.errorCode, 3);
    EXPECT_EQ(Get("missing.txt", 0), "NO_DATA");
    Put("missing.txt", 1, "made");
    Flush();
    EXPECT_EQ(ReadFileText("missing.txt"), "\r\nmade\r\n");

    // A loaded empty file changed at line 0 is written back as that line.
    WriteFileBytes("empty.txt", {});
    Put("empty.txt", 0, "only");
    Flush();
    EXPECT_EQ(ReadFileText("empty.txt"), "only\r\n");
}

TEST_F(LineFileTest, NamingTheFileInAnotherCaseWritesBackAndReloads) {
    WriteFileBytes("Case.txt", BytesOf("one\r\n"));
    Put("Case.txt", 1, "two");
    EXPECT_EQ(Get("CASE.TXT", 1), "two");
    EXPECT_EQ(ReadFileText("Case.txt"), "one\r\ntwo\r\n");
    EXPECT_STREQ(gLineFile.name.CStr(), "CASE.TXT");
}

TEST_F(LineFileTest, LinesBeyondTheSlotsAndLongLinesSurvive) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    const std::string longLine(3000, 'w');
    text += longLine + "\r\n";
    WriteFileBytes("big.txt", BytesOf(text));
    EXPECT_EQ(Get("big.txt", 255), "line 255");
    Put("big.txt", 0, std::string(2000, 'p'));
    Flush();
    std::string expected = std::string(2000, 'p') + "\r\n" + text.substr(text.find("line 1\r\n"));
    EXPECT_EQ(ReadFileText("big.txt"), expected);
}

TEST_F(LineFileTest, AFileFromTheArchiveIsWrittenBackUnderItsOwnName) {
    WriteFileBytes("media.vdl", testsupport::PackArchive({testsupport::PackedMember{
                                    "packed.txt", testsupport::StoreMember(BytesOf("p0\r\np1\r\n")), {}, {}}}));
    dir_.UseAsTmpdir();
    MediaArchive record;
    record.archivePath.AssignText("media.vdl");
    DataArchive = &record;
    // packed.txt is not on disk, so it comes from the archive member; Flush writes all three lines
    // to packed.txt in the working folder.
    EXPECT_EQ(Get("packed.txt", 1), "p1");
    Put("packed.txt", 2, "p2");
    Flush();
    DataArchive = nullptr;
    EXPECT_EQ(ReadFileText("packed.txt"), "p0\r\np1\r\np2\r\n");
}

}  // namespace
