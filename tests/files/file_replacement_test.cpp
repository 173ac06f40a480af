// Replacing a file through a new file beside it: the target holds the new
// bytes only when all of them were written, and no new file is left behind.
#include "files/file_replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Passes the vector's data and size straight through, so an empty vector gives a zero count.
ReplaceResult Replace(const std::string& target, const Bytes& bytes) {
    return ReplaceFileWith(target.c_str(), bytes.data(), bytes.size());
}

TEST(FileReplacement, NewAndExistingFilesTakeTheBytes) {
    testsupport::TempDir dir;
    const Bytes first = BytesOf("first"), second(100000, 7);
    EXPECT_EQ(Replace("a.bin", first), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFileBytes("a.bin"), first);
    EXPECT_EQ(Replace("a.bin", second), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFileBytes("a.bin"), second);
    // Zero bytes still replace the file, leaving it empty.
    EXPECT_EQ(Replace("a.bin", {}), ReplaceResult::Replaced);
    EXPECT_TRUE(ReadFileBytes("a.bin").empty());
    ::mkdir("sub", 0755);
    EXPECT_EQ(Replace(dir / "sub/b.bin", first), ReplaceResult::Replaced);
    // Both listings show the targets alone, with no new file left beside either one.
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"a.bin", "sub"}));
    EXPECT_EQ(FolderEntries(dir / "sub"), std::vector<std::string>{"b.bin"});
}

TEST(FileReplacement, FailuresLeaveEverythingAsItWas) {
    testsupport::TempDir dir;
    const Bytes old = BytesOf("old contents");
    WriteFileBytes("kept.bin", old);
    ::mkdir("folder.bin", 0755);
    // An empty name, a missing folder and a file used as a folder each give NotCreated; a folder
    // as the target gives NotWritten.
    const struct {
        const char* target;
        ReplaceResult result;
    } cases[] = {
        {"", ReplaceResult::NotCreated},
        {"missing/x.bin", ReplaceResult::NotCreated},
        {"kept.bin/", ReplaceResult::NotCreated},
        {"folder.bin", ReplaceResult::NotWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Replace(c.target, BytesOf("new")), c.result);
    }
    // A file-size limit cuts the write short in a child.
    const testsupport::ChildResult r = testsupport::RunInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        // An 8-byte limit with SIGXFSZ ignored makes a 64-byte write fail. The child prints its
        // result after an @ so the parent can match it in the captured stdout.
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Bytes longer(64, 'x');
        std::printf("@%d\n", static_cast<int>(ReplaceFileWith("kept.bin", longer.data(), longer.size())));
    });
    EXPECT_EQ(r.out, "@" + std::to_string(static_cast<int>(ReplaceResult::NotWritten)) + "\n");
    // kept.bin keeps its old bytes and the folder lists no leftover file.
    EXPECT_EQ(ReadFileBytes("kept.bin"), old);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"folder.bin", "kept.bin"}));
}

TEST(FileReplacement, ALinkInTheTargetsPlaceIsReplacedNotFollowed) {
    testsupport::TempDir dir;
    WriteFileBytes("elsewhere.bin", BytesOf("untouched"));
    ASSERT_EQ(::symlink("elsewhere.bin", "link.bin"), 0);
    // The link itself becomes a regular file holding the new bytes, and the file it pointed to is
    // not written.
    EXPECT_EQ(Replace("link.bin", BytesOf("new")), ReplaceResult::Replaced);
    EXPECT_EQ(ReadFileBytes("elsewhere.bin"), BytesOf("untouched"));
    EXPECT_EQ(ReadFileBytes("link.bin"), BytesOf("new"));
}

}  // namespace
