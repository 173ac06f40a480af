// The device's file system on its host folder: names without regard to case,
// no way out of the root, sharing, and the file calls.
#include "host/wince/wince_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "host/common/wide_names.h"
#include "tests/support/wince_device.h"

namespace {

using hostcommon::WidenBytes;
using namespace wce;

class DeviceFiles : public ::testing::Test {
protected:
    // data.txt.bak starts with the same letters as Data.TXT, so the cases below show that only a
    // whole-name match counts.
    void SetUp() override {
        ::mkdir(device_.HostPath("Game").c_str(), 0755);
        std::ofstream(device_.HostPath("Game/Data.TXT")) << "hello";
        std::ofstream(device_.HostPath("Game/data.txt.bak")) << "other";
    }
    // Turns a failed lookup into the string "refused", so each case compares a single string.
    std::string Host(const std::string& device, bool create = false) {
        std::string host;
        return wcehost::DeviceToHostPath(device, create, host) ? host : std::string("refused");
    }
    // Widens the device name and opens it with no security attributes, no flags and no template.
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
        return CreateFileW(WidenBytes(name).c_str(), access, share, nullptr, disposition, 0, 0);
    }
    testsupport::FreshDevice device_;
};

TEST_F(DeviceFiles, NamesFindEntriesWithoutRegardToCaseAndNeverLeaveTheRoot) {
    const std::string root = device_.Root();
    // Back or forward slashes, any letter case, "." and ".." inside the root, and a missing
    // leading separator all resolve; a missing entry, ".." above the root, or an empty name is
    // refused.
    const std::pair<const char*, std::string> cases[] = {
        {"\\Game\\Data.TXT", root + "/Game/Data.TXT"},
        {"/game/DATA.txt", root + "/Game/Data.TXT"},
        {"\\GAME\\.\\data.txt", root + "/Game/Data.TXT"},
        {"\\Game\\..\\Game\\data.txt", root + "/Game/Data.TXT"},
        {"Game\\data.txt", root + "/Game/Data.TXT"},
        {"\\Game\\missing.txt", "refused"},
        {"\\Missing\\x.txt", "refused"},
        {"\\..\\etc\\passwd", "refused"},
        {"\\Game\\..\\..\\x", "refused"},
        {"", "refused"},
    };
    for (const auto& [name, host] : cases) EXPECT_EQ(Host(name), host) << name;
    // With create set, the last component may be missing, but its folder must already exist.
    EXPECT_EQ(Host("\\Game\\New.txt", true), root + "/Game/New.txt");
    EXPECT_EQ(Host("\\Missing\\x.txt", true), "refused");
    // An exact match wins over one in another case.
    std::ofstream(device_.HostPath("Game/data.txt")) << "exact";
    EXPECT_EQ(Host("\\Game\\data.txt"), root + "/Game/data.txt");
    // Here two entries differ only in case and neither matches DATA.TXT exactly; the test expects
    // Data.TXT.
    EXPECT_EQ(Host("\\Game\\DATA.TXT"), root + "/Game/Data.TXT");
}

TEST_F(DeviceFiles, LinksAndOverlongNamesAreRefused) {
    // Both links sit inside the root but point out of it; the folder link is refused for lookup
    // and the file link for reading, creating and _wfopen.
    ASSERT_EQ(::symlink("/etc", device_.HostPath("Game/etc").c_str()), 0);
    ASSERT_EQ(::symlink("/etc/hostname", device_.HostPath("Game/host").c_str()), 0);
    EXPECT_EQ(Host("\\Game\\etc\\hostname"), "refused");
    EXPECT_EQ(Open("\\Game\\host", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("\\Game\\host", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(_wfopen(WidenBytes("\\Game\\host").c_str(), u"wb"), nullptr);
    std::string longest;
    // Four separators each followed by 254 letters make 1020 units; "\ee" brings the total to
    // 1023.
    for (char c : {'a', 'b', 'c', 'd'}) longest += "\\" + std::string(254, c);
    longest += "\\ee";
    ASSERT_EQ(longest.size(), 1023u);
    // The 1023-unit name passes the length check and fails only because its folders are missing,
    // so the error is ERROR_PATH_NOT_FOUND; one unit more gives ERROR_FILENAME_EXCED_RANGE.
    EXPECT_EQ(Host(longest, true), "refused") << "no folder of that name, but the length is taken";
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Host(longest + "b", true), "refused");
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(Host("\\" + std::string(256, 'c'), true), "refused") << "a component too long for the host";
}

TEST_F(DeviceFiles, FilesOpenedWithoutSharingKeepOthersOut) {
    // Share mode 0 holds the file, so a second open fails with a sharing violation even under a
    // different letter case.
    const HANDLE a = Open("\\Game\\data.txt", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("\\GAME\\DATA.TXT", GENERIC_WRITE, 0, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(a, buffer, sizeof buffer, &read, nullptr));
    // SetUp wrote "hello", which is 5 bytes.
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(GetFileSize(a, nullptr), 5u);
    // Moving 2 back from the end of the 5-byte file lands at 3; moving 10 back from the start
    // would go before byte 0 and fails.
    EXPECT_EQ(SetFilePointer(a, -2, nullptr, FILE_END), 3u);
    EXPECT_EQ(SetFilePointer(a, -10, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(CloseHandle(a));
    // After the first close the handle is no longer valid, so a second close and a read on it both
    // fail.
    EXPECT_FALSE(CloseHandle(a));
    EXPECT_FALSE(ReadFile(a, buffer, 1, &read, nullptr));

    const HANDLE w = Open("\\Game\\new.bin", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(w, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    CloseHandle(w);
    // CREATE_NEW refuses a file that now exists and sets ERROR_FILE_EXISTS.
    EXPECT_EQ(Open("\\Game\\new.bin", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Open("\\Game", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE) << "a folder is no file";
    // Delete matches without regard to case; the second delete fails because the file is gone, and
    // DeleteFileW does not remove a folder.
    EXPECT_TRUE(DeleteFileW(WidenBytes("\\game\\NEW.BIN").c_str()));
    EXPECT_FALSE(DeleteFileW(WidenBytes("\\Game\\new.bin").c_str()));
    EXPECT_FALSE(DeleteFileW(WidenBytes("\\Game").c_str()));
    EXPECT_TRUE(CreateDirectoryW(WidenBytes("\\Game\\Sub").c_str(), nullptr));
    // CreateDirectoryW fails for a folder that already exists under another letter case.
    EXPECT_FALSE(CreateDirectoryW(WidenBytes("\\game\\sub").c_str(), nullptr));
}

TEST_F(DeviceFiles, TheModulePathAndTheStartFolders) {
    wcehost::Device().programPath = "\\Program Files\\Plok\\game_wince.exe";
    char16_t buffer[64];
    // The returned count is 34, the path's full length without its terminator.
    EXPECT_EQ(GetModuleFileNameW(0, buffer, 64), 34u);
    EXPECT_EQ(hostcommon::NarrowUnits(buffer), "\\Program Files\\Plok\\game_wince.exe");
    // With a 5-unit buffer, four characters and a terminator are written and the count returned
    // equals the buffer size.
    EXPECT_EQ(GetModuleFileNameW(0, buffer, 5), 5u) << "cut to the buffer";
    EXPECT_EQ(hostcommon::NarrowUnits(buffer), "\\Pro");
    struct stat st {};
    // The host folder holds Temp and the program's folder by this point.
    EXPECT_EQ(::stat(device_.HostPath("Temp").c_str(), &st), 0);
    EXPECT_EQ(::stat(device_.HostPath("Program Files/Plok").c_str(), &st), 0);
}

}  // namespace
