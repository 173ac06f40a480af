// The desktop's 3D objects on Mesa's llvmpipe: how many objects of 1600
// triangles one 60-frames-per-second frame can draw, static (frame 0 from its
// buffer object), blended between two frames, and cel-shaded; and the shadow
// volumes of the same mesh: its edge adjacency (once per mesh), then per frame
// the lit faces and the two stencil passes, beside drawing the same triangles
// plainly.  Each batch of draws ends with glFinish, so the renderer's work is
// counted, and rates are taken over the wall clock (llvmpipe draws on threads
// of its own).  Set LP_NUM_THREADS to fix llvmpipe's threads.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>

#include "objects3d/revovavi3d.h"
#include "platform/graphics_context.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"

namespace {

constexpr int kSlot = 7;
constexpr int kObjectsPerBatch = 20;

Revovavi3D& Context() {
    static Revovavi3D* context = [] {
        ::setenv("GAME_HEADLESS", "1", 1);
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        gProjectOptions = ProjectOptions{800, 600, 0, 60, 1, 0, 0};
        auto* g = new OpenGLRevovavi();
        g->InitScreen(nullptr, 800, 600, 0, 60, 0);
        gGraphics = g;
        auto* c = new Revovavi3D(g);
        g3D = c;
        // A sphere of 40 x 20 quads, two triangles each, coloured by band; a
        // second frame stretched along y.
        c->BeginObject(kSlot, 0);
        auto point = [](int i, int j, float (&p)[3]) {
            const float a = static_cast<float>(i) * 6.2831853f / 40.0f, b = static_cast<float>(j) * 3.1415926f / 20.0f;
            p[0] = 10.0f * std::sin(b) * std::cos(a), p[1] = 10.0f * std::cos(b), p[2] = 10.0f * std::sin(b) * std::sin(a);
        };
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 40; ++i) {
                float q[4][3];
                point(i, j, q[0]), point(i + 1, j, q[1]), point(i + 1, j + 1, q[2]), point(i, j + 1, q[3]);
                const std::uint32_t colour = 0x204080u + static_cast<std::uint32_t>(j) * 0x000A05u;
                for (int k : {0, 1, 2, 0, 2, 3}) c->AddVertex(q[k][0], q[k][1], q[k][2], 0, 0, colour);
            }
        c->EndObject();
        MeshObjectX& mesh = c->Slot(kSlot)->meshes.items[0];
        mesh.frames.Reserve(2);
        mesh.frames.items[1].CopyFrom(mesh.frames.items[0]);
        mesh.frames.count = 2;
        for (std::int32_t i = 0; i < mesh.frames.items[1].renderVertices.count; ++i)
            mesh.frames.items[1].renderVertices.items[i].y *= 1.5f;
        mesh.ComputeBounds();
        return c;
    }();
    return *context;
}

// The camera with the object in sight; effect light and shadow pass off.
Revovavi3D& Scene() {
    Revovavi3D& c = Context();
    c.SetupCamera(1, 500, 60);
    c.SetLookAt(0, 20, 60, 0, 0, 0);
    c.SetCullMode(1);
    c.SetLight(0, 0xFFFFFF, 0, 0, 0, -1, -1, -1, 180, 0);
    return c;
}

// Batches of draws with the effect light given (0: none, -2 cel shading, -3
// shadow volumes, which run inside a shadow pass).
void Draws(benchmark::State& state, int frameA, int frameB, float factor, int flag, int effect) {
    Revovavi3D& c = Scene();
    if (effect != 0) c.SetLight(effect, 0xFFFFFF, 50, 80, 90, 0, 0, 0, 1, 0);
    for (auto _ : state) {
        for (int i = 0; i < kObjectsPerBatch; ++i) c.DrawObject(kSlot, frameA, frameB, factor, flag);
        glFinish();
    }
    if (effect != 0) c.SetLight(effect, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const double objects = static_cast<double>(state.iterations()) * kObjectsPerBatch;
    state.SetItemsProcessed(static_cast<std::int64_t>(objects));
    state.counters["objects_per_60fps_frame"] = benchmark::Counter(objects / 60.0, benchmark::Counter::kIsRate);
}

// Also the plain drawing of the triangles beside their shadow volumes.
void BM_StaticObjects(benchmark::State& state) { Draws(state, 0, 0, 0, 0, 0); }
BENCHMARK(BM_StaticObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlendedObjects(benchmark::State& state) { Draws(state, 0, 1, 0.5f, 1, 0); }
BENCHMARK(BM_BlendedObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CelShadedObjects(benchmark::State& state) { Draws(state, 0, 0, 0, 0, -2); }
BENCHMARK(BM_CelShadedObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The edge adjacency of the 1600 triangles, built anew each time.
void BM_ShadowAdjacency(benchmark::State& state) {
    Revovavi3D& c = Context();
    MeshObjectX& mesh = c.Slot(kSlot)->meshes.items[0];
    for (auto _ : state) {
        mesh.edges.count = 0;
        c.PrepareShadowEdges(mesh);
        benchmark::DoNotOptimize(mesh.edges.items);
    }
    state.SetItemsProcessed(state.iterations() * (mesh.frames.items[0].renderVertices.count / 3));
}
BENCHMARK(BM_ShadowAdjacency)->Unit(benchmark::kMicrosecond);

// Per frame: the objects' volumes counted into the stencil inside a pass.
void BM_ShadowVolumes(benchmark::State& state) { Draws(state, 0, 0, 0, 0, -3); }
BENCHMARK(BM_ShadowVolumes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
