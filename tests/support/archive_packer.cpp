// Test packer of media archives.
#include "tests/support/archive_packer.h"

#include <lzo/lzo1x.h>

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
    Bytes stored;
    AppendLe32(stored, static_cast<std::uint32_t>(data.size()));
    stored.insert(stored.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(packed));
    return stored;
}

Bytes PackArchive(const std::vector<PackedMember>& members, const ArchiveLayout& layout) {
    std::size_t directorySize = 1;
    std::size_t membersSize = 0;
    for (const PackedMember& m : members) {
        directorySize += 1 + m.name.size() + 8;
        membersSize += m.stored.size();
    }
    const std::int64_t total = static_cast<std::int64_t>(layout.leadingBytes + membersSize + directorySize + 7);
    auto place = [&](std::int64_t position) {
        return static_cast<std::int32_t>(layout.fromEnd ? position - total : position);
    };

    Bytes out(layout.leadingBytes, 0xA5);
    std::vector<std::int64_t> positions;
    for (const PackedMember& m : members) {
        positions.push_back(static_cast<std::int64_t>(out.size()));
        out.insert(out.end(), m.stored.begin(), m.stored.end());
    }
    const std::int64_t directory = static_cast<std::int64_t>(out.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const PackedMember& m = members[i];
        out.push_back(static_cast<std::uint8_t>(m.name.size()));
        out.insert(out.end(), m.name.begin(), m.name.end());
        AppendLe32(out, static_cast<std::uint32_t>(m.offset.value_or(place(positions[i]))));
        AppendLe32(out, static_cast<std::uint32_t>(m.size.value_or(static_cast<std::int32_t>(m.stored.size()))));
    }
    out.push_back(0);
    out.push_back('v');
    out.push_back('d');
    out.push_back('L');
    AppendLe32(out, static_cast<std::uint32_t>(place(directory)));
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

}  // namespace testsupport
