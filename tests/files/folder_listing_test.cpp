/*
 * Tests FolderListings::Find, which looks a name up in a folder without regard to case and answers
 * Found with the entry's own spelling, Absent, or Unreadable. An object built with a settling time
 * keeps a folder's listing only once the folder's last change lies further back than that time. So
 * the tests first wait with WaitUntilSettled and then count disk reads through FolderReads. Each
 * test works in its own TempDir, and a kept listing must give way to changes on disk and to a
 * change of working folder.
 */
#include "files/folder_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/archive_packer.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TempDir;

// Short, so a test can wait for a folder to settle; still far longer than a
// tick of the file system's clock.
constexpr auto kSettle = 40ms;

using testsupport::Touch;

// CLOCK_REALTIME and the stat times count from the same epoch, so the difference of two results is
// the folder's age in nanoseconds.
std::chrono::nanoseconds Since1970(const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Waits (at most two seconds) until the folder's last change lies more than
// the settling time in the past.
void WaitUntilSettled(const std::string& folder) {
    // There are 200 tries, 10 ms apart. The later of the modification and status-change times
    // counts, so either kind of change restarts the wait, and the extra 10 ms keeps the age
    // strictly past kSettle.
    for (int i = 0; i < 200; ++i) {
        struct stat s {};
        ASSERT_EQ(::stat(folder.c_str(), &s), 0) << folder;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (Since1970(now) - std::max(Since1970(s.st_mtim), Since1970(s.st_ctim)) > kSettle + 10ms) return;
        std::this_thread::sleep_for(10ms);
    }
    FAIL() << folder << " never settled";
}

// Holds one lookup's result in a form EXPECT_EQ can compare and print; operator<< writes the
// lookup as its integer value.
struct Answer {
    FolderListings::Lookup lookup;
    std::string entry;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << static_cast<int>(a.lookup) << " \"" << a.entry << "\"";
}

// The entry starts empty, so an expected empty entry on Absent or Unreadable checks that Find
// leaves it so.
Answer Find(FolderListings& listings, const std::string& folder, const char* wanted) {
    Answer a{FolderListings::Lookup::Absent, ""};
    a.lookup = listings.Find(folder, wanted, a.entry);
    return a;
}

constexpr auto kFound = FolderListings::Lookup::Found;
constexpr auto kAbsent = FolderListings::Lookup::Absent;
constexpr auto kUnreadable = FolderListings::Lookup::Unreadable;

TEST(FolderListings, FindsTheFirstEntryWithoutRegardToCase) {
    TempDir dir;
    ::mkdir("sub", 0755);
    Touch("sub/Sprite.BMP");
    Touch("twin.txt");
    Touch("TWIN.txt");
    Touch("notafolder");
    // Two entries match Twin.TXT without regard to case, so the expected spelling is whichever one
    // the folder lists first.
    const std::string first = testsupport::FirstListedNoCase(".", "Twin.TXT");

    // Read fresh and from the kept listing alike.
    FolderListings fresh;
    FolderListings settled(kSettle);
    WaitUntilSettled(".");
    WaitUntilSettled("sub");
    // Each object is asked twice, so in the second round settled answers from the listings it kept
    // in the first.
    for (FolderListings* listings : {&fresh, &settled}) {
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(Find(*listings, "sub", "sprite.bmp"), (Answer{kFound, "Sprite.BMP"}));
            EXPECT_EQ(Find(*listings, ".", "Twin.TXT"), (Answer{kFound, first}));
            EXPECT_EQ(Find(*listings, ".", "twin"), (Answer{kAbsent, ""}));
            EXPECT_EQ(Find(*listings, ".", ".."), (Answer{kFound, ".."}));
            // Missing, notafolder and the empty path are never kept and are read again each round,
            // so settled makes 2 + 2 × 3 = 8 reads.
            EXPECT_EQ(Find(*listings, "missing", "x"), (Answer{kUnreadable, ""}));
            EXPECT_EQ(Find(*listings, "notafolder", "x"), (Answer{kUnreadable, ""}));
            EXPECT_EQ(Find(*listings, "", "x"), (Answer{kUnreadable, ""}));
        }
    }
    // Only the settled folders were kept: "." and "sub" read once each.
    EXPECT_EQ(settled.FolderReads(), 2u + 2 * 3);
}

TEST(FolderListings, AFolderChangedMomentsAgoIsReadEachTime) {
    TempDir dir;
    Touch("a.txt");
    // The settling time is an hour and a.txt was just made, so the folder never counts as settled
    // and each of the three lookups reads it.
    FolderListings listings(std::chrono::hours(1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Find(listings, ".", "A.TXT"), (Answer{kFound, "a.txt"}));
    EXPECT_EQ(listings.FolderReads(), 3u);
}

// Each change on disk, made after a settled folder's listing was kept, shows
// in the next lookup.
TEST(FolderListings, AKeptListingGivesWayToAChangeOnDisk) {
    // Each case starts from data holding only Old.bmp and checks the answer before and after its
    // change.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* wanted;
        Answer before;
        Answer after;
    };
    const Case cases[] = {
        {"an entry appears", [] { Touch("data/NEW.BMP"); }, "new.bmp", {kAbsent, ""}, {kFound, "NEW.BMP"}},
        {"an entry leaves", [] { ::unlink("data/Old.bmp"); }, "old.bmp", {kFound, "Old.bmp"}, {kAbsent, ""}},
        {"an entry is renamed", [] { std::rename("data/Old.bmp", "data/OLD.Bmp"); }, "old.bmp",
         {kFound, "Old.bmp"}, {kFound, "OLD.Bmp"}},
        {"a folder appears", [] { ::mkdir("data/Level2", 0755); }, "level2", {kAbsent, ""}, {kFound, "Level2"}},
        {"the folder is replaced",
         [] {
             // The new data folder has the old path but is another folder; Old.bmp now lives under
             // gone.
             std::rename("data", "gone");
             ::mkdir("data", 0755);
             Touch("data/other.bmp");
         },
         "old.bmp", {kFound, "Old.bmp"}, {kAbsent, ""}},
        {"the folder leaves", [] { std::rename("data", "gone"); }, "old.bmp", {kFound, "Old.bmp"},
         {kUnreadable, ""}},
    };
    // Each case gets a fresh TempDir and FolderListings, so no kept listing reaches the next case.
    // Two lookups costing one read prove the listing was kept before the change.
    for (const Case& c : cases) {
        TempDir dir;
        ::mkdir("data", 0755);
        Touch("data/Old.bmp");
        WaitUntilSettled("data");
        FolderListings listings(kSettle);
        EXPECT_EQ(Find(listings, "data", c.wanted), c.before) << c.what;
        EXPECT_EQ(Find(listings, "data", c.wanted), c.before) << c.what;
        EXPECT_EQ(listings.FolderReads(), 1u) << c.what << ": the listing was not kept";
        c.change();
        EXPECT_EQ(Find(listings, "data", c.wanted), c.after) << c.what;
    }
}

TEST(FolderListings, TheWorkingFolderIsTheOneInUseNow) {
    TempDir first;
    Touch("First.txt");
    TempDir second;
    Touch("Second.txt");
    WaitUntilSettled(first.Path());
    WaitUntilSettled(second.Path());
    FolderListings listings(kSettle);
    // The chdir calls make "." name a different folder on each call; two reads over both rounds
    // show each real folder's listing is kept apart.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(::chdir(first.Path().c_str()), 0);
        EXPECT_EQ(Find(listings, ".", "first.txt"), (Answer{kFound, "First.txt"}));
        EXPECT_EQ(Find(listings, ".", "second.txt"), (Answer{kAbsent, ""}));
        ASSERT_EQ(::chdir(second.Path().c_str()), 0);
        EXPECT_EQ(Find(listings, ".", "second.txt"), (Answer{kFound, "Second.txt"}));
    }
    EXPECT_EQ(listings.FolderReads(), 2u);
}

}  // namespace
