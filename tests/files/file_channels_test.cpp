/*
 * Drives the numbered file channels end to end: a channel is opened for writing (mode 0) or
 * reading (mode 1), typed values go out or come in through it, and then it is closed. Each test
 * checks the bytes on disk, the size and position fields in gFileChannels, or the code the program
 * ends with. Channel state is global, so the fixture closes every channel after each test, and
 * opens go through a helper that drops their log output. Bad channel numbers end the program with
 * code 7, reads and writes that cannot be served end it with code 3, and a process exit still
 * writes out buffered channel, INI and line-file data.
 */
#include "files/file_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "files/ini_file.h"
#include "files/line_file.h"
#include "runtime/error_state.h"
#include "tests/support/archive_packer.h"
#include "tests/support/end_report.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_values.h"

namespace {

using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::CaptureStdout;
using testsupport::EndCodeOf;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

using testsupport::kNaN;

class FileChannelTest : public ::testing::Test {
protected:
    // Channels live in the global gFileChannels table, so closing them all here keeps one test's
    // open channel from reaching the next.
    void TearDown() override { CloseAllChannels(); }

    // Returns OpenFileChannel's result, 1 on success and 0 on failure, with the open's log output
    // captured and dropped.
    BasicNumber Open(BasicNumber channel, const char* name, BasicNumber mode) {
        BasicNumber result = 0;
        CaptureStdout([&] { result = OpenFileChannel(channel, BasicString(name), mode); });
        return result;
    }

    // The tests use relative names and list "." expecting only their own files, so they rely on
    // dir_ giving each test an empty working folder.
    testsupport::TempDir dir_;
};

TEST_F(FileChannelTest, WritesKeepTheHandheldsByteOrder) {
    ASSERT_EQ(Open(0, "out.bin", 0), 1);
    // Longs go out as four little-endian bytes: 70000 is 0x00011170, written as 70 11 01 00.
    WriteChannelLong(0, 70000);
    // 4294967296 is one past the largest four-byte value and saturates to FF FF FF FF, while -5
    // becomes zero instead of wrapping.
    WriteChannelLong(0, 4294967296.0);
    WriteChannelLong(0, -5);
    // Bytes treat the two ends differently: -1 becomes 0, but 300 wraps to 300 - 256 = 44 = 0x2C;
    // the word 65537 likewise wraps to 1, written as 01 00.
    WriteChannelByte(0, -1);
    WriteChannelByte(0, 300);
    WriteChannelWord(0, 65537);
    // Each double goes out as two little-endian four-byte halves, more significant half first: 0.1
    // is 0x3FB999999999999A, so 99 99 B9 3F comes before 9A 99 99 99.
    WriteChannelDouble(0, 1.0);
    WriteChannelDouble(0, 0.1);
    // Strings go out as their bare bytes with no length or terminator, so the empty string adds
    // nothing; lines and number lines end with CR LF, and a number line drops the leading zero,
    // writing -0.25 as -.25.
    WriteChannelString(0, BasicString("hi"));
    WriteChannelString(0, BasicString(""));
    WriteChannelLine(0, BasicString("ab"));
    WriteChannelNumberLine(0, 1.5);
    WriteChannelNumberLine(0, -0.25);
    CloseFileChannel(0);

    const Bytes expected = {
        0x70, 0x11, 0x01, 0x00,                          // 70000
        0xFF, 0xFF, 0xFF, 0xFF,                          // saturated
        0x00, 0x00, 0x00, 0x00,                          // negative
        0x00, 0x2C,                                      // bytes -1 and 300
        0x01, 0x00,                                      // word 65537
        0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00,  // 1.0, more significant half first
        0x99, 0x99, 0xB9, 0x3F, 0x9A, 0x99, 0x99, 0x99,  // 0.1
        'h',  'i',                                       //
        'a',  'b',  '\r', '\n',                          //
        '1',  '.',  '5',  '\r', '\n',                    //
        '-',  '.',  '2',  '5',  '\r', '\n',
    };
    EXPECT_EQ(ReadFileBytes("out.bin"), expected);
}

TEST_F(FileChannelTest, ReadsGiveBackWhatWasWritten) {
    WriteFileBytes("in.bin", Bytes{0x70, 0x11, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00,
                                   0x00, 0x00, 0x99, 0x99, 0xB9, 0x3F, 0x9A, 0x99, 0x99, 0x99});
    // The file was written as in.bin but opens as IN.BIN, so reading matches names without regard
    // to case; size is then the file's 23 bytes.
    ASSERT_EQ(Open(2, "IN.BIN", 1), 1);
    EXPECT_EQ(gFileChannels[2].size, 23);
    EXPECT_EQ(ReadChannelLong(2), 70000);
    // Reads are unsigned: FF FF comes back as 65535 and FF as 255, not as -1.
    EXPECT_EQ(ReadChannelWord(2), 65535);
    EXPECT_EQ(ReadChannelByte(2), 255);
    EXPECT_EQ(ReadChannelDouble(2), 1.0);
    // While the last double's eight bytes are still unread the channel is not at its end; once
    // position reaches size, it is.
    EXPECT_EQ(ChannelAtEnd(2), 0);
    EXPECT_EQ(ReadChannelDouble(2), 0.1);
    EXPECT_EQ(gFileChannels[2].position, 23);
    EXPECT_EQ(ChannelAtEnd(2), 1);

    // Round trip of awkward numbers.
    ASSERT_EQ(Open(3, "numbers.bin", 0), 1);
    // Negative zero, a subnormal, infinity and a value with a fractional part check that the
    // double layout is exact; signbit is needed because -0.0 compares equal to 0.0.
    const double values[] = {-0.0, 1e300, -3.25e-310, std::numeric_limits<double>::infinity(), 123456789.125};
    for (double v : values) WriteChannelDouble(3, v);
    CloseFileChannel(3);
    ASSERT_EQ(Open(3, "numbers.bin", 1), 1);
    for (double v : values) {
        double back = ReadChannelDouble(3);
        EXPECT_EQ(std::signbit(back), std::signbit(v));
        EXPECT_EQ(back, v);
    }
}

TEST_F(FileChannelTest, LinesAndBytes) {
    // Lines end at CR LF, and the last line needs no terminator.
    WriteFileBytes("lines.txt", BytesOf("ab\r\ncd"));
    ASSERT_EQ(Open(1, "lines.txt", 1), 1);
    EXPECT_STREQ(ReadChannelLine(1).CStr(), "ab");
    EXPECT_EQ(ChannelAtEnd(1), 0);
    EXPECT_STREQ(ReadChannelLine(1).CStr(), "cd");
    EXPECT_EQ(ChannelAtEnd(1), 1);

    // A line longer than 1024 characters comes back in pieces, so the 1500 x's arrive as 1024 and
    // then 476. A lone LF also ends a line, and a line that is not a number reads as 0.
    WriteFileBytes("long.txt", BytesOf(std::string(1500, 'x') + "\r\n12.5\r\nabc\n"));
    ASSERT_EQ(Open(1, "long.txt", 1), 1);
    EXPECT_EQ(ReadChannelLine(1).Length(), 1024);
    EXPECT_EQ(ReadChannelLine(1).Length(), 476);
    EXPECT_EQ(ReadChannelLineNumber(1), 12.5);
    EXPECT_EQ(ReadChannelLineNumber(1), 0);
    EXPECT_EQ(ChannelAtEnd(1), 1);

    WriteFileBytes("bytes.bin", Bytes{'a', 0, 'b', 'c', 'd', 'e'});
    ASSERT_EQ(Open(1, "bytes.bin", 1), 1);
    // Counts of 0, 0.5 and NaN return empty text without moving the position. 4.9 is cut to 4 and
    // reads 'a', 0, 'b', 'c', whose text shows only up to the zero byte; 2 more bytes then give
    // "de".
    EXPECT_STREQ(ReadChannelBytes(1, 0).CStr(), "");
    EXPECT_STREQ(ReadChannelBytes(1, 0.5).CStr(), "");
    EXPECT_STREQ(ReadChannelBytes(1, kNaN).CStr(), "");
    EXPECT_EQ(gFileChannels[1].position, 0);
    EXPECT_STREQ(ReadChannelBytes(1, 4.9).CStr(), "a");
    EXPECT_STREQ(ReadChannelBytes(1, 2).CStr(), "de");
}

TEST_F(FileChannelTest, OpeningAndChannelNumbers) {
    // A failed open returns 0, and the channel then reports itself at its end.
    EXPECT_EQ(Open(0, "absent.bin", 1), 0);
    EXPECT_EQ(ChannelAtEnd(0), 1);
    // 7.9 is channel 7.
    ASSERT_EQ(Open(7.9, "seven.bin", 0), 1);
    WriteChannelByte(7, 7);
    // Closing cuts the fraction the same way, so 7.5 closes channel 7 and its byte reaches the
    // disk.
    CloseFileChannel(7.5);
    EXPECT_EQ(ReadFileBytes("seven.bin"), Bytes{7});
    // Writing reuses a file whose name differs only in case.
    WriteFileBytes("CASE.BIN", BytesOf("old"));
    ASSERT_EQ(Open(4, "case.bin", 0), 1);
    WriteChannelString(4, BasicString("new"));
    CloseFileChannel(4);
    EXPECT_EQ(ReadFileBytes("CASE.BIN"), BytesOf("new"));
    // The listing holds only these two names: the write went into CASE.BIN without creating
    // case.bin, and the failed read open of absent.bin created nothing.
    EXPECT_EQ(testsupport::FolderEntries("."), (std::vector<std::string>{"CASE.BIN", "seven.bin"}));
}

TEST_F(FileChannelTest, BadChannelsEndTheProgramWithCode7) {
    // Each of these bad numbers ends the program with code 7 whatever the operation. -0.5 is
    // refused even though cutting it toward zero would give 0.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"open 8", [] { OpenFileChannel(8, BasicString("x"), 0); }},
        {"write -0.5", [] { WriteChannelByte(-0.5, 1); }},
        {"read NaN", [] { ReadChannelByte(kNaN); }},
        {"close -1", [] { CloseFileChannel(-1); }},
        {"end test 8", [] { ChannelAtEnd(8); }},
        {"end test NaN", [] { ChannelAtEnd(kNaN); }},
        {"line 1e10", [] { ReadChannelLine(1e10); }},
    };
    for (const auto& [what, body] : cases) EXPECT_EQ(EndCodeOf(body), 7) << what;
}

TEST_F(FileChannelTest, FailedReadsAndWritesEndTheProgramWithCode3) {
    WriteFileBytes("two.bin", Bytes{1, 2});
    WriteFileBytes("lines.txt", BytesOf("ab\r\ncd"));
    // Opens channel 0 with its log output dropped; each case below then fails on that channel.
    auto quiet = [](const char* name, BasicNumber mode) {
        CaptureStdout([&] { OpenFileChannel(0, BasicString(name), mode); });
    };
    // Each case ends the program with code 3: channel 5 was never opened, the mode is the wrong
    // way round, a two-byte file cannot give a four-byte long or three bytes, a third line is
    // asked of a two-line file, or the open of the missing file failed before the read.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"write without a file", [] { WriteChannelByte(5, 1); }},
        {"read without a file", [] { ReadChannelWord(5); }},
        {"read a byte from a file being written", [&] { quiet("w.bin", 0); ReadChannelByte(0); }},
        {"write to a file being read", [&] { quiet("two.bin", 1); WriteChannelByte(0, 1); }},
        {"read past the end", [&] { quiet("two.bin", 1); ReadChannelLong(0); }},
        {"bytes past the end", [&] { quiet("two.bin", 1); ReadChannelBytes(0, 3); }},
        {"a huge byte count", [&] { quiet("two.bin", 1); ReadChannelBytes(0, 1e12); }},
        {"a line after the last", [&] {
             quiet("lines.txt", 1);
             ReadChannelLine(0);
             ReadChannelLine(0);
             ReadChannelLine(0);
         }},
        {"a missing file", [&] { quiet("absent", 1); ReadChannelDouble(0); }},
    };
    for (const auto& [what, body] : cases) EXPECT_EQ(EndCodeOf(body), 3) << what;
}

TEST_F(FileChannelTest, ProcessExitSavesTheIniClosesChannelsAndWritesTheLineFile) {
    // Runs in a child process so exit handling runs without ending the test run; nothing is closed
    // or saved before std::exit.
    testsupport::ChildResult r = testsupport::RunInChild([] {
        IniOpen(BasicString("exit.ini"));
        IniPut(BasicString("S"), BasicString("k"), BasicString("v"));
        OpenFileChannel(3, BasicString("exit.bin"), 0);
        WriteChannelString(3, BasicString("buffered"));
        LineFilePut("exit.txt", 1, "second");
        std::exit(0);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(ReadFileBytes("exit.ini"), BytesOf("[S]\r\nk=v\r\n"));
    EXPECT_EQ(ReadFileBytes("exit.bin"), BytesOf("buffered"));
    EXPECT_EQ(ReadFileBytes("exit.txt"), BytesOf("\r\nsecond\r\n"));
}

}  // namespace
