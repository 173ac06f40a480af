// A small packer of media archives for tests and benchmarks, written from the
// archive's file format: members stored as a 32-bit little-endian unpacked
// length and an LZO1X-1 stream, then a directory of (name length, name,
// offset, size) entries ended by a zero byte, then the trailer "vdL" with the
// directory's offset, counted from the start or (negative) from the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text);
// n bytes from a Mersenne Twister seeded with seed (the same bytes every run).
Bytes RandomBytes(std::size_t n, unsigned seed);

// The stored form of a member's data.
Bytes StoreMember(const Bytes& data);

struct PackedMember {
    std::string name;
    Bytes stored;
    // Numbers written into the directory in place of the true ones.
    std::optional<std::int32_t> offset;
    std::optional<std::int32_t> size;
};

struct ArchiveLayout {
    bool fromEnd = false;        // offsets counted from the end of the file
    std::size_t leadingBytes = 0;  // filler before the first member
};

Bytes PackArchive(const std::vector<PackedMember>& members, const ArchiveLayout& layout = {});

void AppendLe32(Bytes& out, std::uint32_t value);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
// Writes a small file: text, "x" unless another is given.
void Touch(const std::string& path, const std::string& text = "x");
Bytes ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);

// Archives broken in each way a reader must survive, each with the request
// that reaches the broken part (none has a member to give), and the sound
// archive they were made from, whose member "m.bin" resolves.
struct BrokenArchive {
    const char* what;
    Bytes archive;
    const char* request;
};
struct BrokenArchiveSet {
    Bytes good;
    std::vector<BrokenArchive> broken;
};
BrokenArchiveSet BrokenArchives();

}  // namespace testsupport
