// The file commands on the pocket device: its bodies of the file-opening role
// under the shared channel, size, exists, delete, copy and listing commands,
// all resolving names against the working folder on the device root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_access.h"
#include "files/file_channels.h"
#include "files/file_commands.h"
#include "runtime/directory_list.h"
#include "runtime/error_state.h"
#include "tests/platform/wince/wince_test_support.h"
#include "tests/support/child_process.h"

namespace {

class FileCommands : public wincetest::PocketDevice {
protected:
    void SetUp() override {
        PocketDevice::SetUp();
        wcehost::Device().programPath = "\\Game\\game.exe";
        ::mkdir(device_.HostPath("Game").c_str(), 0755);
    }
    void TearDown() override {
        CloseAllChannels();
        PocketDevice::TearDown();
    }
    void Put(const std::string& inRoot, const std::string& bytes) {
        std::ofstream(device_.HostPath(inRoot), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& inRoot) {
        std::ifstream in(device_.HostPath(inRoot), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& inRoot) { return ::access(device_.HostPath(inRoot).c_str(), F_OK) == 0; }
};

TEST_F(FileCommands, ChannelsOpenInTheWorkingFolder) {
    EXPECT_EQ(OpenFileChannel(7.9f, BasicString("out.txt"), 0), 1) << "7.9 is channel 7";
    WriteChannelLine(7, BasicString("first"));
    // Reopening a channel closes its file first: what was written is there.
    EXPECT_EQ(OpenFileChannel(7, BasicString("OUT.TXT"), 1), 1);
    EXPECT_STREQ(ReadChannelLine(7).CStr(), "first");
    EXPECT_EQ(Get("Game/out.txt"), "first\r\n");
    EXPECT_EQ(OpenFileChannel(7, BasicString("missing.txt"), 1), 0) << "a failed open is no error";
    EXPECT_EQ(OpenFileChannel(0, BasicString("/rooted.bin"), 0), 1);
    WriteChannelLong(0, 258);
    CloseFileChannel(0);
    EXPECT_EQ(Get("rooted.bin"), std::string("\x02\x01\x00\x00", 4));
}

TEST_F(FileCommands, AChannelOutsideZeroToSevenEndsTheProgramWithError7) {
    for (BasicNumber channel : {8.0f, -0.5f, 1e9f}) {
        const testsupport::ChildResult r = testsupport::RunInChild([&] {
            OpenFileChannel(channel, BasicString("x.txt"), 0);
            std::_Exit(77);
        });
        EXPECT_TRUE(r.exited);
        EXPECT_NE(r.exitCode, 77) << channel;
        EXPECT_EQ(testsupport::ReportedCode(Log()), 7) << channel;
    }
}

TEST_F(FileCommands, SizeExistsDeleteAndCopyUseTheWorkingFolder) {
    Put("Game/three.bin", "abc");
    Put("three.bin", "a file of the root");
    EXPECT_EQ(FileSizeByName(BasicString("three.bin")), 3);
    EXPECT_EQ(FileSizeByName(BasicString("Three.BIN")), 3) << "the device's names ignore case";
    EXPECT_EQ(FileSizeByName(BasicString("none.bin")), 0);
    EXPECT_EQ(FileExists(BasicString("three.bin")), 1);
    EXPECT_EQ(FileExists(BasicString("none.bin")), 0);
    EXPECT_EQ(FileExists(BasicString("\\..\\..\\etc\\passwd")), 0) << "nothing outside the device";

    // Sizes come back in the number type: above 2^24 bytes, rounded.
    Put("Game/big.bin", "");
    ASSERT_EQ(::truncate(device_.HostPath("Game/big.bin").c_str(), 16777217), 0);
    EXPECT_EQ(FileSizeByName(BasicString("big.bin")), 16777216.0f);

    // A copy goes into the working folder; the root's file of that name is
    // not touched.
    Put("copy.bin", "root's");
    CopyFileByName(BasicString("three.bin"), BasicString("copy.bin"));
    EXPECT_EQ(Get("Game/copy.bin"), "abc");
    EXPECT_EQ(Get("copy.bin"), "root's");
    CopyFileByName(BasicString("three.bin"), BasicString("THREE.bin"));
    EXPECT_EQ(Get("Game/three.bin"), "abc") << "a copy onto itself leaves it alone";

    // Deleting resolves the name like every open does.
    EXPECT_EQ(DeleteFileByName(BasicString("three.bin")), 0);
    EXPECT_FALSE(Exists("Game/three.bin"));
    EXPECT_TRUE(Exists("three.bin")) << "the root's file of that name stays";
    EXPECT_EQ(DeleteFileByName(BasicString("three.bin")), -1);
    EXPECT_EQ(DeleteFileByName(BasicString("\\three.bin")), 0);
}

TEST_F(FileCommands, ListingGivesTheWorkingFoldersFoldersThenMatchingFiles) {
    for (const char* folder : {"Game/levels", "Game/Art"}) ::mkdir(device_.HostPath(folder).c_str(), 0755);
    for (const char* file : {"Game/b.txt", "Game/a.TXT", "Game/c.txt", "Game/d.bin", "Game/e"})
        Put(file, "x");
    Put("root.txt", "not in the working folder");
    StringArray names;
    EXPECT_EQ(ListDirectory(BasicString("*.txt"), names), 2 * 65536 + 3);
    ASSERT_EQ(names.Size(0), 5);
    const char* expected[] = {"Art", "levels", "a.TXT", "b.txt", "c.txt"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(names.At(i, 0, 0, 0).CStr(), expected[i]) << i;
    EXPECT_EQ(ListDirectory(BasicString("*"), names), 2 * 65536 + 5);

    // An empty folder and a folder that is not there both give nothing.
    ASSERT_EQ(SetWorkingDirText("\\Game\\Art"), 1);
    EXPECT_EQ(ListDirectory(BasicString("*"), names), 0);
    EXPECT_EQ(names.Size(0), 0);
    ASSERT_EQ(SetWorkingDirText("\\Nowhere"), 1);
    EXPECT_EQ(ListDirectory(BasicString("*"), names), 0);
    // The root itself, by its folder name.
    ASSERT_EQ(SetWorkingDirText("\\"), 1);
    wcehost::Device().programPath = "\\game.exe";
    EXPECT_EQ(ListDirectory(BasicString("*.txt"), names), 3 * 65536 + 1) << "Game, Program Files, Temp; root.txt";
}

}  // namespace
