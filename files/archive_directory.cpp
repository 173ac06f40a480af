// Trailer, directory and member reading of the packed media archive.
#include "files/archive_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/wildcard.h"

namespace {

// The directory is read this much at a time (an entry is at most 264 bytes).
constexpr std::size_t kDirectoryChunk = 16 << 10;
constexpr std::size_t kLongestEntry = 1 + 255 + 8;

bool SizeOfRegularFile(int fd, std::int64_t& size) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    size = status.st_size;
    return true;
}

// Reads n bytes at position; false unless all of them were read.
bool ReadAt(int fd, void* into, std::size_t n, std::int64_t position) {
    auto* out = static_cast<std::uint8_t*>(into);
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
        position += got;
    }
    return true;
}

std::int32_t Int32At(const std::uint8_t* b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                     static_cast<std::uint32_t>(b[2]) << 16 |
                                     static_cast<std::uint32_t>(b[3]) << 24);
}

// The wanted name is a C text, so a stored name with a NUL inside never equals it.
bool SameNameNoCase(const std::string& stored, const std::string& wanted) {
    return stored.size() == wanted.size() && EqualNoCase(stored.c_str(), wanted.c_str());
}

}  // namespace

ArchiveLookup FindArchiveEntry(std::FILE* archive, const char* wanted, ArchiveEntry& entry) {
    const int fd = ::fileno(archive);
    std::int64_t size = 0;
    if (fd < 0 || !SizeOfRegularFile(fd, size) || size < kArchiveTrailerSize) return ArchiveLookup::NotFound;

    std::vector<std::uint8_t> chunk;
    std::int64_t chunkStart = 0;
    // Reads length bytes (as many as the file has) from position on.
    auto readChunk = [&](std::int64_t position, std::size_t length) {
        length = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), size - position));
        chunk.resize(length);
        chunkStart = position;
        if (ReadAt(fd, chunk.data(), length, position)) return true;
        chunk.clear();
        return false;
    };
    // The bytes [position, position + n) of the file, from the chunk in hand
    // or a new one; null when the file ends before them.
    auto bytesAt = [&](std::int64_t position, std::size_t n) -> const std::uint8_t* {
        const auto end = position + static_cast<std::int64_t>(n);
        if (position < 0 || end > size) return nullptr;
        if (position < chunkStart || end > chunkStart + static_cast<std::int64_t>(chunk.size())) {
            if (!readChunk(position, std::max(kDirectoryChunk, kLongestEntry))) return nullptr;
        }
        return chunk.data() + (position - chunkStart);
    };

    // The file's last chunk holds the trailer and, as archives are packed,
    // usually the whole directory: one read for both.
    const std::int64_t tail = std::min<std::int64_t>(size, kDirectoryChunk);
    if (!readChunk(size - tail, static_cast<std::size_t>(tail))) return ArchiveLookup::NotFound;
    const std::uint8_t* trailer = bytesAt(size - kArchiveTrailerSize, kArchiveTrailerSize);
    if (!trailer) return ArchiveLookup::NotFound;
    if (trailer[0] != kArchiveMagic[0] || trailer[1] != kArchiveMagic[1] || trailer[2] != kArchiveMagic[2])
        return ArchiveLookup::BadMagic;
    const std::int32_t directory = Int32At(trailer + 3);
    const bool fromEnd = directory < 0;
    auto place = [&](std::int32_t offset) { return fromEnd ? size + offset : std::int64_t{offset}; };
    std::int64_t at = place(directory);
    if (at < 0 || at > size) return ArchiveLookup::NotFound;

    const std::string wantedName(wanted);
    for (;;) {
        const std::uint8_t* length = bytesAt(at, 1);
        if (!length || *length == 0) return ArchiveLookup::NotFound;
        const std::size_t n = *length;
        const std::uint8_t* record = bytesAt(at + 1, n + 8);
        if (!record) return ArchiveLookup::NotFound;
        std::string name(reinterpret_cast<const char*>(record), n);
        at += 1 + static_cast<std::int64_t>(n) + 8;
        if (SameNameNoCase(name, wantedName)) {
            entry.name = std::move(name);
            entry.offset = Int32At(record + n);
            entry.start = place(entry.offset);
            entry.size = Int32At(record + n + 4);
            entry.archiveSize = size;
            return ArchiveLookup::Found;
        }
    }
}

bool ReadArchiveMember(std::FILE* archive, const ArchiveEntry& entry, StoredBytes& stored) {
    const int fd = ::fileno(archive);
    if (fd < 0 || entry.size < 0 || entry.start < 0 || entry.start + entry.size > entry.archiveSize) return false;
    stored.size = static_cast<std::size_t>(entry.size);
    stored.data = std::make_unique_for_overwrite<std::uint8_t[]>(stored.size == 0 ? 1 : stored.size);
    return stored.size == 0 || ReadAt(fd, stored.data.get(), stored.size, entry.start);
}
