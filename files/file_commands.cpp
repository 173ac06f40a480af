// The file commands on top of the file-opening role (see file_commands.h).
#include "files/file_commands.h"

#include <cstdint>
#include <cstdio>

#include "files/file_access.h"

namespace {

constexpr std::size_t kCopyBlock = 4096;

// The size of an open file as the unsigned 32-bit count the commands report.
std::uint32_t SizeOfOpenFile(std::FILE* f) {
    const std::int64_t size = OpenFileSize(f);
    return size < 0 ? 0u : static_cast<std::uint32_t>(size);
}

}  // namespace

BasicNumber FileExists(const BasicString& name) {
    std::FILE* f = OpenFileForReading(name.CStr());
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

BasicNumber FileSizeByName(const BasicString& name) {
    std::FILE* f = OpenFileForReading(name.CStr());
    if (!f) return 0;
    const std::uint32_t size = SizeOfOpenFile(f);
    std::fclose(f);
    return static_cast<BasicNumber>(size);
}

int DeleteFileByName(const BasicString& name) { return RemoveFile(name.CStr()); }

void CopyFileByName(const BasicString& source, const BasicString& target) {
    std::FILE* in = OpenFileForReading(source.CStr());
    if (!in) return;
    // Opening the target for writing would empty the source when both names
    // lead to one file; a copy onto itself leaves the file as it is.
    if (NamesOpenFile(target.CStr(), in)) {
        std::fclose(in);
        return;
    }
    BasicString written;
    std::FILE* out = OpenFileForWriting(target.CStr(), &written);
    if (!out) {
        std::fclose(in);
        return;
    }
    std::uint32_t left = SizeOfOpenFile(in);
    char block[kCopyBlock];
    bool ok = true;
    while (left > 0 && ok) {
        const std::size_t n = left < kCopyBlock ? left : kCopyBlock;
        ok = std::fread(block, 1, n, in) == n && std::fwrite(block, 1, n, out) == n;
        left -= static_cast<std::uint32_t>(n);
    }
    // A full medium may only show when the buffered rest is written out.
    if (std::fclose(out) != 0) ok = false;
    std::fclose(in);
    // The file written may carry the target's name in another letter case;
    // that one goes, so no cut-off copy is left.
    if (!ok) RemoveFile(written.CStr());
}
