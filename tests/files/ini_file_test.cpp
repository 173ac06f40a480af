/*
 * Drives the global gIniFile through IniOpen, IniGet, IniPut and Save, then reads the files
 * written back. Loading drops comments, blank lines, empty values and sections without pairs.
 * Section and key names match without regard to case, and anything missing answers NO_DATA. Save
 * writes each section and pair with CRLF endings. Opening another name first writes out a changed
 * INI that has a name. An INI can be read from the data archive yet saved on disk under the
 * requested name.
 */
#include "files/ini_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "files/media_archive.h"
#include "runtime/engine_singletons.h"
#include "tests/support/archive_packer.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::BytesOf;
using testsupport::CaptureStdout;
using testsupport::ReadFileBytes;
using testsupport::ReadFileText;
using testsupport::WriteFileBytes;

class IniTest : public ::testing::Test {
protected:
    // gIniFile outlives each test, so its flag is cleared and its sections released before the
    // next test starts.
    void TearDown() override {
        gIniFile.dirty = 0;
        gIniFile.Release();
    }
    void Open(const char* name) {
        // CaptureStdout keeps what IniOpen prints out of the test's output.
        CaptureStdout([&] { IniOpen(BasicString(name)); });
    }
    std::string Get(const char* section, const char* key) { return IniGet(BasicString(section), BasicString(key)).CStr(); }
    void Put(const char* section, const char* key, const char* value) {
        IniPut(BasicString(section), BasicString(key), BasicString(value));
    }
    // Writes the INI out now, as the next open or program exit would.
    void Save() {
        CaptureStdout([] { gIniFile.Save(); });
    }

    testsupport::TempDir dir_;
};

TEST_F(IniTest, ParsesSectionsPairsAndComments) {
    WriteFileBytes("game.ini", BytesOf("top=before any header\r\n"
                                       "[Game]\r\n"
                                       "  Level = 3\r\n"
                                       "name=Bob Smith  \r\n"
                                       "a b = 1\n"
                                       "a=\n"
                                       "; x=1\n"
                                       "=5\n"
                                       "k = v ; note\n"
                                       "dup=first\n"
                                       "dup=second\n"
                                       "[Empty]\n"
                                       "[ Spaced ]\n"
                                       "s=1\n"
                                       "[Game Options]\n"
                                       "o=2\n"
                                       "[]\n"
                                       "after=empty header\n"));
    Open("game.ini");
    // Pairs before any header belong to the section with the empty name. Spaces around the key and
    // the = sign are trimmed, but a value keeps its trailing spaces.
    EXPECT_EQ(Get("", "top"), "before any header");
    EXPECT_EQ(Get("GAME", "level"), "3");
    EXPECT_EQ(Get("Game", "name"), "Bob Smith  ");
    // An empty value loads no pair, while an empty key does load. A semicolon after a value stays
    // part of it, and for a duplicate key the first pair wins.
    EXPECT_EQ(Get("Game", "a"), "NO_DATA");
    EXPECT_EQ(Get("Game", ";"), "NO_DATA");
    EXPECT_EQ(Get("Game", ""), "5");
    EXPECT_EQ(Get("Game", "k"), "v ; note");
    EXPECT_EQ(Get("Game", "dup"), "first");
    EXPECT_EQ(Get("Empty", "s"), "NO_DATA");
    // Spaces inside the brackets are trimmed from the header's name.
    EXPECT_EQ(Get("Spaced", "s"), "1");
    EXPECT_EQ(Get("Missing", "s"), "NO_DATA");
    // "[Game Options]" names a second section Game, which lookups never reach;
    // an empty header keeps the name before it.
    EXPECT_EQ(Get("Game", "o"), "NO_DATA");
    ASSERT_EQ(gIniFile.sections.count, 5);
    EXPECT_STREQ(gIniFile.sections[3].name.CStr(), "Game");
    EXPECT_STREQ(gIniFile.sections[4].name.CStr(), "Game");
    EXPECT_STREQ(gIniFile.sections[4].keys[0].key.CStr(), "after");
    // The section array grows in steps of 16 from a minimum of 8, and loading leaves the INI
    // clean.
    EXPECT_EQ(gIniFile.sections.growStep, 16);
    EXPECT_EQ(gIniFile.sections.minCapacity, 8);
    EXPECT_EQ(gIniFile.dirty, 0);
}

TEST_F(IniTest, ALineEndsAtItsFirstNulByte) {
    using namespace std::string_literals;
    WriteFileBytes("nul.ini", BytesOf("[S]\n"
                                      "k=\0x\n"       // the value is empty: the pair is not loaded
                                      "j\0=v\n"       // the key ends the line: no pair
                                      "m=kept\0lost\n"
                                      "[T\0ail]\n"
                                      "t=1\n"s));
    Open("nul.ini");
    EXPECT_EQ(Get("S", "k"), "NO_DATA");
    EXPECT_EQ(Get("S", "j"), "NO_DATA");
    EXPECT_EQ(Get("S", "m"), "kept");
    // [T\0ail] loses its closing bracket at the NUL, yet it still names section T.
    EXPECT_EQ(Get("T", "t"), "1");
    ASSERT_EQ(gIniFile.sections.count, 2);
    // Only m survives in section S.
    EXPECT_EQ(gIniFile.sections[0].keys.count, 1);
}

TEST_F(IniTest, SavesSectionsAndPairsInOrder) {
    WriteFileBytes("save.ini", BytesOf("; comment\n[A]\nx=1\n\n[B]\n[C]\ny = 2\n"));
    Open("save.ini");
    // Section names match without regard to case, so new joins section A after x.
    Put("a", "new", "n");
    Save();
    // The comment, the blank line and the pairless [B] are not written, and y = 2 loses its
    // spaces.
    EXPECT_EQ(ReadFileText("save.ini"), "[A]\r\nx=1\r\nnew=n\r\n[C]\r\ny=2\r\n");
    // Saving keeps the INI dirty.
    EXPECT_EQ(gIniFile.dirty, 1);
}

TEST_F(IniTest, PutChangesAddsAndRemoves) {
    // fresh.ini does not exist, so the INI opens empty under that name.
    Open("fresh.ini");
    Put("S", "k", "1");
    Put("s", "K", "2");     // replaces
    Put("S", "gone", "x");
    Put("S", "gone", "");   // removes; the last pair moves into its place
    Put("S", "empty", "");  // a missing key is added with an empty value
    Put("T", "t", "3");
    Put("U", "u", "4");
    Put("t", "", "");       // removes section T; U moves into its place
    Put("none", "", "");    // nothing to remove
    EXPECT_EQ(Get("S", "k"), "2");
    EXPECT_EQ(Get("S", "empty"), "");
    EXPECT_EQ(Get("T", "t"), "NO_DATA");
    Save();
    EXPECT_EQ(ReadFileText("fresh.ini"), "[S]\r\nk=2\r\nempty=\r\n[U]\r\nu=4\r\n");
    // After a reload the empty value is gone.
    Open("fresh.ini");
    EXPECT_EQ(Get("S", "empty"), "NO_DATA");
    EXPECT_EQ(gIniFile.dirty, 0);
}

TEST_F(IniTest, OpenSavesTheChangedIniFirstAndAnUnnamedIniIsNeverSaved) {
    // Open does not save an INI that has no name, so the Early change is dropped and first.ini is
    // never made.
    Put("Early", "k", "v");  // no name yet
    Open("first.ini");
    EXPECT_EQ(::access("first.ini", F_OK), -1);
    Put("One", "k", "v");
    // The changed first.ini is written before second.ini loads; second.ini is missing, so the INI
    // starts empty under its name.
    Open("second.ini");
    EXPECT_EQ(ReadFileText("first.ini"), "[One]\r\nk=v\r\n");
    EXPECT_EQ(Get("One", "k"), "NO_DATA");
    EXPECT_STREQ(gIniFile.name.CStr(), "second.ini");
}

TEST_F(IniTest, LongValuesSurviveALoadAndASave) {
    // A 3000-byte value must come through both a load and a save whole.
    const std::string value(3000, 'v');
    WriteFileBytes("long.ini", BytesOf("[L]\r\nkey=" + value + "\r\nnext=1\r\n"));
    Open("long.ini");
    EXPECT_EQ(Get("L", "key"), value);
    Put("L", "next", "2");
    Save();
    EXPECT_EQ(ReadFileText("long.ini"), "[L]\r\nkey=" + value + "\r\nnext=2\r\n");
}

TEST_F(IniTest, AnIniFromTheArchiveIsSavedUnderTheAskedName) {
    WriteFileBytes("media.vdl",
                   testsupport::PackArchive({testsupport::PackedMember{
                       "packed.ini", testsupport::StoreMember(BytesOf("[P]\r\nk=archived\r\n")), {}, {}}}));
    // The test folder becomes the place where archive members are extracted. DataArchive points at
    // the record only while the INI is read and saved.
    dir_.UseAsTmpdir();
    MediaArchive record;
    record.archivePath.AssignText("media.vdl");
    DataArchive = &record;
    // Packed.ini is not on disk, so it comes from the member packed.ini, matched without regard to
    // case, while the INI keeps the name as asked.
    Open("Packed.ini");
    EXPECT_EQ(Get("p", "K"), "archived");
    EXPECT_STREQ(gIniFile.name.CStr(), "Packed.ini");
    Put("P", "k", "changed");
    Save();
    DataArchive = nullptr;
    EXPECT_EQ(ReadFileText("Packed.ini"), "[P]\r\nk=changed\r\n");

    // IniFile::Load hands the caller the file it read.
    IniFile local;
    BasicString name("PACKED.INI");
    DataArchive = &record;
    CaptureStdout([&] { local.Load(name); });
    DataArchive = nullptr;
    EXPECT_STREQ(name.CStr(), "PACKED.INI");  // on disk now, as written
    // The value is the saved one rather than the archive's, so the disk copy won over the member.
    EXPECT_EQ(std::string(IniGetValue(local, "P", "k").CStr()), "changed");
}

}  // namespace
