// Folder entries found without regard to letter case, from kept listings
// where a status query proves them current.
#include "files/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "files/wildcard.h"

namespace {

std::chrono::nanoseconds Since1970(const timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The folder's last change lies at least settleTime before now (and not after
// it: a clock set back makes nothing settled).
bool Settled(const struct stat& status, const timespec& now, std::chrono::nanoseconds settleTime) {
    const auto latest = std::max(Since1970(status.st_mtim), Since1970(status.st_ctim));
    const auto at = Since1970(now);
    return latest <= at && at - latest >= settleTime;
}

// File systems on this machine's own storage or memory, whose times come from
// its clock.
bool IsLocalFileSystem(int fd) {
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) return false;
    switch (static_cast<unsigned long>(system.f_type)) {
        case EXT4_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC: return true;
        default: return false;
    }
}

}  // namespace

bool FolderListings::Stamp::operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

FolderListings::Lookup FolderListings::Find(const std::string& folder, const char* wanted, std::string& entry) {
    auto stampOf = [](const struct stat& s) { return Stamp{s.st_dev, s.st_ino, s.st_size, s.st_mtim, s.st_ctim}; };
    auto firstMatch = [&](const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            if (EqualNoCase(name.c_str(), wanted)) {
                entry = name;
                return Lookup::Found;
            }
        }
        return Lookup::Absent;
    };

    const std::lock_guard<std::mutex> lock(mutex_);
    struct stat before {};
    const bool known = ::stat(folder.c_str(), &before) == 0 && S_ISDIR(before.st_mode);
    const std::pair<dev_t, ino_t> key{before.st_dev, before.st_ino};
    if (known) {
        auto kept = listings_.find(key);
        if (kept != listings_.end()) {
            if (kept->second.stamp == stampOf(before)) return firstMatch(kept->second.names);
            listings_.erase(kept);
        }
    }

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bool keep = known && Settled(before, now, settleTime_);
    ++folderReads_;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Lookup::Unreadable;
    if (keep) {
        // The folder opened must be the one whose status was taken.
        struct stat opened {};
        keep = ::fstat(fd, &opened) == 0 && stampOf(opened) == stampOf(before) && IsLocalFileSystem(fd);
    }

    Lookup result = Lookup::Absent;
    std::vector<std::string> names;
    constexpr std::size_t kBufferSize = 32 << 10;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    bool complete = false;
    // Until the listing ends; a read error ends it too, as it ends readdir.
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.get(), kBufferSize);
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            unsigned short recordLength = 0;
            std::memcpy(&recordLength, buffer.get() + at + offsetof(dirent64, d_reclen), sizeof recordLength);
            const char* name = buffer.get() + at + offsetof(dirent64, d_name);
            at += recordLength;
            if (recordLength == 0) break;
            if (result == Lookup::Absent && EqualNoCase(name, wanted)) {
                entry = name;
                result = Lookup::Found;
            }
            if (keep) names.emplace_back(name);
        }
        if (result == Lookup::Found && !keep) break;
    }
    ::close(fd);
    if (keep && complete) {
        if (listings_.size() >= kMaxFolders) listings_.clear();
        listings_[key] = Listing{stampOf(before), std::move(names)};
    }
    return result;
}

std::size_t FolderListings::FolderReads() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return folderReads_;
}

FolderListings& SharedFolderListings() {
    // Never destroyed: exit handlers may still open files.
    static FolderListings* const listings = new FolderListings;
    return *listings;
}
