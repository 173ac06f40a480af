// Finding a folder entry by name without regard to ASCII letter case, with the
// folders' listings remembered between lookups.
//
// Reading a folder takes several system calls (open, status, a read until the
// listing ends, close) and, on an indexed folder, the file system sorts the
// whole folder again each time.  A media request that misses the disk reads
// the same folder every time, so a folder's listing is kept and trusted for as
// long as a single status query shows the folder unchanged: its identity,
// size, and modification and change times are kept with the listing.
//
// Adding, removing or renaming an entry sets those times, but only as finely
// as the file system's clock ticks: a change in the same tick as the last one
// would leave them as they were.  A listing is therefore kept only when the
// folder's last change lies at least the settling time before the listing
// was read (any later change then gets a later time), and only on local file
// systems, whose times come from this machine's clock and whose status is
// never served from a cache (a network file system may do both).  A folder
// changed moments ago is simply read each time, as without the listings.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class FolderListings {
public:
    // Longer than the coarsest clock of a local file system (two seconds).
    static constexpr std::chrono::nanoseconds kSettleTime = std::chrono::seconds(3);
    static constexpr std::size_t kMaxFolders = 16;

    enum class Lookup {
        Found,       // entry holds the first matching entry's name
        Absent,      // the folder has no such entry
        Unreadable,  // the folder cannot be read
    };

    explicit FolderListings(std::chrono::nanoseconds settleTime = kSettleTime) : settleTime_(settleTime) {}

    // Looks for the first entry of the folder, in the order the system lists
    // them ("." and ".." included), whose name equals wanted without regard to
    // ASCII letter case.
    Lookup Find(const std::string& folder, const char* wanted, std::string& entry);

    // How many times a folder was read from disk rather than from its kept
    // listing.
    std::size_t FolderReads() const;

private:
    struct Stamp {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
        bool operator==(const Stamp& other) const;
    };
    struct Listing {
        Stamp stamp;
        std::vector<std::string> names;
    };

    std::chrono::nanoseconds settleTime_;
    mutable std::mutex mutex_;
    std::map<std::pair<dev_t, ino_t>, Listing> listings_;
    std::size_t folderReads_ = 0;
};

// The listings every name lookup of the program shares.
FolderListings& SharedFolderListings();
