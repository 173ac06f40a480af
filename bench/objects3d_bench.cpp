// The 3D objects on the software renderer: one frame of 50 built objects drawn
// through DrawObject3D beside the same triangles sent through immediate
// swr::DrawArrays under the same matrices, and the end of a 10,000-vertex
// build (quantising, the colour table, normals by mode, render data).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "objects3d/commands3d.h"
#include "objects3d/mesh_object_x.h"
#include "objects3d/revovavi3d.h"
#include "runtime/engine_singletons.h"
#include "softrender/batches.h"
#include "softrender/matrix_stack.h"
#include "softrender/render_context.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kObjects = 50;

// A 3D context with a 320 x 240 target, a camera and 50 coloured cubes (12
// triangles each: 600 in all) in a ring of five rows.
struct Scene {
    std::vector<std::uint16_t> colour = std::vector<std::uint16_t>(kWidth * kHeight);
    std::vector<std::uint16_t> depth = std::vector<std::uint16_t>(kWidth * kHeight);
    Revovavi3D context{nullptr};

    Scene() {
        swr::BindRenderTarget(colour.data(), depth.data(), kWidth, kHeight);
        swr::SetViewport(0, 0, kWidth, kHeight);
        g3D = &context;
        BeginObject3D(1);
        const float p[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        const int faces[6][4] = {{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 6, 2}, {0, 4, 3, 7}, {7, 6, 3, 2}, {0, 1, 4, 5}};
        for (int f = 0; f < 6; ++f) {
            NewStrip3D();
            for (int k : faces[f]) AddVertex3D(p[k][0], p[k][1], p[k][2], 0, 0, 0x203040 * (f + 1));
        }
        EndObject3D();
    }
    ~Scene() {
        g3D = nullptr;
        swr::BindRenderTarget(nullptr, nullptr, 0, 0);
    }
    void StartFrame() {
        std::fill(colour.begin(), colour.end(), 0);
        context.ClearZBuffer();
        SetupCamera3D(1, 100, 60);
        LookAt3D(0, 6, 24, 0, 0, 0);
    }
    // Places object i on the current level.
    static void Place(int i) {
        const double angle = i * (6.2831853 / 10);
        MoveMatrix3D(10 * std::cos(angle), (i / 10) * 2.5 - 5, 10 * std::sin(angle));
        RotateMatrix3D(i * 17, 0.3, 1, 0.2);
    }
};

void BM_DrawObject3D_50Objects(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.StartFrame();
        for (int i = 0; i < kObjects; ++i) {
            PushMatrix3D();
            Scene::Place(i);
            DrawObjectFrame3D(1, 0);
            PopMatrix3D();
        }
        benchmark::DoNotOptimize(scene.colour.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects * 12);
}
BENCHMARK(BM_DrawObject3D_50Objects)->Unit(benchmark::kMicrosecond);

void BM_ImmediateDrawArrays_SameTriangles(benchmark::State& state) {
    Scene scene;
    const MeshObjectX& mesh = scene.context.Slot(1)->meshes.items[0];
    const GrowArray<BuildVertex>& v = mesh.frames.items[0].renderVertices;
    std::vector<ArrayVertex> records;
    for (int i = 0; i < v.count; ++i) {
        const BuildVertex& b = v.items[i];
        records.push_back(ArrayVertex{b.x, b.y, b.z, b.nx, b.ny, b.nz, b.u, b.v, b.r, b.g, b.b, 1.0f});
    }
    for (auto _ : state) {
        scene.StartFrame();
        for (int i = 0; i < kObjects; ++i) {
            PushMatrix3D();
            Scene::Place(i);
            scene.context.UpdateMatrix();
            swr::PushMatrix();
            swr::MultMatrix(scene.context.CurrentLevel().combined.m);
            swr::DrawArrays(swr::kModeTriangles, v.count, reinterpret_cast<const float*>(records.data()), 1, 1, 1, 1,
                            1);
            swr::PopMatrix();
            PopMatrix3D();
        }
        benchmark::DoNotOptimize(scene.colour.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects * 12);
}
BENCHMARK(BM_ImmediateDrawArrays_SameTriangles)->Unit(benchmark::kMicrosecond);

// EndObject3D of a strip of 10,000 vertices on a wavy 100 x 100 grid with 64
// colours, in normal mode 0 (as built) or 2 (shared by position).
void BM_EndObject3D_10000Vertices(benchmark::State& state) {
    Scene scene;
    SetNormalMode3D(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        BeginObject3D(2);
        for (int i = 0; i < 10000; ++i) {
            const int x = i % 100, z = i / 100;
            AddVertex3D(x, std::sin(x * 0.2) + std::cos(z * 0.3), z, x / 100.0, z / 100.0,
                        static_cast<double>((i % 64) * 0x040404));
        }
        state.ResumeTiming();
        EndObject3D();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EndObject3D_10000Vertices)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
