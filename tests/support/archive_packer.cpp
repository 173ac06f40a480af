// Test packer of media archives.
#include "tests/support/archive_packer.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

void AppendLe32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes StoreMember(const Bytes& data) {
    if (lzo_init() != LZO_E_OK) throw std::runtime_error("lzo_init");
    Bytes stream(data.size() + data.size() / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packed = 0;
    if (lzo1x_1_compress(data.data(), data.size(), stream.data(), &packed, work.data()) != LZO_E_OK)
        throw std::runtime_error("lzo1x_1_compress");
    Bytes stored(4 + packed);
    for (int i = 0; i < 4; ++i) stored[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(data.size() >> (8 * i));
    std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(packed), stored.begin() + 4);
    return stored;
}

Bytes PackArchive(const std::vector<PackedMember>& members, const ArchiveLayout& layout) {
    std::size_t directorySize = 1;
    std::size_t membersSize = 0;
    for (const PackedMember& m : members) {
        directorySize += 1 + m.name.size() + 8;
        membersSize += m.stored.size();
    }
    const std::size_t total = layout.leadingBytes + membersSize + directorySize + 7;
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
        put32(m.offset.value_or(place(positions[i])));
        put32(m.size.value_or(static_cast<std::int32_t>(m.stored.size())));
    }
    out[at++] = 0;
    put("vdL", 3);
    put32(place(directory));
    return out;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    Bytes b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

}  // namespace testsupport
