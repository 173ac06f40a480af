// Extraction from the packed media archive: the whole path of a media request
// that misses the disk (directory search, reading the stored bytes, LZO1X
// unpacking, writing the temporary file), beside liblzo2's own decompression
// of the same stream, so the cost of the engine's part shows against the
// library's.  The archive's design writes every member it hands out to a
// temporary file, so the honest baseline is the library's decompression plus
// writing the same bytes to a new file (and removing the one before, as each
// request does); the ratios printed at the end are the extraction's speed
// against it at 64 KiB and 1 MiB (goal: at least 0.9).  The engine's log goes
// to /dev/null; the figures to stderr.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzo/lzo1x.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include "bench/ratio_reporter.h"
#include "files/archive_codec.h"
#include "files/media_archive.h"
#include "tests/support/archive_packer.h"

namespace {

using testsupport::Bytes;

// A picture-like member: stretches of flat runs, gradients and noise, which
// packs to about two fifths of its size.
Bytes MediaLikeData(std::size_t size) {
    std::mt19937 rng(42);
    Bytes data;
    data.reserve(size);
    while (data.size() < size) {
        switch (rng() % 3) {
            case 0: data.insert(data.end(), 64, static_cast<std::uint8_t>(rng())); break;
            case 1:
                for (int i = 0; i < 64; ++i) data.push_back(static_cast<std::uint8_t>(i * 3));
                break;
            default:
                for (int i = 0; i < 64; ++i) data.push_back(static_cast<std::uint8_t>(rng()));
        }
    }
    data.resize(size);
    return data;
}

struct BenchArchive {
    std::filesystem::path folder;
    Bytes data;
    Bytes stored;
};

// The benchmark's own folder, fixed before anything changes TMPDIR.
const std::filesystem::path& BenchFolder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("archive-bench-" + std::to_string(::getpid()));
    return folder;
}

const BenchArchive& Archive(std::size_t size) {
    static std::map<std::size_t, BenchArchive> archives;
    auto it = archives.find(size);
    if (it != archives.end()) return it->second;
    BenchArchive a;
    a.folder = BenchFolder();
    std::filesystem::create_directories(a.folder / "tmp");
    a.data = MediaLikeData(size);
    a.stored = testsupport::StoreMember(a.data);
    std::vector<testsupport::PackedMember> members;
    for (int i = 0; i < 20; ++i) members.push_back({"other" + std::to_string(i) + ".wav", testsupport::StoreMember(Bytes(100, 1)), {}, {}});
    members.push_back({"level.bmp", a.stored, {}, {}});
    testsupport::WriteFileBytes((a.folder / ("bench" + std::to_string(size) + ".vdl")).string(),
                                testsupport::PackArchive(members));
    return archives.emplace(size, std::move(a)).first->second;
}

void BM_ArchiveExtraction(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const BenchArchive& a = Archive(size);
    ::setenv("TMPDIR", (a.folder / "tmp").c_str(), 1);
    MediaArchive record;
    record.archivePath.AssignText((a.folder / ("bench" + std::to_string(size) + ".vdl")).c_str());
    BasicString out;
    for (auto _ : state) {
        if (!ResolveMediaFile(&record, "level.bmp", out)) state.SkipWithError("member not found");
        benchmark::DoNotOptimize(out.CStr());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["ratio"] = static_cast<double>(a.stored.size()) / static_cast<double>(size);
}

void BM_CodecUnpack(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const BenchArchive& a = Archive(size);
    ArchiveCodec codec;
    for (auto _ : state) {
        codec.Decode(a.stored.data(), static_cast<std::int32_t>(a.stored.size()));
        benchmark::DoNotOptimize(codec.output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_LibraryDecompressSafe(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const BenchArchive& a = Archive(size);
    Bytes out(size);
    for (auto _ : state) {
        lzo_uint n = size;
        lzo1x_decompress_safe(a.stored.data() + 4, a.stored.size() - 4, out.data(), &n, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_DecompressAndWrite(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const BenchArchive& a = Archive(size);
    const std::string path = (a.folder / "tmp" / "baseline.bmp").string();
    Bytes out(size);
    for (auto _ : state) {
        ::unlink(path.c_str());
        lzo_uint n = size;
        lzo1x_decompress_safe(a.stored.data() + 4, a.stored.size() - 4, out.data(), &n, nullptr);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, out.data(), n) != static_cast<ssize_t>(n) || ::close(fd) != 0)
            state.SkipWithError("could not write the file");
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(BM_ArchiveExtraction)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_DecompressAndWrite)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_CodecUnpack)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_LibraryDecompressSafe)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace

int main(int argc, char** argv) {
    lzo_init();
    BenchFolder();
    // The resolver logs each miss of the disk to standard output.
    std::freopen("/dev/null", "w", stdout);
    // Speed against the baseline: the baseline's time over the extraction's.
    const int status = benchratio::Run(
        argc, argv,
        {{"extraction speed / decompress-and-write speed (64 KiB)", "BM_DecompressAndWrite/65536",
          "BM_ArchiveExtraction/65536"},
         {"extraction speed / decompress-and-write speed (1 MiB)", "BM_DecompressAndWrite/1048576",
          "BM_ArchiveExtraction/1048576"}});
    std::error_code ignored;
    std::filesystem::remove_all(BenchFolder(), ignored);
    return status;
}
