// Loading object files: LoadObject3D of a binary object file of 100 frames of
// 3000 items (the render data of every frame included) beside a plain read of
// the same bytes, and the text form of the same model beside a plain read of
// its bytes; between them ReadDddFile alone, without the render data.
//
// The model is a grid of 25 x 24 quads over 26 x 25 vertices whose heights
// move from frame to frame; each quad is a face of four corners, so a frame is
// 600 control items and 2400 corners, and 1200 triangles once decoded.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "objects3d/commands3d.h"
#include "objects3d/ddd_file.h"
#include "objects3d/revovavi3d.h"
#include "runtime/engine_singletons.h"
#include "softrender/matrix_stack.h"
#include "softrender/render_context.h"
#include "tests/support/stdout_capture.h"

namespace {

constexpr int kFrames = 100, kColumns = 26, kRows = 25, kItemsPerFrame = 3000;

std::string ModelText() {
    std::string t = "DDDA 1.0\n";
    const int vertices = kColumns * kRows;
    t += std::to_string(vertices) + "\n";
    char line[96];
    for (int v = 0; v < vertices; ++v) {
        std::snprintf(line, sizeof line, "%.4f %.4f\n", (v % kColumns) / 25.0, (v / kColumns) / 24.0);
        t += line;
    }
    t += std::to_string((kColumns - 1) * (kRows - 1)) + "\n";
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            const int a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
            std::snprintf(line, sizeof line, "%d %d %d 4 %d %d %d %d %d %d %d %d\n", (c * 10) % 256, (r * 10) % 256,
                          ((r + c) % 4) * 60, a, a, b, b, e, e, d, d);
            t += line;
        }
    t += std::to_string(kFrames) + "\n";
    for (int f = 0; f < kFrames; ++f) {
        t += std::to_string(vertices) + "\n";
        for (int v = 0; v < vertices; ++v) {
            const int x = v % kColumns, z = v / kColumns;
            std::snprintf(line, sizeof line, "%d %.4f %d\n", x, std::sin(x * 0.4 + f * 0.1) * std::cos(z * 0.3), z);
            t += line;
        }
    }
    return t;
}

// A folder with the text and binary files of the model, a 3D context and a
// 320 x 240 render target.
struct Files {
    std::string folder, text, binary;
    std::vector<std::uint16_t> colour = std::vector<std::uint16_t>(320 * 240);
    std::vector<std::uint16_t> depth = std::vector<std::uint16_t>(320 * 240);
    Revovavi3D context{nullptr};

    Files() {
        char pattern[] = "/tmp/objbench-XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        text = folder + "/model.txt";
        binary = folder + "/model.ddd";
        const std::string t = ModelText();
        if (std::FILE* f = std::fopen(text.c_str(), "wb")) {
            std::fwrite(t.data(), 1, t.size(), f);
            std::fclose(f);
        }
        swr::BindRenderTarget(colour.data(), depth.data(), 320, 240);
        swr::SetViewport(0, 0, 320, 240);
        g3D = &context;
        MeshObjectX mesh;
        testsupport::CaptureStdout([&] {
            ReadDddFile(mesh, text.c_str(), false);
            WriteDddFile(mesh, binary.c_str());
        });
    }
    ~Files() {
        g3D = nullptr;
        swr::BindRenderTarget(nullptr, nullptr, 0, 0);
        ::unlink(text.c_str());
        ::unlink(binary.c_str());
        ::rmdir(folder.c_str());
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void LoadObject(benchmark::State& state, const std::string& name) {
    Files& files = TheFiles();
    int loaded = 1;
    for (auto _ : state) {
        BasicString variable(name.c_str());
        loaded &= static_cast<int>(LoadObject3D(variable, 1));
    }
    const MeshObjectX& mesh = files.context.Slot(1)->meshes.items[0];
    if (!loaded || mesh.frames.count != kFrames || mesh.frames.items[0].packed.count != kItemsPerFrame)
        state.SkipWithError("the model did not load");
    state.SetItemsProcessed(state.iterations() * kFrames * kItemsPerFrame);
}

// The reader alone, without the render data: where LoadObject3D's time goes.
void ReadOnly(benchmark::State& state, const std::string& name) {
    TheFiles();
    MeshObjectX mesh;
    int read = 1;
    for (auto _ : state) read &= ReadDddFile(mesh, name.c_str(), false);
    if (!read || mesh.frames.count != kFrames) state.SkipWithError("the model was not read");
    state.SetItemsProcessed(state.iterations() * kFrames * kItemsPerFrame);
}

void PlainRead(benchmark::State& state, const std::string& name) {
    std::vector<char> buffer;
    std::size_t size = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(name.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        size = static_cast<std::size_t>(std::ftell(f));
        std::rewind(f);
        buffer.resize(size);
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, size, f));
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kItemsPerFrame);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_LoadObject3D_Binary(benchmark::State& state) { LoadObject(state, TheFiles().binary); }
void BM_ReadDddFile_Binary(benchmark::State& state) { ReadOnly(state, TheFiles().binary); }
void BM_PlainRead_Binary(benchmark::State& state) { PlainRead(state, TheFiles().binary); }
void BM_LoadObject3D_Text(benchmark::State& state) { LoadObject(state, TheFiles().text); }
void BM_ReadDddFile_Text(benchmark::State& state) { ReadOnly(state, TheFiles().text); }
void BM_PlainRead_Text(benchmark::State& state) { PlainRead(state, TheFiles().text); }

BENCHMARK(BM_LoadObject3D_Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDddFile_Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead_Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObject3D_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDddFile_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead_Text)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
