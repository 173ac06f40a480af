// Collision queries against a 5000-triangle object (a bumpy ball of 50 x 50
// quads) at a turned and moved level: spheres, boxes and rays per second
// through the 3D context, each beside a plain loop in the same run that moves
// every vertex to world space and tests each triangle with a textbook test
// (exact point-triangle distance, separating axes in the box's frame,
// Möller-Trumbore).  The shapes, 256 of each, lie around and inside the
// object's bounding sphere, so most reach the triangle loop; sphere and box
// queries stop at their first hit in both versions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "objects3d/revovavi3d.h"
#include "tests/objects3d/textbook_collision.h"

namespace {

using F3 = textbook::Vec<float>;

constexpr int kRings = 50, kSegments = 50, kShapes = 256;

struct Sphere {
    Vector3 centre;
    float radius;
};
struct Box {
    Vector3 centre, half[3];
};
struct Ray {
    Vector3 origin, direction;
};

// The 3D context with the ball in slot 1, the level, and the shapes.
struct Scene {
    Revovavi3D context{nullptr};
    std::vector<Vector3> corners;  // object space, three per triangle
    Matrix4f level{};
    std::vector<Sphere> spheres;
    std::vector<Box> boxes;
    std::vector<Ray> rays;

    Scene() {
        const float pi = 3.14159265f;
        auto at = [&](int ring, int segment) {
            const float theta = pi * static_cast<float>(ring) / kRings;
            const float phi = 2 * pi * static_cast<float>(segment) / kSegments;
            const float r = 2.0f + 0.15f * std::sin(5 * theta) * std::cos(7 * phi);
            return Vector3{r * std::sin(theta) * std::cos(phi), r * std::cos(theta), r * std::sin(theta) * std::sin(phi)};
        };
        for (int ring = 0; ring < kRings; ++ring) {
            for (int segment = 0; segment < kSegments; ++segment) {
                const Vector3 a = at(ring, segment), b = at(ring + 1, segment), c = at(ring + 1, segment + 1),
                              d = at(ring, segment + 1);
                for (const Vector3& p : {a, b, c, a, c, d}) corners.push_back(p);
            }
        }
        MeshObjectX mesh;
        MeshGroup frame;
        for (const Vector3& p : corners) {
            BuildVertex v{};
            v.x = p.x, v.y = p.y, v.z = p.z;
            frame.renderVertices.Append(v);
        }
        mesh.frames.Append(frame);
        mesh.ComputeBounds();
        ObjectSlot* slot = context.Slot(1);
        slot->meshes.Append(mesh);
        slot->loaded = 1;
        context.MoveMatrix(3, -2, 5);
        context.RotateMatrix(37, 0.3f, 1, 0.2f);
        context.UpdateMatrix();
        level = context.CurrentLevel().combined;

        std::mt19937 random(77);
        auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
        auto near = [&](float extent) {
            return Vector3{3 + uniform(-extent, extent), -2 + uniform(-extent, extent), 5 + uniform(-extent, extent)};
        };
        for (int i = 0; i < kShapes; ++i) {
            spheres.push_back({near(2.2f), uniform(0.05f, 0.3f)});
            const float angle = uniform(0, 6.28f), s = std::sin(angle), c = std::cos(angle);
            const float e[3] = {uniform(0.05f, 0.3f), uniform(0.05f, 0.3f), uniform(0.05f, 0.3f)};
            boxes.push_back({near(2.2f), {{e[0] * c, 0, e[0] * s}, {0, e[1], 0}, {-e[2] * s, 0, e[2] * c}}});
            const Vector3 origin = near(4), target = near(1.5f);
            rays.push_back({origin, target - origin});
        }
    }
    std::int32_t Triangles() const { return static_cast<std::int32_t>(corners.size() / 3); }

    // Every corner moved to world space by the level, as a plain loop does.
    void MoveToWorld(std::vector<F3>& world) const {
        const float* m = level.m;
        world.resize(corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Vector3& p = corners[i];
            world[i] = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

F3 Plain(const Vector3& v) { return {v.x, v.y, v.z}; }

void Report(benchmark::State& state, std::int64_t hits) {
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_SphereQuery(benchmark::State& state) {
    Scene& scene = TheScene();
    std::int64_t hits = 0, i = 0;
    for (auto _ : state) {
        const Sphere& s = scene.spheres[i++ % kShapes];
        hits += scene.context.SphereHitsObject(1, 0, s.radius, s.centre.x, s.centre.y, s.centre.z);
    }
    Report(state, hits);
}

void BM_SpherePlainLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    std::vector<F3> world;
    std::int64_t hits = 0, i = 0;
    for (auto _ : state) {
        const Sphere& s = scene.spheres[i++ % kShapes];
        scene.MoveToWorld(world);
        for (std::int32_t t = 0; t < scene.Triangles(); ++t) {
            if (textbook::PointTriangleDistance(Plain(s.centre), world[3 * t], world[3 * t + 1], world[3 * t + 2]) <
                s.radius) {
                ++hits;
                break;
            }
        }
    }
    Report(state, hits);
}

void BM_BoxQuery(benchmark::State& state) {
    Scene& scene = TheScene();
    std::int64_t hits = 0, i = 0;
    for (auto _ : state) {
        const Box& b = scene.boxes[i++ % kShapes];
        hits += scene.context.BoxHitsObject(1, 0, b.centre, b.half[0], b.half[1], b.half[2]);
    }
    Report(state, hits);
}

void BM_BoxPlainLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    std::vector<F3> world;
    std::int64_t hits = 0, i = 0;
    for (auto _ : state) {
        const Box& b = scene.boxes[i++ % kShapes];
        textbook::Box<float> box{Plain(b.centre), {}, {}};
        for (int k = 0; k < 3; ++k) {
            box.extent[k] = textbook::Norm(Plain(b.half[k]));
            box.axis[k] = (1 / box.extent[k]) * Plain(b.half[k]);
        }
        scene.MoveToWorld(world);
        for (std::int32_t t = 0; t < scene.Triangles(); ++t) {
            if (textbook::BoxOverlapsTriangle(box, world[3 * t], world[3 * t + 1], world[3 * t + 2])) {
                ++hits;
                break;
            }
        }
    }
    Report(state, hits);
}

void BM_RayQuery(benchmark::State& state) {
    Scene& scene = TheScene();
    std::int64_t hits = 0, i = 0;
    for (auto _ : state) {
        const Ray& r = scene.rays[i++ % kShapes];
        const Vector3 &o = r.origin, &d = r.direction;
        hits += scene.context.RayHitsObject(1, 0, o.x, o.y, o.z, d.x, d.y, d.z) > 0;
    }
    Report(state, hits);
}

void BM_RayPlainLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    std::vector<F3> world;
    std::int64_t hits = 0, i = 0;
    for (auto _ : state) {
        const Ray& r = scene.rays[i++ % kShapes];
        F3 direction = Plain(r.direction);
        direction = (1 / textbook::Norm(direction)) * direction;
        scene.MoveToWorld(world);
        bool ahead = false;
        float nearest = 0;
        for (std::int32_t t = 0; t < scene.Triangles(); ++t) {
            const auto crossing =
                textbook::MollerTrumbore(Plain(r.origin), direction, world[3 * t], world[3 * t + 1], world[3 * t + 2]);
            if (crossing.crosses && crossing.t > 0 && (!ahead || crossing.t < nearest)) ahead = true, nearest = crossing.t;
        }
        hits += ahead;
        benchmark::DoNotOptimize(nearest);
    }
    Report(state, hits);
}

BENCHMARK(BM_SphereQuery);
BENCHMARK(BM_SpherePlainLoop);
BENCHMARK(BM_BoxQuery);
BENCHMARK(BM_BoxPlainLoop);
BENCHMARK(BM_RayQuery);
BENCHMARK(BM_RayPlainLoop);

}  // namespace

BENCHMARK_MAIN();
