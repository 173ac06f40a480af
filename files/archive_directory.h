// Reading the packed media archive's own structure: the trailer at the end of
// the file, the directory it points at, and a member's stored bytes.
//
// The archive is a file read from its end: a 7-byte trailer (the magic "vdL"
// and a signed 32-bit directory offset, negative when counted from the end),
// a directory of entries (name length byte, name, signed 32-bit offset and
// size, little-endian) ended by a zero length byte, and the members' stored
// bytes.  Every number read here is checked against the file before it is
// used: nothing is read or allocated past what the file actually holds.
//
// Reads go to the file's descriptor at their positions (pread), never through
// the stdio buffer, so a lookup costs one status query and a read for the
// trailer, one for the directory (more only for a long one) and one for the
// member.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

enum class ArchiveLookup {
    Found,     // the member's entry was read
    NotFound,  // the trailer or directory is unreadable, ends, or lacks the name
    BadMagic,  // the file is not an archive at all
};

struct ArchiveEntry {
    std::string name;          // as stored, in its own letter case
    std::int32_t offset;       // as stored
    std::int32_t size;         // stored bytes
    std::int64_t start;        // where the stored bytes begin, from the file's start
    std::int64_t archiveSize;  // the archive's size when the entry was found
};

// A member's stored bytes; the buffer is not cleared before they are read
// into it.
struct StoredBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// Finds the first directory entry whose name equals wanted without regard to
// ASCII letter case.
ArchiveLookup FindArchiveEntry(std::FILE* archive, const char* wanted, ArchiveEntry& entry);

// Reads an entry's stored bytes from the archive it was found in; false when
// they do not lie inside the file or cannot be read whole.
bool ReadArchiveMember(std::FILE* archive, const ArchiveEntry& entry, StoredBytes& stored);

// The trailer: the magic, then the signed 32-bit directory offset.
inline constexpr char kArchiveMagic[3] = {'v', 'd', 'L'};
inline constexpr int kArchiveTrailerSize = 7;
