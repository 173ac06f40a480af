// Trailer, directory and member reading of the packed media archive.
#include "files/archive_directory.h"

#include <sys/stat.h>

#include "files/wildcard.h"

namespace {

// The archive's geometry: its size and whether offsets count from its end.
struct ArchiveFrame {
    std::int64_t size = 0;
    bool fromEnd = false;
};

bool SizeOfRegularFile(std::FILE* f, std::int64_t& size) {
    struct stat status {};
    if (::fstat(::fileno(f), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    size = status.st_size;
    return true;
}

bool SeekTo(std::FILE* f, std::int64_t position, std::int64_t size) {
    return position >= 0 && position <= size && ::fseeko(f, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool ReadBytes(std::FILE* f, void* into, std::size_t n) { return std::fread(into, 1, n, f) == n; }

bool ReadInt32(std::FILE* f, std::int32_t& value) {
    std::uint8_t b[4];
    if (!ReadBytes(f, b, 4)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                      static_cast<std::uint32_t>(b[2]) << 16 |
                                      static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

// The wanted name is a C text, so a stored name with a NUL inside never equals it.
bool SameNameNoCase(const std::string& stored, const std::string& wanted) {
    return stored.size() == wanted.size() && EqualNoCase(stored.c_str(), wanted.c_str());
}

std::int64_t Place(const ArchiveFrame& frame, std::int32_t offset) {
    return frame.fromEnd ? frame.size + offset : offset;
}

bool ReadFrame(std::FILE* f, ArchiveFrame& frame, ArchiveLookup& failure) {
    failure = ArchiveLookup::NotFound;
    if (!SizeOfRegularFile(f, frame.size) || frame.size < kArchiveTrailerSize) return false;
    char magic[3];
    if (!SeekTo(f, frame.size - kArchiveTrailerSize, frame.size) || !ReadBytes(f, magic, 3)) return false;
    if (magic[0] != kArchiveMagic[0] || magic[1] != kArchiveMagic[1] || magic[2] != kArchiveMagic[2]) {
        failure = ArchiveLookup::BadMagic;
        return false;
    }
    std::int32_t directory = 0;
    if (!ReadInt32(f, directory)) return false;
    frame.fromEnd = directory < 0;
    return SeekTo(f, Place(frame, directory), frame.size);
}

}  // namespace

ArchiveLookup FindArchiveEntry(std::FILE* archive, const char* wanted, ArchiveEntry& entry) {
    ArchiveFrame frame;
    ArchiveLookup failure;
    if (!ReadFrame(archive, frame, failure)) return failure;
    const std::string wantedName(wanted);
    for (;;) {
        std::uint8_t length = 0;
        if (!ReadBytes(archive, &length, 1) || length == 0) return ArchiveLookup::NotFound;
        std::string name(length, '\0');
        if (!ReadBytes(archive, name.data(), length)) return ArchiveLookup::NotFound;
        std::int32_t offset = 0, size = 0;
        if (!ReadInt32(archive, offset) || !ReadInt32(archive, size)) return ArchiveLookup::NotFound;
        if (SameNameNoCase(name, wantedName)) {
            entry.name = std::move(name);
            entry.offset = offset;
            entry.start = Place(frame, offset);
            entry.size = size;
            return ArchiveLookup::Found;
        }
    }
}

bool ReadArchiveMember(std::FILE* archive, const ArchiveEntry& entry, std::vector<std::uint8_t>& stored) {
    std::int64_t size = 0;
    if (!SizeOfRegularFile(archive, size)) return false;
    if (entry.size < 0 || entry.start < 0 || entry.start + entry.size > size) return false;
    if (!SeekTo(archive, entry.start, size)) return false;
    stored.resize(static_cast<std::size_t>(entry.size));
    return entry.size == 0 || ReadBytes(archive, stored.data(), stored.size());
}
