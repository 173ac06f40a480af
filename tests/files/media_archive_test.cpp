/*
 * Tests ResolveMediaFile, which answers 1 and an output path when a request names a file on disk
 * or a member of the archive at the record's archivePath. A file on disk wins and comes back as
 * the request was written. Otherwise the member is found by the last part of its path, without
 * regard to case. It is extracted into a private folder under the tmp folder, and the previous
 * temporary file is deleted. The record keeps its state and temporary names between calls until
 * Reset, which also removes its folder.
 */
#include "files/media_archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "runtime/engine_singletons.h"
#include "runtime/program_end.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ArchiveLayout;
using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::CaptureStdout;
using testsupport::FolderEntries;
using testsupport::PackArchive;
using testsupport::PackedMember;
using testsupport::ReadFileBytes;
using testsupport::StoreMember;
using testsupport::WriteFileBytes;

using testsupport::RandomBytes;

PackedMember Member(const std::string& name, const Bytes& data) { return PackedMember{name, StoreMember(data), {}, {}}; }

// Each test works in a folder of its own, with the private folders of the
// extracted members made in its "tmp" folder.
class MediaArchiveTest : public ::testing::Test {
protected:
    // tmp_ is the folder that holds the private folders.
    void SetUp() override { tmp_ = dir_.UseAsTmpdir(); }

    struct Result {
        int found;
        std::string output;
        std::string log;
    };
    // out starts as "before", so a result shows whether ResolveMediaFile touched it at all; the
    // log holds whatever the call printed.
    Result Resolve(MediaArchive* record, const char* request, const char* before = "before") {
        Result r{};
        BasicString out(before);
        r.log = CaptureStdout([&] { r.found = ResolveMediaFile(record, request, out); });
        r.output = out.CStr();
        return r;
    }

    // Sets only the archive path; tests Reset the record themselves when they need a clean one.
    MediaArchive& Record(const std::string& archive) {
        record_.archivePath.AssignText(archive.c_str());
        return record_;
    }

    testsupport::TempDir dir_;
    std::string tmp_;
    MediaArchive record_;
};

TEST_F(MediaArchiveTest, ExtractsMembersWithEitherDirectoryForm) {
    const Bytes sprite = RandomBytes(3000, 1);
    const Bytes notes = BytesOf(std::string(5000, 'n') + "end");
    const std::string longName = std::string(251, 'L') + ".dat";
    // Both directory forms hold the same members and must answer alike; the record is Reset
    // between them.
    for (bool fromEnd : {false, true}) {
        SCOPED_TRACE(fromEnd ? "offsets from the end" : "offsets from the start");
        WriteFileBytes("media.vdl", PackArchive({Member("sprite.bmp", sprite), Member("Empty.txt", {}),
                                                 Member(longName, notes), Member("notes.txt", notes)},
                                                ArchiveLayout{fromEnd, 333}));
        MediaArchive& record = Record("media.vdl");

        Result r = Resolve(&record, "gfx/Sprite.BMP");
        ASSERT_EQ(r.found, 1) << r.log;
        // The temporary file carries the entry's own letter case.
        EXPECT_TRUE(std::regex_match(r.output, std::regex(".*/vdl[A-Z][A-Z]sprite\\.bmp"))) << r.output;
        EXPECT_EQ(r.output.rfind(tmp_ + "/media-", 0), 0u) << r.output;
        EXPECT_EQ(std::string(record.tempName.CStr()), r.output);
        EXPECT_EQ(ReadFileBytes(r.output), sprite);

        r = Resolve(&record, "EMPTY.TXT");
        ASSERT_EQ(r.found, 1);
        EXPECT_EQ(ReadFileBytes(r.output), Bytes());

        // The longest name: its temporary file keeps the name's end.
        r = Resolve(&record, longName.c_str());
        ASSERT_EQ(r.found, 1) << r.log;
        EXPECT_EQ(ReadFileBytes(r.output), notes);
        const std::string base = r.output.substr(r.output.rfind('/') + 1);
        // longName has 251 + 4 = 255 characters. With vdl and two letters in front, the name's
        // first five characters are dropped so the base stays at 255; only the vdl prefix is
        // checked.
        EXPECT_EQ(base.size(), 255u);
        EXPECT_EQ(base.substr(0, 3), "vdl");
        EXPECT_EQ(base.substr(5), longName.substr(5));

        // Directory parts are ignored whether they use slashes or backslashes.
        r = Resolve(&record, "sub\\dir\\Notes.txt");
        ASSERT_EQ(r.found, 1);
        EXPECT_EQ(ReadFileBytes(r.output), notes);
        record.Reset();
    }
}

TEST_F(MediaArchiveTest, ALongDirectoryIsReadWholeWhereverItsEntriesFall) {
    // About 45 KB of directory: more than one read of it, entries across the
    // reads' edges, and a directory that starts well before the file's tail.
    std::vector<testsupport::PackedMember> members;
    // Each name is three digits, a dash, 100 letters and .bin, 108 characters in all, and there
    // are 400 of them.
    for (int i = 0; i < 400; ++i) {
        char name[128];
        std::snprintf(name, sizeof name, "%03d-%s.bin", i, std::string(100, static_cast<char>('a' + i % 26)).c_str());
        members.push_back(Member(name, BytesOf("member " + std::to_string(i))));
    }
    for (bool fromEnd : {false, true}) {
        SCOPED_TRACE(fromEnd ? "offsets from the end" : "offsets from the start");
        WriteFileBytes("long.vdl", PackArchive(members, ArchiveLayout{fromEnd, 7}));
        MediaArchive& record = Record("long.vdl");
        // These entries come from the start, the middle and the very end of the directory.
        for (int i : {0, 1, 150, 151, 152, 298, 399}) {
            Result r = Resolve(&record, members[static_cast<std::size_t>(i)].name.c_str());
            ASSERT_EQ(r.found, 1) << i << "\n" << r.log;
            EXPECT_EQ(ReadFileBytes(r.output), BytesOf("member " + std::to_string(i))) << i;
        }
        // A name that was never packed answers 0 after the whole directory is read.
        EXPECT_EQ(Resolve(&record, "400-missing.bin").found, 0);
        record.Reset();
    }
}

TEST_F(MediaArchiveTest, TempNameLettersComeFromTheStoredOffsetAndSize) {
    // A member stored in exactly 300 bytes at offset 1000.
    Bytes data;
    // Tries random data of 250 to 299 bytes until one set stores in exactly 300, since the stored
    // size depends on the content.
    for (std::size_t n = 250; n < 300 && data.empty(); ++n) {
        Bytes candidate = RandomBytes(n, static_cast<unsigned>(n));
        if (StoreMember(candidate).size() == 300) data = candidate;
    }
    ASSERT_FALSE(data.empty());
    WriteFileBytes("media.vdl", PackArchive({Member("sprite.bmp", data)}, ArchiveLayout{false, 1000}));
    Result r = Resolve(&Record("media.vdl"), "sprite.bmp");
    ASSERT_EQ(r.found, 1);
    // Each letter is 'A' + (v & 0xFF) % 26, the formula the planted-link test computes. For the
    // offset, 1000 & 0xFF is 232 and 232 % 26 is 24, giving Y. For the size, 300 & 0xFF is 44 and
    // 44 % 26 is 18, giving S.
    EXPECT_EQ(r.output, std::string(record_.tempFolder.CStr()) + "/vdlYSsprite.bmp");
}

TEST_F(MediaArchiveTest, DiskWinsAndEachResolutionDeletesThePreviousTemporaryFile) {
    WriteFileBytes("media.vdl", PackArchive({Member("a.txt", BytesOf("from archive a")),
                                             Member("b.txt", BytesOf("from archive b")),
                                             Member("Disk.txt", BytesOf("from archive disk"))}));
    WriteFileBytes("Disk.txt", BytesOf("from disk"));
    MediaArchive& record = Record("media.vdl");

    Result a = Resolve(&record, "a.txt");
    ASSERT_EQ(a.found, 1);
    Result b = Resolve(&record, "b.txt");
    ASSERT_EQ(b.found, 1);
    // Extracting b deleted a's temporary file, so only b's remains.
    EXPECT_EQ(::access(a.output.c_str(), F_OK), -1);
    EXPECT_EQ(ReadFileBytes(b.output), BytesOf("from archive b"));

    // On disk under another case: the request comes back as written.
    Result disk = Resolve(&record, "disk.TXT");
    EXPECT_EQ(disk.found, 1);
    EXPECT_EQ(disk.output, "disk.TXT");
    EXPECT_EQ(::access(b.output.c_str(), F_OK), -1);
    // Answering from disk also deletes b's temporary file and clears tempName.
    EXPECT_EQ(record.tempName.Length(), 0);

    // In place: the request is the output's own text.
    BasicString name("A.TXT");
    // The same BasicString is both request and output, so the member must be matched before the
    // output is written.
    CaptureStdout([&] { EXPECT_EQ(ResolveMediaFile(&record, name, name), 1); });
    EXPECT_EQ(ReadFileBytes(name.CStr()), BytesOf("from archive a"));
}

TEST_F(MediaArchiveTest, RecordStatesAndTheirLogLines) {
    WriteFileBytes("bad.vdl", BytesOf("not an archive at all"));
    WriteFileBytes("good.vdl", PackArchive({Member("in.txt", BytesOf("x"))}));
    ::mkdir("folder", 0755);
    struct Step {
        const char* archive;  // nullptr: keep the record as it is
        const char* request;
        int found;
        const char* output;
        const char* log;  // the last log line
        int enabled;
    };
    // Steps run in order on one record: a non-null archive Resets the record and sets a new path,
    // while nullptr keeps the state left by the step before. Until an archive path opens, the
    // output stays "before" and enabled stays 0. Once one opens, even a folder, enabled becomes 1
    // and a miss empties the output.
    const Step steps[] = {
        {"", "missing.txt", 0, "before", "can't open(2): missing.txt", 0},
        {nullptr, "missing.txt", 0, "before", "can't open(0): missing.txt", 0},
        {"nowhere.vdl", "missing.txt", 0, "before", "can't open(1): missing.txt", 0},
        {"bad.vdl", "missing.txt", 0, "before", "GetNoCaseName4Input - bailing out", 0},
        {nullptr, "missing.txt", 0, "before", "can't open(0): missing.txt", 0},
        // A folder opens but holds no archive.
        {"folder", "missing.txt", 0, "", "can't open(3): missing.txt", 1},
        {"good.vdl", "missing.txt", 0, "", "can't open(3): missing.txt", 1},
        {"good.vdl", "", 0, "", "", 1},
        {"good.vdl", "in.txt", 1, nullptr, nullptr, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.archive ? s.archive : "(same)") + " " + s.request);
        if (s.archive) {
            record_.Reset();
            record_.archivePath.AssignText(s.archive);
        }
        Result r = Resolve(&record_, s.request);
        EXPECT_EQ(r.found, s.found);
        if (s.output) {
            EXPECT_EQ(r.output, s.output);
        }
        if (s.log) {
            std::vector<std::string> lines = testsupport::Lines(r.log);
            EXPECT_EQ(lines.empty() ? "" : lines.back(), s.log);
        }
        EXPECT_EQ(record_.enabled, s.enabled);
    }
    // Without a record only the disk counts.
    WriteFileBytes("here.txt", BytesOf("h"));
    EXPECT_EQ(Resolve(nullptr, "here.txt").found, 1);
    EXPECT_EQ(Resolve(nullptr, "in.txt").found, 0);
}

TEST_F(MediaArchiveTest, MalformedArchivesAnswerNotFound) {
    // BrokenArchives supplies malformed archives, each with its own request, plus one good
    // archive.
    const testsupport::BrokenArchiveSet set = testsupport::BrokenArchives();
    for (const testsupport::BrokenArchive& c : set.broken) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("broken.vdl", c.archive);
        record_.Reset();
        record_.archivePath.AssignText("broken.vdl");
        Result r = Resolve(&record_, c.request);
        // Each one must fail like a missing member: the output is emptied, the record stays
        // enabled, there is no temporary name, and no file is left in a private folder if one was
        // made.
        EXPECT_EQ(r.found, 0);
        EXPECT_EQ(r.output, "");
        std::vector<std::string> lines = testsupport::Lines(r.log);
        EXPECT_EQ(lines.empty() ? "" : lines.back(), std::string("can't open(3): ") + c.request);
        EXPECT_EQ(record_.enabled, 1);
        EXPECT_EQ(record_.tempName.Length(), 0);
        if (record_.tempFolder.Length() > 0) {
            EXPECT_TRUE(FolderEntries(record_.tempFolder.CStr()).empty());
        }
    }
    // The good archive itself resolves.
    WriteFileBytes("broken.vdl", set.good);
    // With no Reset after the last broken archive, the same record finds m.bin once the good file
    // takes its place.
    EXPECT_EQ(Resolve(&record_, "m.bin").found, 1);
}

TEST_F(MediaArchiveTest, APlantedLinkUnderTheTemporaryNameIsLeftAlone) {
    const PackedMember first = Member("first.txt", BytesOf("one"));
    const PackedMember second = Member("second.txt", BytesOf("two"));
    WriteFileBytes("media.vdl", PackArchive({first, second}));
    MediaArchive& record = Record("media.vdl");
    ASSERT_EQ(Resolve(&record, "first.txt").found, 1);

    // The second member is stored right after the first.
    auto letter = [](std::size_t v) { return static_cast<char>('A' + (v & 0xFF) % 26); };
    std::string planted = std::string(record.tempFolder.CStr()) + "/vdl" + letter(first.stored.size()) +
                          letter(second.stored.size()) + "second.txt";
    WriteFileBytes("victim.txt", BytesOf("victim"));
    ASSERT_EQ(::symlink((dir_ / "victim.txt").c_str(), planted.c_str()), 0);

    Result r = Resolve(&record, "second.txt");
    // Extraction does not write through the link: the lookup fails, the link stays a link, and
    // victim.txt keeps its text.
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(r.output, "");
    struct stat st {};
    ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes("victim.txt"), BytesOf("victim"));
}

TEST_F(MediaArchiveTest, PrivateFolderAndFilesAreTheProgramsAlone) {
    WriteFileBytes("media.vdl", PackArchive({Member("m.txt", BytesOf("m"))}));
    MediaArchive& record = Record("media.vdl");
    Result r = Resolve(&record, "m.txt");
    ASSERT_EQ(r.found, 1);
    struct stat folder {}, file {};
    ASSERT_EQ(::stat(record.tempFolder.CStr(), &folder), 0);
    ASSERT_EQ(::stat(r.output.c_str(), &file), 0);
    // Only the owner may read, write or enter the folder (0700) and read or write the file (0600).
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);

    // Reset removes the private folder along with its files and clears the archive path.
    record.Reset();
    EXPECT_TRUE(FolderEntries(tmp_).empty());
    EXPECT_EQ(record.archivePath.Length(), 0);
}

TEST_F(MediaArchiveTest, ProgramEndRemovesThePrivateFolders) {
    WriteFileBytes("media.vdl", PackArchive({Member("m.txt", BytesOf("m")), Member("song.mod", BytesOf("s"))}));
    const std::string archive = dir_ / "media.vdl";
    // __EndProgram ends the process, so it runs in a child, which prints its counts first because
    // the parent sees only its output.
    testsupport::ChildResult child = testsupport::RunInChild([&] {
        DataArchive = new MediaArchive();
        MusicArchive = new MediaArchive();
        SetMediaArchivePaths(BasicString(archive.c_str()), BasicString(archive.c_str()));
        BasicString out;
        int found = ResolveMediaFile(DataArchive, "m.txt", out) + ResolveMediaFile(MusicArchive, "song.mod", out);
        // The data and music records each make a private folder of their own, hence two folders.
        std::printf("found %d in %zu folders\n", found, FolderEntries(tmp_).size());
        __EndProgram();
    });
    ASSERT_TRUE(child.exited);
    EXPECT_NE(child.out.find("found 2 in 2 folders"), std::string::npos) << child.out;
    // The folders were removed by the time the child exited.
    EXPECT_TRUE(FolderEntries(tmp_).empty());
}

}  // namespace
