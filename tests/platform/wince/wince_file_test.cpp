// The pocket device's file layer: names against the working folder, the file
// record, the error log, IntToText, and the file-opening and log roles.
#include "platform/wince/wince_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "files/file_access.h"
#include "files/media_archive.h"
#include "files/private_temp_folder.h"
#include "host/common/wide_names.h"
#include "host/wince/wince_files.h"
#include "runtime/engine_log.h"
#include "tests/platform/wince/wince_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

// The fixture's helpers write host files under the device root and resolve names through the same
// call the file layer uses.
class FileLayer : public wincetest::PocketDevice {
protected:
    void Put(const std::string& inRoot, const std::string& bytes) {
        std::ofstream(device_.HostPath(inRoot), std::ios::binary) << bytes;
    }
    static std::string Resolved(const char* name) {
        std::string out;
        // The expectation names the input that failed; the helper still returns out, which a
        // failed call leaves empty.
        EXPECT_TRUE(MakeFilePathText(name, out)) << name;
        return out;
    }
    static void Program(const std::string& path) {
        wcehost::Device().programPath = path;
        // Emptying the stored working folder makes the lookups below derive it again from the new
        // program path.
        WorkingDir[0] = 0;
    }
};

TEST_F(FileLayer, NamesResolveAgainstTheWorkingFolder) {
    ASSERT_EQ(SetWorkingDirText("\\Storage Card\\Game"), 1);
    // A relative name is joined to the working folder with a backslash, and its forward slashes
    // become backslashes.
    EXPECT_EQ(Resolved("data/level1.txt"), "\\Storage Card\\Game\\data\\level1.txt");
    // A leading slash or backslash roots the name at the device root, ignoring the working folder;
    // a drive prefix is kept as given.
    EXPECT_EQ(Resolved("/data/x.txt"), "\\data\\x.txt");
    EXPECT_EQ(Resolved("\\x"), "\\x");
    EXPECT_EQ(Resolved("C:/x"), "C:\\x");
    std::u16string wide;
    // The byte 0xE9 alone is not valid UTF-8, so the last unit shows that no decoding takes place.
    ASSERT_TRUE(MakeFilePath("a\xE9", wide));
    EXPECT_EQ(wide.back(), 0xE9) << "widened byte by byte";
}

TEST_F(FileLayer, TheProgramFolderIsCutAtItsLastSeparator) {
    struct Case {
        const char* program;
        const char* folder;
        const char* text;
    };
    // Each case gives the folder as stored (backslashes, no trailing separator) and its text form,
    // with forward slashes and one trailing slash.
    const Case cases[] = {
        {"\\Program Files\\Game\\game.exe", "\\Program Files\\Game", "/Program Files/Game/"},
        // A program in the root: the root is the empty text, names land in it.
        {"\\game.exe", "", "/"},
        {"/game.exe", "", "/"},
    };
    for (const Case& c : cases) {
        Program(c.program);
        EXPECT_EQ(GetWorkingDir(), c.folder) << c.program;
        EXPECT_STREQ(GetWorkingDirText().CStr(), c.text) << c.program;
    }
    Program("\\game.exe");
    // With the root as working folder, a relative name gets a single leading backslash, not two.
    EXPECT_EQ(Resolved("name"), "\\name");
}

TEST_F(FileLayer, SetWorkingDirStoresRefusesAndLeavesOneSeparatorOff) {
    // One trailing separator is dropped before the folder is stored.
    EXPECT_EQ(SetWorkingDir(BasicString("\\My Documents\\")), 1);
    EXPECT_STREQ(WorkingDir, "\\My Documents");
    // From \A// only the last slash is dropped; the text form then turns the stored backslash into
    // a slash and keeps the other one, giving /A/.
    EXPECT_EQ(SetWorkingDirText("\\A//"), 1);
    EXPECT_STREQ(WorkingDir, "\\A/");
    EXPECT_STREQ(GetWorkingDirText().CStr(), "/A/");
    // 259 characters fit, 260 do not (one trailing separator aside).
    const std::string fits = "\\" + std::string(258, 'f');
    // fits is one backslash plus 258 letters, 259 characters in all.
    EXPECT_EQ(SetWorkingDirText(fits.c_str()), 1);
    EXPECT_EQ(std::string(WorkingDir), fits);
    // With a trailing backslash it is 260 characters, accepted because that separator is dropped
    // first.
    EXPECT_EQ(SetWorkingDirText((fits + "\\").c_str()), 1);
    const std::string tooLong = "\\" + std::string(259, 'g');
    // 260 characters with no separator to drop are refused with 0.
    EXPECT_EQ(SetWorkingDir(BasicString(tooLong.c_str())), 0);
    EXPECT_EQ(std::string(WorkingDir), fits) << "refused, not cut";
}

TEST_F(FileLayer, ResolvedNamesAtTheirLimit) {
    Program("\\game.exe");
    // "\" + name: 1023 characters resolve, 1024 do not, and such a file does
    // not open.
    const std::string longest(1022, 'n'), tooLong(1023, 'n');
    std::string out;
    // One backslash plus 1022 letters makes 1023 characters.
    EXPECT_TRUE(MakeFilePathText(longest.c_str(), out));
    EXPECT_EQ(out.size(), 1023u);
    // One more letter would give 1024; the call fails and clears out rather than leaving a cut
    // path.
    EXPECT_FALSE(MakeFilePathText(tooLong.c_str(), out));
    EXPECT_TRUE(out.empty());
    WinCeFile f;
    // Opening, opening for writing and removing each fail on the over-long name, just as the
    // resolution does.
    EXPECT_FALSE(f.Open(tooLong.c_str(), WinCeFile::Mode::Create));
    EXPECT_EQ(OpenFileForWriting(tooLong.c_str()), nullptr);
    EXPECT_EQ(RemoveFile(tooLong.c_str()), -1);
    // A program folder too long for the working folder leaves it empty, and
    // names still resolve against the folder computed afresh.
    const std::string deep = "\\" + std::string(300, 'd') + "\\game.exe";
    wcehost::Device().programPath = deep;
    // This program folder is 301 characters, over the 259 the working folder holds, so the store
    // is refused and the emptied folder stays empty.
    EXPECT_EQ(SetWorkingDirText(ProgramFolder().c_str()), 0);
    EXPECT_STREQ(WorkingDir, "");
    // The resolved name, 303 characters, is within the 1023 limit, so it still comes out whole.
    EXPECT_EQ(Resolved("x"), "\\" + std::string(300, 'd') + "\\x");
}

TEST_F(FileLayer, ReadLineTakesLinesInChunks) {
    Program("\\game.exe");
    // Six bytes: ab, CR LF, then cd with no line end.
    Put("lines.txt", "ab\r\ncd");
    WinCeFile f;
    ASSERT_TRUE(f.Open("lines.txt", WinCeFile::Mode::Read));
    EXPECT_EQ(f.size, 6u);
    char buffer[200];
    // The CR LF pair is consumed and not copied into the buffer.
    ASSERT_EQ(f.ReadLine(buffer, 200), 1);
    EXPECT_STREQ(buffer, "ab");
    ASSERT_EQ(f.ReadLine(buffer, 200), 1);
    EXPECT_STREQ(buffer, "cd");
    // The last line came back although no line end followed it; only the next call reports the
    // end.
    EXPECT_EQ(f.ReadLine(buffer, 200), 0);
    EXPECT_EQ(f.position, 7) << "one past the end";
    EXPECT_EQ(f.ReadLine(buffer, 0), 1);

    // A 64-character line, its carriage return ending the first chunk.
    const std::string line(63, 'x');
    // The LF that follows the chunk's closing carriage return still pairs with it, so the second
    // read gives next and not an empty line.
    Put("long.txt", line + "\r\nnext\n");
    ASSERT_TRUE(f.Open("long.txt", WinCeFile::Mode::Read));
    ASSERT_EQ(f.ReadLine(buffer, 200), 1);
    EXPECT_EQ(std::string(buffer), line);
    ASSERT_EQ(f.ReadLine(buffer, 200), 1);
    EXPECT_STREQ(buffer, "next");
    // A line longer than the room comes back cut, without its end.
    Put("cut.txt", std::string(100, 'y') + "\n");
    ASSERT_TRUE(f.Open("cut.txt", WinCeFile::Mode::Read));
    char small[70];
    // All 70 bytes of room are filled with letters and no terminating zero is written, so the
    // whole buffer is compared.
    EXPECT_EQ(f.ReadLine(small, 70), 1);
    EXPECT_EQ(std::string(small, 70), std::string(70, 'y'));
    WinCeFile closed;
    // A file that was never opened reads no line.
    EXPECT_EQ(closed.ReadLine(buffer, 10), 0);
}

TEST_F(FileLayer, NumbersSeekingAndModes) {
    Program("\\game.exe");
    // Bytes 01 02 03 84 FE FF, read little-endian below.
    Put("n.bin", std::string("\x01\x02\x03\x84\xFE\xFF", 6));
    WinCeFile f;
    ASSERT_TRUE(f.Open("N.BIN", WinCeFile::Mode::Read)) << "the device's names ignore case";
    std::int32_t v = 0;
    ASSERT_EQ(f.ReadInt32(v), 1);
    // The first four bytes give 0x84030201, negative as a signed 32-bit value.
    EXPECT_EQ(v, static_cast<std::int32_t>(0x84030201u));
    std::int16_t s = 0;
    ASSERT_EQ(f.ReadInt16(s), 1);
    // FE FF gives 0xFFFE, which is -2.
    EXPECT_EQ(s, -2);
    // Only six bytes exist, so a 4-byte read from position 6 fails.
    EXPECT_EQ(f.ReadUInt32(reinterpret_cast<std::uint32_t&>(v)), 0);
    EXPECT_EQ(f.position, 10) << "the position grows even when the read fails";
    // Origin 2 counts from the end: 6 - 4 = 2.
    EXPECT_EQ(f.Seek(-4, 2), 1);
    EXPECT_EQ(f.position, 2);
    ASSERT_EQ(f.ReadInt16(s), 1);
    // Bytes 03 84 at offsets 2 and 3 give 0x8403.
    EXPECT_EQ(s, static_cast<std::int16_t>(0x8403));
    f.Close();
    // On a closed file the seek reports 0 but still stores the position.
    EXPECT_EQ(f.Seek(5, 0), 0);
    EXPECT_EQ(f.position, 5);

    // Create empties, append adds at the end; no open shares the file.
    ASSERT_TRUE(f.Open("out.bin", WinCeFile::Mode::Create));
    WinCeFile second;
    // While f holds out.bin open for creation, a second open of it is refused.
    EXPECT_FALSE(second.Open("out.bin", WinCeFile::Mode::Read));
    EXPECT_EQ(f.Write("abc", 3), 1);
    f.Close();
    ASSERT_TRUE(f.Open("out.bin", WinCeFile::Mode::Append));
    EXPECT_EQ(f.Write("de", 2), 1);
    f.Close();
    ASSERT_TRUE(f.Open("out.bin", WinCeFile::Mode::Read));
    // Three bytes from the create plus two appended make 5.
    EXPECT_EQ(f.size, 5u);
    // A failed open leaves f closed, although it held out.bin open before.
    EXPECT_FALSE(f.Open("missing.bin", WinCeFile::Mode::Read));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileLayer, TheErrorLogHoldsCrLfLinesAndGivesUpQuietly) {
    LogLine("A");
    // A null pointer is logged as the word NULL, and an empty text as an empty line.
    LogLine(nullptr);
    LogLine("");
    LogFormat("%d and %s\n", 5, "more");
    LogFormat("two\nlines\n");
    // Each line ends with CR LF, and an LF inside a formatted text becomes CR LF too.
    EXPECT_EQ(device_.LogText(), "A\r\nNULL\r\n\r\n5 and more\r\ntwo\r\nlines\r\n");
    // Held by another writer: five tries 100 ms apart, then the line is lost.
    WinCeFile holder;
    ASSERT_TRUE(holder.Open(kErrorLogName, WinCeFile::Mode::Append));
    const double before = ClockMs();
    LogLine("lost");
    // The test expects exactly 500 ms to pass, which is the five waits and nothing else.
    EXPECT_DOUBLE_EQ(ClockMs() - before, 500.0);
    holder.Close();
    // Once the holder has closed the file, the next line is written again.
    LogLine("kept");
    EXPECT_EQ(device_.LogLines().back(), "kept");
}

TEST_F(FileLayer, IntToTextWritesDecimal) {
    char text[12];
    // The most negative value is written as -2147483647 - 1 because 2147483648 does not fit an
    // int32 literal; its text takes 11 characters plus the terminator, filling text.
    for (auto [value, expected] : {std::pair<std::int32_t, const char*>{-305, "-305"}, {0, "0"}, {7, "7"},
                                   {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}})
        EXPECT_STREQ(IntToText(value, text, 16), expected);
}

TEST_F(FileLayer, TheSharedCodeOpensItsStreamsOnTheDevice) {
    Program("\\Game\\game.exe");
    ::mkdir(device_.HostPath("Game").c_str(), 0755);
    // The relative name lands in the Game folder on the host side, as checked below.
    std::FILE* f = OpenFileForWriting("sub.txt");
    ASSERT_NE(f, nullptr);
    std::fputs("hi", f);
    std::fclose(f);
    EXPECT_TRUE(std::ifstream(device_.HostPath("Game/sub.txt")).good());
    f = OpenFileForReading("SUB.TXT");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Removing a file that is no longer there gives -1.
    EXPECT_EQ(RemoveFile("sub.txt"), 0);
    EXPECT_EQ(RemoveFile("sub.txt"), -1);
    // A path climbing above the device root maps to no host path, shown as the empty text.
    EXPECT_STREQ(HostPathOf("\\..\\etc\\passwd").CStr(), "") << "no way out of the root";

    // The engine's temporary folders lie under the device's \Temp and go away.
    const BasicString folder = MakePrivateTempFolder();
    ASSERT_GT(folder.Length(), 0u);
    // The folder text starts with a backslash path for the device's \Temp, then a slash before the
    // generated part.
    EXPECT_EQ(std::string(folder.CStr()).rfind("\\Temp/media-", 0), 0u) << folder.CStr();
    const std::string file = std::string(folder.CStr()) + "/member.bmp";
    ASSERT_TRUE(WriteNewPrivateFile(file.c_str(), reinterpret_cast<const std::uint8_t*>("x"), 1));
    EXPECT_FALSE(WriteNewPrivateFile(file.c_str(), reinterpret_cast<const std::uint8_t*>("y"), 1)) << "never twice";
    f = OpenFileForReading(file.c_str());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Removing the folder takes its member file with it, leaving \Temp with no entries.
    RemovePrivateTempFolder(folder.CStr());
    EXPECT_EQ(testsupport::FolderEntries(device_.HostPath("Temp")), std::vector<std::string>{});
}

}  // namespace
