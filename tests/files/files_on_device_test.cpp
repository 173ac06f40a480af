// The shared file code on the pocket device's build: the line file, INI
// files, channels and the media archive on files under the device root, names
// found through the device's working folder, and hostile files through this
// build's readers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_access.h"
#include "files/file_channels.h"
#include "files/ini_file.h"
#include "files/line_file.h"
#include "files/media_archive.h"
#include "platform/wince/wince_file.h"
#include "runtime/error_state.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"
#include "tests/support/wince_device.h"

namespace {

using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::PackArchive;
using testsupport::PackedMember;
using testsupport::StoreMember;

class FilesOnDevice : public ::testing::Test {
protected:
    // The program path puts the executable in \Game, and relative names in these tests land in
    // Game, so that folder is made on the host; WorkingDir and the error code are cleared so no
    // earlier state carries in.
    void SetUp() override {
        wcehost::Device().programPath = "\\Game\\game.exe";
        ::mkdir(device_.HostPath("Game").c_str(), 0755);
        WorkingDir[0] = 0;
        gErrorState.errorCode = 0;
    }
    // Pending line-file data is written out, the INI's dirty flag is cleared before it is
    // released, and channels and the archive record are reset, because this state is shared with
    // the next test.
    void TearDown() override {
        FlushLineFile();
        gIniFile.dirty = 0;
        gIniFile.Release();
        CloseAllChannels();
        record_.Reset();
        WorkingDir[0] = 0;
    }
    // Put, PutBytes and Get map a path under the device root to its file on the host.
    void Put(const std::string& inRoot, const std::string& bytes) {
        std::ofstream(device_.HostPath(inRoot), std::ios::binary) << bytes;
    }
    void PutBytes(const std::string& inRoot, const Bytes& bytes) {
        testsupport::WriteFileBytes(device_.HostPath(inRoot), bytes);
    }
    std::string Get(const std::string& inRoot) {
        std::ifstream in(device_.HostPath(inRoot), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testsupport::FreshDevice device_;
    MediaArchive record_;
};

TEST_F(FilesOnDevice, LineFilesLiveInTheWorkingFolder) {
    Put("Game/levels.txt", "12.5\r\nsecond\nlast");
    EXPECT_STREQ(CmdLineFileGet(BasicString("LEVELS.TXT"), 0).CStr(), "12.5");
    EXPECT_STREQ(CmdLineFileGet(BasicString("levels.txt"), 2).CStr(), "last");
    EXPECT_EQ(LineFileGetNumber(BasicString("levels.txt"), 0), 12.5f);
    LineFilePutText(BasicString("scores.txt"), 2, BasicString("third"));
    FlushLineFile();
    EXPECT_EQ(Get("Game/scores.txt"), "\r\n\r\nthird\r\n");
    // A leading slash takes the name from the device root instead of the working folder.
    LineFilePutText(BasicString("/rooted.txt"), 0, BasicString("root"));
    FlushLineFile();
    EXPECT_EQ(Get("rooted.txt"), "root\r\n");
}

TEST_F(FilesOnDevice, IniFilesLoadAndSaveOnTheDevice) {
    // Section and key lookups ignore case, a missing key reads as NO_DATA, and IniClose saves the
    // file. Only the presence of lines in the saved file is checked, not their order.
    Put("Game/setup.ini", ";comment\r\n[Screen]\r\nWidth=320\r\n[sound]\r\nvolume = 7\r\n");
    IniOpen(BasicString("setup.ini"));
    EXPECT_STREQ(IniGet(BasicString("screen"), BasicString("WIDTH")).CStr(), "320");
    EXPECT_STREQ(IniGet(BasicString("Sound"), BasicString("missing")).CStr(), "NO_DATA");
    IniPut(BasicString("Screen"), BasicString("Height"), BasicString("240"));
    IniClose();
    const std::string saved = Get("Game/setup.ini");
    EXPECT_NE(saved.find("Height=240\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Width=320\r\n"), std::string::npos) << saved;
}

TEST_F(FilesOnDevice, HostileChannelLinesAreReadSafely) {
    std::string bytes = "no line feed at the end";
    Put("Game/a.txt", bytes);
    // The test expects the 5000-character line in five pieces, so with | after each piece and
    // after z, the total is 5000 + 5 + 2.
    Put("Game/long.txt", std::string(5000, 'L') + "\n" + "z");
    // The length 6 keeps the zero byte after a in the file.
    Put("Game/nul.txt", std::string("a\0b\r\nc", 6));
    ASSERT_EQ(OpenFileChannel(1, BasicString("a.txt"), 1), 1);
    EXPECT_STREQ(ReadChannelLine(1).CStr(), bytes.c_str());
    EXPECT_EQ(ChannelAtEnd(1), 1);
    ASSERT_EQ(OpenFileChannel(1, BasicString("long.txt"), 1), 1);
    std::string all;
    while (ChannelAtEnd(1) == 0) all += std::string(ReadChannelLine(1).CStr()) + "|";
    EXPECT_EQ(all.size(), 5000u + 5 + 2) << "the long line comes in pieces, nothing lost";
    ASSERT_EQ(OpenFileChannel(1, BasicString("nul.txt"), 1), 1);
    EXPECT_STREQ(ReadChannelLine(1).CStr(), "a") << "the text ends at the zero byte";
    EXPECT_STREQ(ReadChannelLine(1).CStr(), "c");
    // Reading past the end is the program's file error.
    const testsupport::ChildResult r = testsupport::RunInChild([] {
        ReadChannelLine(1);
        std::_Exit(77);
    });
    EXPECT_EQ(testsupport::ReportedCode(device_.LogLines()), 3);
    EXPECT_NE(r.exitCode, 77);
}

TEST_F(FilesOnDevice, MediaComesFromTheArchiveIntoTheDevicesTemp) {
    const Bytes notes = BytesOf(std::string(3000, 'n') + "end");
    // The archive holds notes.txt stored. Asked for Notes.TXT, ResolveMediaFile extracts it to a
    // path that starts with \Temp/media- and returns 1.
    PutBytes("Game/media.vdl", PackArchive({PackedMember{"notes.txt", StoreMember(notes), {}, {}}}));
    record_.archivePath.AssignText("media.vdl");
    BasicString out;
    ASSERT_EQ(ResolveMediaFile(&record_, "Notes.TXT", out), 1);
    EXPECT_EQ(std::string(out.CStr()).rfind("\\Temp/media-", 0), 0u) << out.CStr();
    std::FILE* f = OpenFileForReading(out.CStr());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A file of that name on the device wins over the archive.
    Put("Game/notes.txt", "on disk");
    ASSERT_EQ(ResolveMediaFile(&record_, "notes.txt", out), 1);
    // The on-disk name comes back as given, with no temp path.
    EXPECT_STREQ(out.CStr(), "notes.txt");
}

TEST_F(FilesOnDevice, BrokenArchivesAnswerNotFound) {
    const testsupport::BrokenArchiveSet set = testsupport::BrokenArchives();
    // Each broken archive must answer 0, empty the output and leave no temp name in the record;
    // record_ is reset between cases.
    for (const testsupport::BrokenArchive& c : set.broken) {
        SCOPED_TRACE(c.what);
        PutBytes("Game/broken.vdl", c.archive);
        record_.Reset();
        record_.archivePath.AssignText("broken.vdl");
        BasicString out("before");
        EXPECT_EQ(ResolveMediaFile(&record_, c.request, out), 0);
        EXPECT_STREQ(out.CStr(), "");
        EXPECT_EQ(record_.tempName.Length(), 0);
    }
    // The record is not reset before the good archive, so the earlier failures must not block a
    // later success.
    PutBytes("Game/broken.vdl", set.good);
    BasicString out;
    EXPECT_EQ(ResolveMediaFile(&record_, "m.bin", out), 1);
}

}  // namespace
