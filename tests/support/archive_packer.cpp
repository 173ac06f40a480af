// Test packer of media archives.
#include "tests/support/archive_packer.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <random>
#include <iterator>
#include <stdexcept>

namespace testsupport {

// Copies each char as one byte, with no encoding or terminator added.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Keeps the low byte of each draw.
Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Writes the least significant byte first; for example, 2 becomes 02 00 00 00.
void AppendLe32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes StoreMember(const Bytes& data) {
    if (lzo_init() != LZO_E_OK) throw std::runtime_error("lzo_init");
    // The buffer is sized to LZO1X-1's worst-case expansion for incompressible input, data +
    // data/16 + 64 + 3.
    Bytes stream(data.size() + data.size() / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packed = 0;
    if (lzo1x_1_compress(data.data(), data.size(), stream.data(), &packed, work.data()) != LZO_E_OK)
        throw std::runtime_error("lzo1x_1_compress");
    Bytes stored(4 + packed);
    // The 4-byte little-endian unpacked length precedes the LZO stream. Any failure in init or
    // compression throws std::runtime_error instead.
    for (int i = 0; i < 4; ++i) stored[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(data.size() >> (8 * i));
    std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(packed), stored.begin() + 4);
    return stored;
}

Bytes PackArchive(const std::vector<PackedMember>& members, const ArchiveLayout& layout) {
    // The directory takes 1 end byte plus, per entry, 1 length byte, the name and two 4-byte
    // numbers. The 7 trailer bytes are "vdL" and a 4-byte offset. For example, one member "m.bin"
    // with 100 stored bytes gives a directory of 15 bytes and a total of 122.
    std::size_t directorySize = 1;
    std::size_t membersSize = 0;
    for (const PackedMember& m : members) {
        directorySize += 1 + m.name.size() + 8;
        membersSize += m.stored.size();
    }
    const std::size_t total = layout.leadingBytes + membersSize + directorySize + 7;
    // With fromEnd set, a position becomes negative, counted back from the file's end; a directory
    // at 100 in a 122-byte file is written as -22.
    auto place = [&](std::size_t position) {
        return static_cast<std::int32_t>(layout.fromEnd ? static_cast<std::int64_t>(position) -
                                                              static_cast<std::int64_t>(total)
                                                        : static_cast<std::int64_t>(position));
    };

    // Written by index into a buffer of the final size.
    Bytes out(total, 0);
    std::size_t at = 0;
    auto put = [&](const void* bytes, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        for (std::size_t i = 0; i < n; ++i) out[at++] = p[i];
    };
    auto put32 = [&](std::int32_t value) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    };

    // Filler bytes come first, so members start at leadingBytes.
    for (; at < layout.leadingBytes; ++at) out[at] = 0xA5;
    std::vector<std::size_t> positions;
    for (const PackedMember& m : members) {
        positions.push_back(at);
        put(m.stored.data(), m.stored.size());
    }
    const std::size_t directory = at;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const PackedMember& m = members[i];
        out[at++] = static_cast<std::uint8_t>(m.name.size());
        put(m.name.data(), m.name.size());
        // Each given override replaces the true offset or size; absent ones fall back to the
        // computed values.
        put32(m.offset.value_or(place(positions[i])));
        put32(m.size.value_or(static_cast<std::int32_t>(m.stored.size())));
    }
    // The zero byte ends the directory, and then the trailer points back to the directory's start.
    out[at++] = 0;
    put("vdL", 3);
    put32(place(directory));
    return out;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Touch(const std::string& path, const std::string& text) { WriteFileBytes(path, BytesOf(text)); }

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    Bytes b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

BrokenArchiveSet BrokenArchives() {
    // The payload is 4004 bytes: 4000 'p' bytes plus "tail".
    const Bytes payload = BytesOf(std::string(4000, 'p') + "tail");
    const Bytes stored = StoreMember(payload);
    const Bytes good = PackArchive({PackedMember{"m.bin", stored, {}, {}}});
    const std::int32_t fileSize = static_cast<std::int32_t>(good.size());

    auto withStored = [&](Bytes s, std::optional<std::int32_t> size = {}) {
        return PackArchive({PackedMember{"m.bin", std::move(s), {}, size}});
    };
    auto withNumbers = [&](std::optional<std::int32_t> offset, std::optional<std::int32_t> size, bool fromEnd = false) {
        return PackArchive({PackedMember{"m.bin", stored, offset, size}}, ArchiveLayout{fromEnd, 0});
    };
    // Rewrites only the trailer's last four bytes, the directory offset, and leaves everything
    // else as in the good archive.
    auto withDirectory = [&](std::int32_t directory) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(directory) >> (8 * i));
        return b;
    };
    Bytes lengthHuge = stored;
    // Sets the unpacked length to 0xFFFFFFFF.
    for (int i = 0; i < 4; ++i) lengthHuge[i] = 0xFF;
    Bytes lengthLong = stored;
    // The low byte of 4004 (0xA4) becomes 0xA5, so the length claims one byte more than the stream
    // yields.
    lengthLong[0] = static_cast<std::uint8_t>(lengthLong[0] + 1);
    Bytes flipped = stored;
    // Damages a byte in the middle of the LZO stream.
    flipped[stored.size() / 2] ^= 0x5A;
    Bytes unterminated = good;
    unterminated.erase(unterminated.end() - 8);  // the directory's end byte
    Bytes cutEntry = BytesOf("xx");
    cutEntry.push_back(40);  // a name of 40 bytes that is not there
    cutEntry.insert(cutEntry.end(), {'m', '.', 'b'});
    cutEntry.insert(cutEntry.end(), {'v', 'd', 'L'});
    // The trailer offset 2 points at the entry's length byte, which is just after "xx". That byte
    // announces 40 name bytes where only "m.b" and the trailer follow.
    AppendLe32(cutEntry, 2);

    BrokenArchiveSet set;
    set.good = good;
    // Each entry pairs a description and a damaged archive with the name to request from it.
    set.broken = {
        {"shorter than a trailer", BytesOf("vdL"), "m.bin"},
        {"only a trailer", BytesOf("vdL\0\0\0\0"), "m.bin"},
        {"directory past the end", withDirectory(fileSize + 10), "m.bin"},
        {"directory before the start", withDirectory(-fileSize - 10), "m.bin"},
        {"directory at the lowest offset", withDirectory(INT32_MIN), "m.bin"},
        {"directory at the highest offset", withDirectory(INT32_MAX), "m.bin"},
        {"directory without its end", unterminated, "other.bin"},
        {"entry cut short", cutEntry, "m.b"},
        {"member past the end", withNumbers(fileSize, {}), "m.bin"},
        {"member at the highest offset", withNumbers(INT32_MAX, {}), "m.bin"},
        {"member before the start", withNumbers(-fileSize - 1, {}, true), "m.bin"},
        {"member from the end counted forward", withNumbers(5, {}, true), "m.bin"},
        {"negative size", withNumbers({}, -5), "m.bin"},
        {"size beyond the file", withNumbers({}, INT32_MAX), "m.bin"},
        {"size too small for a length", withNumbers({}, 3), "m.bin"},
        {"size zero", withNumbers({}, 0), "m.bin"},
        {"huge unpacked length", withStored(lengthHuge), "m.bin"},
        {"unpacked length one too long", withStored(lengthLong), "m.bin"},
        {"stream cut short", withNumbers({}, static_cast<std::int32_t>(stored.size() - 9)), "m.bin"},
        {"stream damaged", withStored(flipped), "m.bin"},
        {"dot dot name", PackArchive({PackedMember{"..", stored, {}, {}}}), "x/.."},
        {"dot name", PackArchive({PackedMember{".", stored, {}, {}}}), "x/."},
        {"control byte in the name", PackArchive({PackedMember{"a\x01" "b", stored, {}, {}}}), "a\x01" "b"},
    };
    return set;
}

}  // namespace testsupport
