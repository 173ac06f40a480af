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
#include <vector>

#include "objects3d/revovavi3d.h"
#include "tests/objects3d/collision_test_support.h"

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
    collisiontest::Frame corners;  // object space, three per triangle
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
            const float across = r * std::sin(theta);
            return Vector3{across * std::cos(phi), r * std::cos(theta), across * std::sin(phi)};
        };
        for (int ring = 0; ring < kRings; ++ring) {
            for (int segment = 0; segment < kSegments; ++segment) {
                const Vector3 a = at(ring, segment), b = at(ring + 1, segment), c = at(ring + 1, segment + 1),
                              d = at(ring, segment + 1);
                for (const Vector3& p : {a, b, c, a, c, d}) corners.push_back(p);
            }
        }
        collisiontest::PutMeshes(context, 1, {collisiontest::MeshOf({corners})});
        context.MoveMatrix(3, -2, 5);
        context.RotateMatrix(37, 0.3f, 1, 0.2f);
        context.UpdateMatrix();
        level = context.CurrentLevel().combined;

        collisiontest::SeededShapes random(77);
        const Vector3 middle{3, -2, 5};
        for (int i = 0; i < kShapes; ++i) {
            spheres.push_back({middle + random.Point(2.2f), random.Uniform(0.05f, 0.3f)});
            Vector3 axes[3];
            random.Frame(axes);
            Box box{middle + random.Point(2.2f), {}};
            for (int k = 0; k < 3; ++k) box.half[k] = random.Uniform(0.05f, 0.3f) * axes[k];
            boxes.push_back(box);
            const Vector3 origin = middle + random.Point(4), target = middle + random.Point(1.5f);
            rays.push_back({origin, target - origin});
        }
    }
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

// One query a loop, through the shapes in turn; `query` answers whether the
// shape hit.
template <typename Shape, typename Query>
void RunQueries(benchmark::State& state, const std::vector<Shape>& shapes, Query query) {
    std::int64_t hits = 0, i = 0;
    for (auto _ : state) hits += query(shapes[i++ % kShapes]) ? 1 : 0;
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The plain loop's query: every corner to world space, then `test` (shape,
// world corners, three per triangle).
template <typename Shape, typename Test>
void RunPlainLoop(benchmark::State& state, const std::vector<Shape>& shapes, Test test) {
    Scene& scene = TheScene();
    std::vector<F3> world;
    RunQueries(state, shapes, [&](const Shape& shape) {
        scene.MoveToWorld(world);
        return test(shape, world);
    });
}

// Whether hit (corners) holds for some triangle, trying them in order.
template <typename Hit>
bool FirstHit(const std::vector<F3>& world, Hit hit) {
    for (std::size_t t = 0; t + 2 < world.size(); t += 3)
        if (hit(world[t], world[t + 1], world[t + 2])) return true;
    return false;
}

void BM_SphereQuery(benchmark::State& state) {
    Revovavi3D& context = TheScene().context;
    RunQueries(state, TheScene().spheres, [&](const Sphere& s) {
        return context.SphereHitsObject(1, 0, s.radius, s.centre.x, s.centre.y, s.centre.z) != 0;
    });
}

void BM_SpherePlainLoop(benchmark::State& state) {
    RunPlainLoop(state, TheScene().spheres, [](const Sphere& s, const std::vector<F3>& world) {
        return FirstHit(world, [&](F3 a, F3 b, F3 c) {
            return textbook::PointTriangleDistance(Plain(s.centre), a, b, c) < s.radius;
        });
    });
}

void BM_BoxQuery(benchmark::State& state) {
    Revovavi3D& context = TheScene().context;
    RunQueries(state, TheScene().boxes, [&](const Box& b) {
        return context.BoxHitsObject(1, 0, b.centre, b.half[0], b.half[1], b.half[2]) != 0;
    });
}

void BM_BoxPlainLoop(benchmark::State& state) {
    RunPlainLoop(state, TheScene().boxes, [](const Box& b, const std::vector<F3>& world) {
        textbook::Box<float> box{Plain(b.centre), {}, {}};
        for (int k = 0; k < 3; ++k) {
            box.extent[k] = textbook::Norm(Plain(b.half[k]));
            box.axis[k] = (1 / box.extent[k]) * Plain(b.half[k]);
        }
        return FirstHit(world, [&](F3 p0, F3 p1, F3 p2) { return textbook::BoxOverlapsTriangle(box, p0, p1, p2); });
    });
}

// Rays visit every triangle for the nearest crossing; a hit is one ahead.
void BM_RayQuery(benchmark::State& state) {
    Revovavi3D& context = TheScene().context;
    RunQueries(state, TheScene().rays, [&](const Ray& r) {
        const Vector3 &o = r.origin, &d = r.direction;
        return context.RayHitsObject(1, 0, o.x, o.y, o.z, d.x, d.y, d.z) > 0;
    });
}

void BM_RayPlainLoop(benchmark::State& state) {
    RunPlainLoop(state, TheScene().rays, [](const Ray& r, const std::vector<F3>& world) {
        F3 direction = Plain(r.direction);
        direction = (1 / textbook::Norm(direction)) * direction;
        bool ahead = false;
        float nearest = 0;
        for (std::size_t t = 0; t + 2 < world.size(); t += 3) {
            const auto crossing =
                textbook::MollerTrumbore(Plain(r.origin), direction, world[t], world[t + 1], world[t + 2]);
            if (crossing.crosses && crossing.t > 0 && (!ahead || crossing.t < nearest)) {
                ahead = true;
                nearest = crossing.t;
            }
        }
        return ahead;
    });
}

BENCHMARK(BM_SphereQuery);
BENCHMARK(BM_SpherePlainLoop);
BENCHMARK(BM_BoxQuery);
BENCHMARK(BM_BoxPlainLoop);
BENCHMARK(BM_RayQuery);
BENCHMARK(BM_RayPlainLoop);

}  // namespace

BENCHMARK_MAIN();
