// The collision queries of the 3D context: the frame checks, shapes carried
// into object space by the current level (moved, turned, and scaled, which is
// not undone), the bounding-sphere shortcuts, the ray's choice among meshes,
// the cone, hostile and degenerate input, and seeded queries against a turned
// and moved object checked against textbook tests on its world-space triangles.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "objects3d/collision_geometry.h"
#include "objects3d/revovavi3d.h"
#include "tests/objects3d/collision_test_support.h"
#include "tests/objects3d/objects3d_test_support.h"
#include "tests/support/test_values.h"

namespace {

using testsupport::kNaNf;

using collisiontest::D3;
using collisiontest::Frame;
using collisiontest::MeshOf;
using collisiontest::PutMeshes;
using collisiontest::Text;
using collisiontest::UnitTriangle;
using collisiontest::Wide;


class CollisionQueries : public objects3dtest::Context3DTest {
protected:
    // The unit triangle as frame 0 of the only mesh of slot 1.
    void PutUnitTriangle() { PutMeshes(Ctx(), 1, {MeshOf({UnitTriangle()})}); }

    int Sphere(float radius, Vector3 c, int slot = 1, int frame = 0) {
        return Ctx().SphereHitsObject(slot, frame, radius, c.x, c.y, c.z);
    }
    // An axis-aligned box of these half sizes.
    int Box(Vector3 c, Vector3 half, int slot = 1, int frame = 0) {
        return Ctx().BoxHitsObject(slot, frame, c, {half.x, 0, 0}, {0, half.y, 0}, {0, 0, half.z});
    }
    float Ray(Vector3 o, Vector3 d, int slot = 1, int frame = 0) {
        return Ctx().RayHitsObject(slot, frame, o.x, o.y, o.z, d.x, d.y, d.z);
    }
    float Cone(Vector3 apex, Vector3 d, float angle, int slot = 1, int frame = 0) {
        return Ctx().ConeHitsObject(slot, frame, apex.x, apex.y, apex.z, d.x, d.y, d.z, angle);
    }
};

// The queries of the unit triangle's cases, as points to be moved.
struct QueryCase {
    const char* what;
    char shape;  // 's' sphere, 'b' box, 'r' ray, 'c' cone
    Vector3 point, vector;  // centre or origin or apex; half sizes or direction
    float size;             // radius, half angle; unused for boxes and rays
    float result;
};

const QueryCase kUnitTriangleCases[] = {
    {"sphere through the projected centre", 's', {0.2f, 0.2f, 0.5f}, {}, 0.6f, 1},
    {"sphere just short of the plane", 's', {0.2f, 0.2f, 0.5f}, {}, 0.5f, 0},
    {"sphere beside the triangle", 's', {2, 2, 0}, {}, 0.5f, 0},
    {"box around a corner", 'b', {1, 0, 0.1f}, {0.2f, 0.2f, 0.2f}, 0, 1},
    {"box above the triangle", 'b', {0.2f, 0.2f, 0.5f}, {0.2f, 0.2f, 0.2f}, 0, 0},
    {"ray down, normalised first", 'r', {0.25f, 0.25f, 1}, {0, 0, -2}, 0, 1},
    {"ray away: the crossing behind", 'r', {0.25f, 0.25f, 1}, {0, 0, 2}, 0, -1},
    {"ray beside the triangle", 'r', {0.75f, 0.75f, 1}, {0, 0, -1}, 0, 0},
    {"cone down onto the triangle", 'c', {0.25f, 0.25f, 1}, {0, 0, -5}, 10, 1},
    {"cone away from the triangle", 'c', {0.25f, 0.25f, 1}, {0, 0, 1}, 10, 0},
};

// The query with its point moved by the offset.
float RunQuery(Revovavi3D& context, const QueryCase& q, Vector3 offset, int frame = 0, int slot = 1) {
    const Vector3 p = q.point + offset, v = q.vector;
    switch (q.shape) {
        case 's': return static_cast<float>(context.SphereHitsObject(slot, frame, q.size, p.x, p.y, p.z));
        case 'b':
            return static_cast<float>(context.BoxHitsObject(slot, frame, p, {v.x, 0, 0}, {0, v.y, 0}, {0, 0, v.z}));
        case 'r': return context.RayHitsObject(slot, frame, p.x, p.y, p.z, v.x, v.y, v.z);
        default: return context.ConeHitsObject(slot, frame, p.x, p.y, p.z, v.x, v.y, v.z, q.size);
    }
}

TEST_F(CollisionQueries, TheUnitTriangleAtTheIdentityLevel) {
    PutUnitTriangle();
    for (const QueryCase& q : kUnitTriangleCases) EXPECT_EQ(RunQuery(Ctx(), q, {0, 0, 0}), q.result) << q.what;
}

TEST_F(CollisionQueries, FramesOutsideTheMeshAndThinFramesMiss) {
    // Frame 0 has one triangle, frame 1 only two render vertices, frame 2 none.
    PutMeshes(Ctx(), 1, {MeshOf({UnitTriangle(), {{0, 0, 0}, {1, 0, 0}}, {}})});
    for (int frame : {1, 2, 3, -1, INT_MIN, INT_MAX})
        for (const QueryCase& q : kUnitTriangleCases)
            EXPECT_EQ(RunQuery(Ctx(), q, {0, 0, 0}, frame), 0.0f) << q.what << ", frame " << frame;
}

TEST_F(CollisionQueries, SlotsOutsideTheArrayAndEmptySlotsMiss) {
    PutUnitTriangle();
    const Vector3 p{0.25f, 0.25f, 0.1f};
    for (int slot : {-1, 4096, INT_MAX, INT_MIN, 2}) {
        EXPECT_EQ(Sphere(1, p, slot), 0) << slot;
        EXPECT_EQ(Box(p, {1, 1, 1}, slot), 0) << slot;
        EXPECT_EQ(Ray(p, {0, 0, -1}, slot), 0.0f) << slot;
        EXPECT_EQ(Cone(p, {0, 0, -1}, 30, slot), 0.0f) << slot;
    }
}

TEST_F(CollisionQueries, AMovedLevelGivesTheSameAnswersForMovedShapes) {
    PutUnitTriangle();
    Ctx().MoveMatrix(10, 0, 0);
    for (const QueryCase& q : kUnitTriangleCases) EXPECT_EQ(RunQuery(Ctx(), q, {10, 0, 0}), q.result) << q.what;
    // The shapes where they were now miss.
    for (const QueryCase& q : kUnitTriangleCases) EXPECT_EQ(RunQuery(Ctx(), q, {0, 0, 0}), 0.0f) << q.what;
}

TEST_F(CollisionQueries, ARotationRecordedSinceTheLastDrawIsFoldedInFirst) {
    PutUnitTriangle();
    // A quarter turn about z carries the triangle to (0, 0, 0), (0, 1, 0), (-1, 0, 0).
    Ctx().RotateMatrix(90, 0, 0, 1);
    ASSERT_EQ(Ctx().CurrentLevel().valid, 0);
    EXPECT_EQ(Sphere(0.2f, {-0.2f, 0.2f, 0.1f}), 1);
    EXPECT_EQ(Ctx().CurrentLevel().valid, 1);
    EXPECT_EQ(Sphere(0.2f, {0.2f, -0.2f, 0.1f}), 0);
    EXPECT_FLOAT_EQ(Ray({-0.25f, 0.25f, 2}, {0, 0, -1}), 2);
}

TEST_F(CollisionQueries, AScaledLevelIsNotUndone) {
    PutUnitTriangle();
    Ctx().ScaleMatrix(2, 2, 2);
    // Drawn, the object is the triangle (0, 0, 0), (2, 0, 0), (0, 2, 0); a
    // query point p is tested at 2 p against the unit triangle.
    EXPECT_EQ(Sphere(0.2f, {1.5f, 0.2f, 0.1f}), 0) << "touches the drawn object, tested at (3, 0.4, 0.2)";
    EXPECT_EQ(Sphere(0.3f, {0.2f, 0.2f, 0.1f}), 1) << "tested at (0.4, 0.4, 0.2)";
    const Vector3 points[] = {{0.1f, 0.1f, 0.1f}, {0.3f, 0.1f, 0.05f}, {0.6f, 0.1f, 0}, {-0.1f, 0.2f, 0.1f}};
    for (const Vector3& p : points) {
        const int scaled = Sphere(0.25f, p);
        const float ray = Ray(p, {0, 0, -1});
        Ctx().ResetStack();
        EXPECT_EQ(Sphere(0.25f, 2.0f * p), scaled) << Text(p);
        // The direction is carried with the point: doubled too, so the
        // parameter counts steps of 2.
        EXPECT_FLOAT_EQ(Ray(2.0f * p, {0, 0, -1}), 2 * ray) << Text(p);
        Ctx().ScaleMatrix(2, 2, 2);
    }
}

TEST_F(CollisionQueries, TheRayTakesTheNearestCrossingAheadElseTheNearestBehind) {
    // Big triangles across the z axis at the given heights.
    auto plane = [](float z) { return MeshOf({{{-10, -10, z}, {10, -10, z}, {0, 10, z}}}); };
    PutMeshes(Ctx(), 1, {plane(-5), plane(1), plane(-3)});
    EXPECT_FLOAT_EQ(Ray({0, 0, 0}, {0, 0, -1}), 3);
    PutMeshes(Ctx(), 2, {plane(4), plane(1)});
    EXPECT_FLOAT_EQ(Ray({0, 0, 0}, {0, 0, -1}, 2), -1);
    // Within one mesh alike: two triangles of one frame.
    PutMeshes(Ctx(), 3,
              {MeshOf({{{-10, -10, 2}, {10, -10, 2}, {0, 10, 2}, {-10, -10, -6}, {10, -10, -6}, {0, 10, -6}}})});
    EXPECT_FLOAT_EQ(Ray({0, 0, 0}, {0, 0, 1}, 3), 2);
    EXPECT_FLOAT_EQ(Ray({0, 0, 3}, {0, 0, 1}, 3), -1);
}

TEST_F(CollisionQueries, ASphereAroundTheFirstCornerHitsWithoutATriangleTest) {
    PutUnitTriangle();
    // Touching the first corner from outside: the triangle test wants the
    // edge nearer than the radius, the first corner only within it.
    EXPECT_EQ(Sphere(0.5f, {-0.5f, 0, 0}), 1);
    const Vector3 triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(SphereHitsTriangle(triangle, {-0.5f, 0, 0}, 3, 0.5f), 0);
    // The second corner gets no such shortcut.
    EXPECT_EQ(Sphere(0.5f, {1.5f, 0, 0}), 0);
}

TEST_F(CollisionQueries, SceneSlotsAreHitThroughAnyMesh) {
    PutMeshes(Ctx(), 1, {MeshOf({UnitTriangle()}), MeshOf({{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}})});
    EXPECT_EQ(Sphere(0.2f, {5.2f, 0.2f, 0.1f}), 1);
    EXPECT_EQ(Box({5.2f, 0.2f, 0}, {0.1f, 0.1f, 0.1f}), 1);
    EXPECT_EQ(Cone({5.2f, 0.2f, 1}, {0, 0, -1}, 5), 1.0f);
    EXPECT_EQ(Sphere(0.2f, {3, 0.2f, 0.1f}), 0);
}

TEST_F(CollisionQueries, TheConeWorksInObjectSpace) {
    PutUnitTriangle();
    Ctx().MoveMatrix(0, 0, -4);
    // Above the moved triangle, looking down: a direction of any length.
    EXPECT_EQ(Cone({0.25f, 0.25f, -3}, {0, 0, -7}, 10), 1.0f);
    EXPECT_EQ(Cone({0.25f, 0.25f, -3}, {0, 0, -0.5f}, 10), 1.0f);
    // Looking away from the moved triangle.
    EXPECT_EQ(Cone({0.25f, 0.25f, -3}, {0, 0, 1}, 10), 0.0f);
    // A turned level turns the cone's axis with it.
    Ctx().ResetStack();
    Ctx().RotateMatrix(90, 1, 0, 0);  // the triangle now spans x and z, at y = 0
    EXPECT_EQ(Cone({0.25f, 3, 0.25f}, {0, -1, 0}, 10), 1.0f);
    EXPECT_EQ(Cone({0.25f, -3, 0.25f}, {0, -1, 0}, 10), 0.0f);
}

TEST_F(CollisionQueries, TheConesBoundingTestKeepsEveryCandidate) {
    // One corner of this triangle lies inside the 45-degree cone along z from
    // the origin, but the frame's bounding sphere (centre (1.97, 0, 1), radius
    // 1.07) is farther from the axis than its radius plus the cone's radius
    // at that depth taken as a sum of squares.
    PutMeshes(Ctx(), 1, {MeshOf({{{0.9f, 0, 1}, {2.5f, -0.3f, 1}, {2.5f, 0.3f, 1}}})});
    EXPECT_EQ(Cone({0, 0, 0}, {0, 0, 1}, 45), 1.0f);
    // A wide cone reaches a triangle whose bounding centre lies behind the
    // apex (with the apex outside the bounding sphere).
    PutMeshes(Ctx(), 2, {MeshOf({{{-0.2f, 5, -0.6f}, {0.2f, 5, -0.6f}, {0, 5, 0.9f}}})});
    EXPECT_EQ(Cone({0, 0, 0}, {0, 0, 1}, 80, 2), 1.0f);
    // Far beside a narrow cone: rejected.
    EXPECT_EQ(Cone({0, 0, 0}, {0, 0, 1}, 5, 2), 0.0f);
}

TEST_F(CollisionQueries, HostileAndDegenerateInputMisses) {
    // A zero triangle, a segment triangle, one with a NaN corner, the unit one.
    PutMeshes(Ctx(), 1, {MeshOf({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}})});
    PutMeshes(Ctx(), 2, {MeshOf({{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}})});
    PutMeshes(Ctx(), 3, {MeshOf({{{0, 0, 0}, {kNaNf, 0, 0}, {0, 1, 0}}})});
    PutMeshes(Ctx(), 4, {MeshOf({UnitTriangle()})});
    const Vector3 nan{kNaNf, 0.25f, 0.1f}, infinite{INFINITY, 0.25f, 0.1f};
    const struct {
        int slot;
        QueryCase query;
    } cases[] = {
        {1, {"ray through a zero triangle", 'r', {0, 0, 1}, {0, 0, -1}, 0, 0}},
        {1, {"sphere beside a zero triangle", 's', {1, 1, 1}, {}, 1, 0}},
        {1, {"box beside a zero triangle", 'b', {2, 2, 2}, {0.5f, 0.5f, 0.5f}, 0, 0}},
        {1, {"cone beside a zero triangle", 'c', {2, 0, 1}, {0, 0, -1}, 10, 0}},
        {2, {"ray through a segment triangle", 'r', {1, 0, 1}, {0, 0, -1}, 0, 0}},
        {2, {"sphere beside a segment triangle", 's', {1, 1.5f, 0}, {}, 1, 0}},
        {3, {"ray, a NaN corner", 'r', {0.2f, 0.2f, 1}, {0, 0, -1}, 0, 0}},
        {3, {"sphere, a NaN corner", 's', {0.2f, 0.2f, 0.1f}, {}, 1, 0}},
        {3, {"box, a NaN corner", 'b', {0.2f, 0.2f, 0}, {1, 1, 1}, 0, 0}},
        {3, {"cone, a NaN corner", 'c', {0.2f, 0.2f, 1}, {0, 0, -1}, 30, 0}},
        {4, {"ray without direction", 'r', {0.25f, 0.25f, 1}, {0, 0, 0}, 0, 0}},
        {4, {"ray from NaN", 'r', nan, {0, 0, -1}, 0, 0}},
        {4, {"sphere at NaN", 's', nan, {}, 1, 0}},
        {4, {"box at NaN", 'b', nan, {1, 1, 1}, 0, 0}},
        {4, {"cone from NaN", 'c', nan, {0, 0, -1}, 30, 0}},
        {4, {"ray along NaN", 'r', {0.25f, 0.25f, 1}, {0, kNaNf, -1}, 0, 0}},
        {4, {"ray along an infinite direction", 'r', {0.25f, 0.25f, 1}, {0, INFINITY, -1}, 0, 0}},
        {4, {"cone along NaN", 'c', {0.25f, 0.25f, 1}, {kNaNf, 0, -1}, 30, 0}},
        {4, {"cone without direction, behind the face", 'c', {0.2f, 0.2f, -0.3f}, {0, 0, 0}, 30, 0}},
        {4, {"cone without direction, in front of the face", 'c', {0.2f, 0.2f, 0.3f}, {0, 0, 0}, 30, 0}},
        {4, {"cone along a direction too short to count", 'c', {0.2f, 0.2f, -0.3f}, {0, 0, 3e-4f}, 30, 0}},
        {4, {"sphere of NaN radius", 's', {0.25f, 0.25f, 0.1f}, {}, kNaNf, 0}},
        {4, {"box of a NaN half axis", 'b', {0.25f, 0.25f, 0}, {1, kNaNf, 1}, 0, 0}},
        {4, {"cone of a NaN angle", 'c', {0.25f, 0.25f, 1}, {0, 0, -1}, kNaNf, 0}},
        {4, {"ray from infinity", 'r', infinite, {0, 0, -1}, 0, 0}},
        {4, {"sphere at infinity", 's', infinite, {}, 1, 0}},
        {4, {"box at infinity", 'b', infinite, {1, 1, 1}, 0, 0}},
        {4, {"cone from infinity", 'c', infinite, {0, 0, -1}, 30, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(RunQuery(Ctx(), c.query, {0, 0, 0}, 0, c.slot), 0.0f) << c.query.what;
    // A level holding a NaN: every shape carried by it is NaN.
    Ctx().RotateMatrix(kNaNf, 0, 0, 1);
    for (const QueryCase& q : kUnitTriangleCases) EXPECT_EQ(RunQuery(Ctx(), q, {0, 0, 0}, 0, 4), 0.0f) << q.what;
}

// ---- seeded queries against a turned and moved object ------------------------

class CollisionQueryCrossCheck : public CollisionQueries {
protected:
    static constexpr int kTriangles = 40, kQueries = 400;

    // Slot 1 holds kTriangles random triangles; the level moves and turns
    // them; world_ holds their corners in world space.
    void SetUp() override {
        CollisionQueries::SetUp();
        Frame frame;
        for (int i = 0; i < 3 * kTriangles; ++i) frame.push_back(shapes_.Point(1));
        PutMeshes(Ctx(), 1, {MeshOf({frame})});
        Ctx().MoveMatrix(3, -2, 5);
        Ctx().RotateMatrix(37, 0.3f, 1, 0.2f);
        Ctx().RotateMatrix(-64, 1, 0, 0);
        Ctx().UpdateMatrix();
        const float* m = Ctx().CurrentLevel().combined.m;
        for (const Vector3& p : frame) {
            const double x = p.x, y = p.y, z = p.z;
            world_.push_back({m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                              m[2] * x + m[6] * y + m[10] * z + m[14]});
        }
    }
    // A point near the object in world space.
    Vector3 NearPoint(float extent) { return Vector3{3, -2, 5} + shapes_.Point(extent); }

    collisiontest::SeededShapes shapes_{2468};
    std::vector<D3> world_;
};

TEST_F(CollisionQueryCrossCheck, Spheres) {
    collisiontest::Tally tally;
    for (int q = 0; q < kQueries; ++q) {
        const Vector3 centre = NearPoint(1.5f);
        const float radius = shapes_.Uniform(0.05f, 0.5f);
        // A hit is certain when some triangle is nearer than the radius by
        // more than rounding; otherwise one within the sphere test's band
        // (see the triangle cross-check) may or may not be hit.
        bool hit = false, possible = false;
        for (int t = 0; t < kTriangles; ++t) {
            const D3 &a = world_[3 * t], &b = world_[3 * t + 1], &c = world_[3 * t + 2];
            const double distance = textbook::PointTriangleDistance(Wide(centre), a, b, c);
            hit |= distance < radius - 1e-4;
            possible |= radius >= distance - 0.01 * collisiontest::LongestEdge(a, b, c) - 1e-4;
        }
        if (!hit && possible) {
            ++tally.close;
            continue;
        }
        tally.Count(hit);
        ASSERT_EQ(Sphere(radius, centre), hit ? 1 : 0) << "query " << q << ": " << Text(centre) << " r " << radius;
    }
    EXPECT_TRUE(tally.Balanced(kQueries)) << collisiontest::Text(tally);
}

TEST_F(CollisionQueryCrossCheck, Boxes) {
    collisiontest::Tally tally;
    for (int q = 0; q < kQueries; ++q) {
        const Vector3 centre = NearPoint(1.5f);
        Vector3 axes[3];
        shapes_.Frame(axes);
        Vector3 half[3];
        textbook::Box<double> box{Wide(centre), {}, {}};
        for (int k = 0; k < 3; ++k) {
            half[k] = shapes_.Uniform(0.05f, 0.4f) * axes[k];
            box.extent[k] = textbook::Norm(Wide(half[k]));
            box.axis[k] = (1 / box.extent[k]) * Wide(half[k]);
        }
        bool close = false, hit = false;
        for (int t = 0; t < kTriangles; ++t) {
            const auto gaps = textbook::SeparationGaps(box, world_[3 * t], world_[3 * t + 1], world_[3 * t + 2]);
            const double widest = *std::max_element(gaps.begin(), gaps.end());
            close |= std::fabs(widest) < 1e-4;
            hit |= widest <= 0;
        }
        if (close) {
            ++tally.close;
            continue;
        }
        tally.Count(hit);
        ASSERT_EQ(Ctx().BoxHitsObject(1, 0, centre, half[0], half[1], half[2]), hit ? 1 : 0) << "query " << q;
    }
    EXPECT_TRUE(tally.Balanced(kQueries)) << collisiontest::Text(tally);
}

TEST_F(CollisionQueryCrossCheck, Rays) {
    // The nearest crossing ahead, else the nearest behind, by Möller-Trumbore
    // on every world-space triangle; rays grazing an edge or nearly parallel
    // to a crossed plane are left out.
    collisiontest::Tally tally;
    for (int q = 0; q < kQueries; ++q) {
        const Vector3 origin = NearPoint(2);
        const Vector3 direction = NearPoint(1.5f) - origin;
        D3 unit = Wide(direction);
        unit = (1 / textbook::Norm(unit)) * unit;
        bool close = false, ahead = false, behind = false;
        double nearestAhead = 0, nearestBehind = 0;
        for (int t = 0; t < kTriangles; ++t) {
            const D3 &a = world_[3 * t], &b = world_[3 * t + 1], &c = world_[3 * t + 2];
            const auto crossing = textbook::MollerTrumbore(Wide(origin), unit, a, b, c);
            const D3 normal = textbook::Cross(b - a, c - a);
            const double slant = std::fabs(textbook::Dot(normal, unit)) / textbook::Norm(normal);
            const double margin = std::min({crossing.u, crossing.v, 1 - crossing.u - crossing.v});
            close |= std::fabs(margin) < 1e-4 || (slant < 1e-3 && crossing.crosses) || std::fabs(crossing.t) < 1e-4;
            if (!crossing.crosses) continue;
            if (crossing.t > 0 && (!ahead || crossing.t < nearestAhead)) ahead = true, nearestAhead = crossing.t;
            if (crossing.t < 0 && (!behind || crossing.t > nearestBehind)) behind = true, nearestBehind = crossing.t;
        }
        if (close) {
            ++tally.close;
            continue;
        }
        const double expected = ahead ? nearestAhead : behind ? nearestBehind : 0;
        tally.Count(ahead);
        const float r = Ray(origin, direction);
        if (expected == 0) ASSERT_EQ(r, 0.0f) << "query " << q;
        else ASSERT_NEAR(r, expected, 1e-4 * std::max(1.0, std::fabs(expected))) << "query " << q;
    }
    EXPECT_TRUE(tally.Balanced(kQueries)) << collisiontest::Text(tally);
}

}  // namespace
