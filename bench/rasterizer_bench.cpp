// Fill rate and triangle rate of the software renderer on a 320 x 240 target,
// one figure per shader variant, beside a plain fill of the same buffer.
//
//   PlainFill          std::fill of the 76800 pixels: what memory allows
//   FillRate/i         a screen-sized quad (two triangles) through DrawArrays
//                      with variant i; items = pixels
//   TriangleRate/i     a recorded batch of 2400 small triangles (8 x 8-pixel
//                      cells split in two, about 32 pixels each) drawn with
//                      DrawBatches, as the 3D objects draw; items = triangles
//   PerspectiveFill/i  the screen quad on the perspective path (never taken by
//                      the engine), for comparison
//   TexelCopySpan      the least an affine textured fill of the same pixels
//                      and texture can do: 16.16 u and v stepped per pixel,
//                      one texel fetched and stored, no colour key
//
// The ratios printed at the end: variant 8 (texture) against the texel copy
// (goal: at most 2), the perspective path against the affine one for variant 8
// (at most 1.5), and variant 15 (texture, colour, light, depth) against the
// texel copy (at most 4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/ratio_reporter.h"
#include "softrender/batches.h"
#include "softrender/matrix_stack.h"
#include "softrender/render_context.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Screen {
    Screen() : colour(kWidth * kHeight, 0), depth(kWidth * kHeight, 0xFFFF), texture(64 * 64) {
        for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);
        swr::BindRenderTarget(colour.data(), depth.data(), kWidth, kHeight);
        swr::SetViewport(0, 0, kWidth, kHeight);
        swr::Ortho(0, kWidth, kHeight, 0, -1.0f, 1.0f);
        swr::LoadIdentity();
        swr::SetCullFace(0);
    }
    // Sets the render state and record flags that select `variant`.  Every
    // record carries a normal; lighting is switched by the context's flag.
    void Select(int variant, std::int32_t& hasTexCoord, std::int32_t& hasColor, std::int32_t& hasNormals) {
        const bool t = variant & 8, c = variant & 4, l = variant & 2, z = variant & 1;
        swr::SetTexture(t ? texture.data() : nullptr, 64, 64);
        swr::SetColorKey(0xF810, 1);
        swr::gRenderContext.lightingEnabled = l;
        swr::gRenderContext.lightDirection[2] = 0x10000;
        swr::EnableDepthTest(z);
        std::fill(depth.begin(), depth.end(), 0xFFFF);
        hasTexCoord = t;
        hasColor = c;
        hasNormals = 1;
    }
    std::vector<std::uint16_t> colour, depth, texture;
};

// One 12-float record: x, y, z, normal, u, v, r, g, b, alpha.
void Record(std::vector<float>& out, float x, float y) {
    const float u = x / 64.0f, v = y / 64.0f;
    out.insert(out.end(), {x, y, 0.25f, 0.0f, 0.0f, 1.0f, u, v, 0.9f, 0.6f, 0.3f, 1.0f});
}

void PlainFill(benchmark::State& state) {
    Screen screen;
    std::uint16_t value = 0;
    for (auto _ : state) {
        std::fill(screen.colour.begin(), screen.colour.end(), ++value);
        benchmark::DoNotOptimize(screen.colour.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void FillQuad(benchmark::State& state, bool perspective) {
    Screen screen;
    std::int32_t t, c, n;
    screen.Select(static_cast<int>(state.range(0)), t, c, n);
    std::vector<float> quad;
    Record(quad, 0, 0);
    Record(quad, 0, kHeight);
    Record(quad, kWidth, kHeight);
    Record(quad, kWidth, 0);
    for (auto _ : state) {
        swr::gRenderContext.rasterizer.perspectiveEnabled = perspective ? 1 : 0;
        swr::DrawArrays(swr::kModeTriangleFan, 4, quad.data(), 1, n, t, c, 1);
        benchmark::ClobberMemory();
    }
    swr::gRenderContext.rasterizer.perspectiveEnabled = 0;
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void FillRate(benchmark::State& state) { FillQuad(state, false); }
void PerspectiveFill(benchmark::State& state) { FillQuad(state, true); }

void TriangleRate(benchmark::State& state) {
    Screen screen;
    std::int32_t t, c, n;
    screen.Select(static_cast<int>(state.range(0)), t, c, n);
    constexpr int kCell = 8;
    std::vector<float> records;
    for (int y = 0; y < kHeight; y += kCell)
        for (int x = 0; x < kWidth; x += kCell) {
            const float x0 = x, y0 = y, x1 = x + kCell, y1 = y + kCell;
            Record(records, x0, y0), Record(records, x0, y1), Record(records, x1, y1);
            Record(records, x0, y0), Record(records, x1, y1), Record(records, x1, y0);
        }
    const std::int32_t vertices = static_cast<std::int32_t>(records.size() / 12);
    const std::int32_t batch = swr::ReserveBatches(1);
    swr::BeginBatch(batch);
    swr::DrawArrays(swr::kModeTriangles, vertices, records.data(), 1, n, t, c, 1);
    swr::EndBatch(0);
    for (auto _ : state) {
        swr::DrawBatches(batch, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (vertices / 3));
}

// The screen quad's texture coordinates stepped as the affine path steps
// them: u grows by one texture width every 64 pixels across, v likewise down.
void TexelCopySpan(benchmark::State& state) {
    Screen screen;
    std::uint32_t width = 64, height = 64, du = 1024, dv = 0, rowStep = 1024;
    // Unknown to the compiler, as the engine's are: no constant folding.
    benchmark::DoNotOptimize(width);
    benchmark::DoNotOptimize(height);
    benchmark::DoNotOptimize(du);
    benchmark::DoNotOptimize(dv);
    const std::uint16_t* texels = screen.texture.data();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            std::uint16_t* row = screen.colour.data() + y * kWidth;
            std::uint32_t u = 0, v = static_cast<std::uint32_t>(y) * rowStep;
            for (int x = 0; x < kWidth; ++x) {
                row[x] = texels[((v >> 16) & (height - 1)) * width + ((u >> 16) & (width - 1))];
                u += du;
                v += dv;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(PlainFill);
BENCHMARK(TexelCopySpan);
BENCHMARK(FillRate)->DenseRange(0, 15);
BENCHMARK(TriangleRate)->DenseRange(0, 15);
BENCHMARK(PerspectiveFill)->DenseRange(0, 15);

}  // namespace

int main(int argc, char** argv) {
    return benchratio::Run(argc, argv,
                           {{"variant 8 / texel copy", "FillRate/8", "TexelCopySpan"},
                            {"perspective / affine (variant 8)", "PerspectiveFill/8", "FillRate/8"},
                            {"variant 15 / texel copy", "FillRate/15", "TexelCopySpan"}});
}
