// The triangle tests of the collision queries: tables of the cases that pin
// their rules (touching, edges, the order of the box's axes, the angle sum),
// their answers to NaN and degenerate input, and seeded random triangles and
// shapes checked against the textbook tests of textbook_collision.h.
#include "objects3d/collision_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/objects3d/collision_test_support.h"
#include "tests/support/test_values.h"

namespace {

using testsupport::kNaNf;


using collisiontest::D3;
using collisiontest::SeededShapes;
using collisiontest::Tally;
using collisiontest::Text;
using collisiontest::Wide;

// The right triangle of most cases: (0, 0, 0), (1, 0, 0), (0, 1, 0).
const Vector3 kUnitTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// ---- box ---------------------------------------------------------------------

struct BoxCase {
    const char* what;
    Vector3 centre, a, b, c;
    Vector3 triangle[3];
    int overlap;
};

TEST(BoxOverlapsTriangle, Cases) {
    const Vector3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const float h = 0.70710677f;  // the unit box turned 45 degrees about z
    const BoxCase cases[] = {
        {"axis a separates", o, x, y, z, {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, 0},
        {"a corner touches the face x = 1", o, x, y, z, {{1, 0, 0}, {3, 0, 0}, {1, 2, 0}}, 1},
        {"only the normal separates", o, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f},
         {{9, -3, -3}, {-3, 9, -3}, {-3, -3, 9}}, 0},
        {"the plane through the box", o, x, y, z, {{9, -3, -5}, {-3, 9, -5}, {-3, -3, 7}}, 1},
        {"a triangle around the box", o, x, y, z, {{-9, -9, 0}, {9, -9, 0}, {0, 9, 0}}, 1},
        {"a triangle inside the box", o, x, y, z, {{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}, 1},
        {"a turned box holds what its corner reaches", o, {h, h, 0}, {-h, h, 0}, z,
         {{1.2f, 0, 0}, {1.3f, 0, 0}, {1.2f, 0.1f, 0}}, 1},
        {"a turned box misses what the unturned one holds", o, {h, h, 0}, {-h, h, 0}, z,
         {{0.9f, 0.9f, 0}, {0.95f, 0.9f, 0}, {0.9f, 0.95f, 0}}, 0},
        {"a moved box", {10, 0, 0}, x, y, z, {{10.5f, 0.5f, 0}, {12, 0, 0}, {11, 1, 0}}, 1},
        {"a flat box (c = 0) touching", o, x, y, {0, 0, 0}, {{0, 0, 0}, {0.5f, 0, 1}, {0, 0.5f, 1}}, 1},
        {"a flat box (c = 0) below", o, x, y, {0, 0, 0}, {{0, 0, 0.1f}, {0.5f, 0, 1}, {0, 0.5f, 1}}, 0},
        {"a zero triangle inside", o, x, y, z, {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, 1},
        {"a zero triangle outside", o, x, y, z, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, 0},
        {"a zero box at the centre of a triangle", {0.25f, 0.25f, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1},
        {"NaN centre", {kNaNf, 0, 0}, x, y, z, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
        {"NaN half axis", o, x, {0, kNaNf, 0}, z, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
        {"NaN corner", o, x, y, z, {{0, 0, 0}, {kNaNf, 0, 0}, {0, 1, 0}}, 0},
    };
    for (const BoxCase& c : cases)
        EXPECT_EQ(BoxOverlapsTriangle(c.centre, c.a, c.b, c.c, c.triangle[0], c.triangle[1], c.triangle[2]),
                  c.overlap)
            << c.what;
}

TEST(BoxOverlapsTriangle, TheTriangleNormalIsTheOnlyAxisThatSeparatesTheSlantedTriangle) {
    // The box of half size 0.5 against the triangle in the plane x + y + z = 3:
    // its corner (0.5, 0.5, 0.5) is 1.5 short of the plane, and every other
    // candidate axis sees the projections overlap.
    textbook::Box<double> box{{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 0.5, 0.5}};
    const auto gaps = textbook::SeparationGaps<double>(box, {9, -3, -3}, {-3, 9, -3}, {-3, -3, 9});
    for (int k = 0; k < 13; ++k) EXPECT_EQ(gaps[k] > 0, k == 3) << "axis " << k + 1 << " gap " << gaps[k];
}

// ---- sphere ------------------------------------------------------------------

TEST(SphereHitsTriangle, Cases) {
    const struct {
        const char* what;
        Vector3 centre;
        float radius;
        int hit;
    } cases[] = {
        {"the centre projects inside", {0.2f, 0.2f, 0.5f}, 0.6f, 1},
        {"|d| = r does not reach the plane", {0.2f, 0.2f, 0.5f}, 0.5f, 0},
        {"an edge 0.3 away", {0.5f, -0.3f, 0}, 0.4f, 1},
        {"an edge 0.3 away, radius 0.25", {0.5f, -0.3f, 0}, 0.25f, 0},
        {"a corner, from beyond it", {-0.3f, -0.3f, 0.1f}, 0.5f, 1},
        {"the hypotenuse from outside", {0.75f, 0.75f, 0}, 0.4f, 1},
        {"far above", {0.2f, 0.2f, 3}, 1, 0},
        {"below the plane", {0.2f, 0.2f, -0.5f}, 0.6f, 1},
        {"radius 0", {0.2f, 0.2f, 0}, 0, 0},
        {"a negative radius", {0.2f, 0.2f, 0}, -1, 0},
        {"NaN centre", {kNaNf, 0.2f, 0.2f}, 1, 0},
        {"NaN radius", {0.2f, 0.2f, 0.1f}, kNaNf, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SphereHitsTriangle(kUnitTriangle, c.centre, 3, c.radius), c.hit) << c.what;
}

TEST(SphereHitsTriangle, DegenerateTriangles) {
    const Vector3 point[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const Vector3 segment[3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}};
    const Vector3 nan[3] = {{0, 0, 0}, {1, 0, 0}, {0, kNaNf, 0}};
    const struct {
        const char* what;
        const Vector3* triangle;
        Vector3 centre;
        float radius;
        int hit;
    } cases[] = {
        {"a zero triangle far away", point, {3, 3, 3}, 1, 0},
        {"a zero triangle inside the sphere", point, {1.2f, 1, 1}, 0.5f, 1},
        {"a segment triangle beside the sphere", segment, {1, 2, 0}, 1, 0},
        {"a segment triangle through the sphere", segment, {1, 0.5f, 0}, 1, 1},
        {"a NaN corner", nan, {0.2f, 0.2f, 0.1f}, 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SphereHitsTriangle(c.triangle, c.centre, 3, c.radius), c.hit) << c.what;
}

// ---- ray ---------------------------------------------------------------------

TEST(RayHitsTriangle, Cases) {
    // u = (1, 0, 0) and v = (1, 1e-4, 0): a normal of 1e-4, but uu vv rounds to
    // uv^2, so the barycentric denominator is 0.
    const Vector3 sliver[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1e-4f, 0}};
    const Vector3 point[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const Vector3 nanCorner[3] = {{0, 0, 0}, {1, kNaNf, 0}, {0, 1, 0}};
    const struct {
        const char* what;
        const Vector3* triangle;
        Vector3 origin, second;
        float r;
    } cases[] = {
        {"from above, downwards", kUnitTriangle, {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, 1},
        {"from below, away", kUnitTriangle, {0.25f, 0.25f, -1}, {0.25f, 0.25f, -2}, -1},
        {"through the hypotenuse", kUnitTriangle, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0}, 1},
        {"through a corner", kUnitTriangle, {0, 0, 2}, {0, 0, 1}, 2},
        {"a longer step halves the parameter", kUnitTriangle, {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 0.5f},
        {"slanted", kUnitTriangle, {0, 0, 1}, {0.25f, 0.25f, 0}, 1},
        {"beside the triangle", kUnitTriangle, {0.6f, 0.6f, 1}, {0.6f, 0.6f, 0}, 0},
        {"parallel to the plane", kUnitTriangle, {0, 0, 1}, {1, 0, 1}, 0},
        {"in the plane", kUnitTriangle, {-1, 0.2f, 0}, {0, 0.2f, 0}, 0},
        {"the origin on the triangle", kUnitTriangle, {0.25f, 0.25f, 0}, {0.25f, 0.25f, 1}, 0},
        {"no direction", kUnitTriangle, {0.25f, 0.25f, 1}, {0.25f, 0.25f, 1}, 0},
        {"a zero triangle", point, {0, 0, 1}, {0, 0, 0}, 0},
        {"a sliver, along its long edge", sliver, {0.5f, 0, 1}, {0.5f, 0, 0}, 0},
        {"a sliver, far beyond its corners", sliver, {5, 0, 1}, {5, 0, 0}, 0},
        {"NaN origin", kUnitTriangle, {kNaNf, 0.25f, 1}, {0.25f, 0.25f, 0}, 0},
        {"NaN second point", kUnitTriangle, {0.25f, 0.25f, 1}, {0.25f, kNaNf, 0}, 0},
        {"NaN corner", nanCorner, {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RayHitsTriangle(c.triangle, c.origin, c.second), c.r) << c.what;
}

// ---- cone --------------------------------------------------------------------

TEST(ConeHitsTriangle, Cases) {
    const float cos30 = std::cos(30 * 0.017453292f), cos5 = std::cos(5 * 0.017453292f);
    const Vector3 down{0, 0, -1};
    const Vector3 big[3] = {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}};
    const Vector3 across[3] = {{-5, 0.05f, 0}, {5, 0.05f, 0}, {0, 8, 0}};
    const Vector3 offside[3] = {{3, 3, 0}, {4, 3, 0}, {3, 4, 0}};
    // Seen from the apex, this triangle stays 55 degrees off the axis; its
    // edge from the corner ahead to the corner behind the apex heads for the
    // mirrored cone.
    const Vector3 away[3] = {{-0.737197f, -0.395259f, 0.576437f},
                             {-0.027324f, 0.590980f, 0.069201f},
                             {0.743671f, -0.081547f, -0.739872f}};
    const Vector3 awayAxis{-0.083153f, -0.275428f, 0.957719f};
    // The axis's backward extension passes through this triangle, one corner
    // of which lies (outside the cone) ahead of the apex.
    const Vector3 behind[3] = {{-2, -2, -1.4f}, {2, -2, -1.4f}, {0, 6, 0.2f}};
    const struct {
        const char* what;
        Vector3 axis, apex;
        float cosine;
        const Vector3* triangle;
        int hit;
    } cases[] = {
        {"a corner inside", down, {0, 0, 1}, cos30, kUnitTriangle, 1},
        {"the axis through the face, every corner outside", down, {0, 0, 1}, cos5, big, 1},
        {"an edge crosses the cone, its ends outside", down, {0, 0, 1}, cos5, across, 1},
        {"beside the cone", down, {0, 0, 1}, cos30, offside, 0},
        {"behind the apex", {0, 0, 1}, {0, 0, 1}, cos30, big, 0},
        {"the face, looking up from below", {0, 0, 1}, {0, 0, -1}, cos5, big, 1},
        {"a half angle of 150 acts as 30", down, {0, 0, 1}, -cos30, kUnitTriangle, 1},
        {"an edge heading for the mirrored cone", awayAxis, {0.979108f, -0.062758f, -0.347137f}, 0.6925897f, away, 0},
        {"the axis through the face behind the apex", {0, 0, 1}, {0, 0, 0}, cos5, behind, 0},
        {"NaN angle", down, {0, 0, 1}, kNaNf, big, 0},
        {"NaN apex", down, {0, kNaNf, 1}, cos30, big, 0},
        {"NaN axis", {0, 0, kNaNf}, {0, 0, 1}, cos30, big, 0},
        {"no axis, the apex behind the face", {0, 0, 0}, {0.2f, 0.2f, -0.3f}, cos30, kUnitTriangle, 0},
        {"no axis, the apex in front of the face", {0, 0, 0}, {0.2f, 0.2f, 0.3f}, cos30, kUnitTriangle, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ConeHitsTriangle(c.axis, c.apex, c.cosine, c.triangle), c.hit) << c.what;
}

// ---- polygon helpers ---------------------------------------------------------

TEST(PointInPolygon, AngleSum) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(6.2203536f), 0x40C70D23u);
    const Vector3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const struct {
        const char* what;
        Vector3 point;
        const Vector3* polygon;
        int count;
        int inside;
    } cases[] = {
        {"inside", {0.25f, 0.25f, 0}, kUnitTriangle, 3, 1},
        {"on a corner", {0, 0, 0}, kUnitTriangle, 3, 0},
        {"outside", {2, 2, 0}, kUnitTriangle, 3, 0},
        {"on an edge", {0.5f, 0, 0}, kUnitTriangle, 3, 1},
        // 0.99 x 2 pi lets a point just past an edge count as inside.
        {"just past the hypotenuse", {0.501f, 0.501f, 0}, kUnitTriangle, 3, 1},
        {"well past the hypotenuse", {0.55f, 0.55f, 0}, kUnitTriangle, 3, 0},
        {"above the plane", {0.25f, 0.25f, 1}, kUnitTriangle, 3, 0},
        {"a square", {1, 1, 0}, square, 4, 1},
        {"beside a square", {3, 1, 0}, square, 4, 0},
        {"no vertices", {0, 0, 0}, square, 0, 0},
        {"NaN", {kNaNf, 0.25f, 0}, kUnitTriangle, 3, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PointInPolygon(c.point, c.polygon, c.count), c.inside) << c.what;
}

TEST(ClosestPointOnSegment, Cases) {
    const struct {
        Vector3 a, b, p, nearest;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, 0.5f, 0}, {1, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {-1, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {0, 5, 0}, {0, 0, 0}},      // s = 0 is the first end
        {{1, 1, 1}, {1, 1, 1}, {5, 5, 5}, {1, 1, 1}},      // no length: the first end
        {{0, 0, 0}, {1e-4f, 0, 0}, {5, 0, 0}, {0, 0, 0}},  // shorter than the threshold
        {{2, 0, 0}, {0, 0, 0}, {0.5f, 3, 0}, {0.5f, 0, 0}},
    };
    for (const auto& c : cases) {
        Vector3 out{9, 9, 9};
        const Vector3& result = ClosestPointOnSegment(out, c.a, c.b, c.p);
        EXPECT_EQ(&result, &out);
        EXPECT_TRUE(out.x == c.nearest.x && out.y == c.nearest.y && out.z == c.nearest.z)
            << Text(c.p) << " gives " << Text(out);
    }
}

TEST(ClassifyPointPlane, WithinInFrontAndBehind) {
    const struct {
        float z, tolerance;
        int side;
        float distance;
    } cases[] = {{0.05f, 0.1f, 1, 0.05f}, {-0.05f, 0.1f, 1, -0.05f}, {0.5f, 0.1f, 2, 0.5f},
                 {-0.5f, 0.1f, 0, -0.5f}, {0.1f, 0.1f, 0, 0.1f},      {kNaNf, 0.1f, 0, kNaNf}};
    for (const auto& c : cases) {
        float distance = 7;
        EXPECT_EQ(ClassifyPointPlane({3, 4, c.z}, {0, 0, 1}, {1, 1, 0}, c.tolerance, distance), c.side) << c.z;
        if (std::isnan(c.distance)) EXPECT_TRUE(std::isnan(distance));
        else EXPECT_EQ(distance, c.distance) << c.z;
    }
}

TEST(SegmentHitsPolygon, Cases) {
    const Vector3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const struct {
        const char* what;
        Vector3 a, b;
        int count;
        int hit;
    } cases[] = {
        {"through the middle", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, 4, 1},
        {"slanted through", {0, 0, 1}, {2, 2, -1}, 4, 1},
        {"through the plane beside it", {3, 3, 1}, {3, 3, -1}, 4, 0},
        {"stopping short of the plane", {1, 1, 2}, {1, 1, 1}, 4, 0},
        {"ending in the plane", {1, 1, 1}, {1, 1, 0}, 4, 0},
        {"two vertices make no plane", {1, 1, 1}, {1, 1, -1}, 2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SegmentHitsPolygon(square, c.a, c.b, c.count), c.hit) << c.what;
}

TEST(LinePlaneIntersection, MeetsThePlaneOrKeepsTheFirstPoint) {
    Vector3 out{};
    LinePlaneIntersection(out, {0, 0, 1}, {1, 1, 0}, {1, 1, 5}, -2);  // the plane z = 2
    EXPECT_TRUE(out.x == 1 && out.y == 1 && out.z == 2) << Text(out);
    LinePlaneIntersection(out, {0, 0, 1}, {1, 1, 4}, {1, 1, 3}, -2);  // from above, towards it
    EXPECT_TRUE(out.x == 1 && out.y == 1 && out.z == 2) << Text(out);
    const Vector3& parallel = LinePlaneIntersection(out, {0, 0, 1}, {1, 1, 0}, {3, 1, 0}, -2);
    EXPECT_EQ(&parallel, &out);
    EXPECT_TRUE(out.x == 1 && out.y == 1 && out.z == 0) << Text(out);
}

TEST(SphereTouchesPolygonEdges, OnlyTheEdgesCount) {
    const Vector3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    EXPECT_EQ(SphereTouchesPolygonEdges({1, -0.2f, 0}, square, 4, 0.3f), 1);
    EXPECT_EQ(SphereTouchesPolygonEdges({-0.2f, 1, 0}, square, 4, 0.3f), 1);  // the closing edge
    EXPECT_EQ(SphereTouchesPolygonEdges({1, 1, 0}, square, 4, 0.3f), 0);     // inside, far from the edges
    EXPECT_EQ(SphereTouchesPolygonEdges({1, -0.5f, 0}, square, 4, 0.5f), 0);  // exactly r away
    EXPECT_EQ(SphereTouchesPolygonEdges({1, -0.2f, 0}, square, 0, 0.3f), 0);
}

// ---- cross-checks against the textbook tests ---------------------------------

constexpr int kCrossChecks = 4000;

// Runs `check` (case number, the random source, a random triangle, the tally)
// on kCrossChecks seeded cases, up to the first failed assertion; the check
// counts each case as a hit, a miss or too close to touching to tell.
template <typename Check>
void CrossCheck(std::uint32_t seed, Check check) {
    SeededShapes shapes(seed);
    Tally tally;
    for (int i = 0; i < kCrossChecks && !::testing::Test::HasFatalFailure(); ++i) {
        Vector3 t[3];
        shapes.Triangle(t);
        check(i, shapes, t, tally);
    }
    EXPECT_TRUE(tally.Balanced(kCrossChecks)) << collisiontest::Text(tally);
}

TEST(CollisionCrossCheck, SpheresAgreeWithTheExactDistance) {
    // The sphere test treats a centre whose projection lies within the angle
    // sum's 1% of an edge as inside the triangle, so it may hit a sphere
    // whose surface is up to 0.8% of the longest edge short of the triangle;
    // the band leaves those out, and float rounding besides.
    CrossCheck(1234, [](int i, SeededShapes& shapes, const Vector3(&t)[3], Tally& tally) {
        const Vector3 centre = shapes.Point(1.5f);
        const float radius = shapes.Uniform(0.05f, 1.2f);
        const D3 a = Wide(t[0]), b = Wide(t[1]), c = Wide(t[2]);
        const double distance = textbook::PointTriangleDistance(Wide(centre), a, b, c);
        const double band = 0.01 * collisiontest::LongestEdge(a, b, c);
        if (radius >= distance - band - 1e-5 && radius <= distance + 1e-5) {
            ++tally.close;
            return;
        }
        const int expected = distance < radius ? 1 : 0;
        tally.Count(expected);
        ASSERT_EQ(SphereHitsTriangle(t, centre, 3, radius), expected)
            << "case " << i << ": centre " << Text(centre) << " radius " << radius << " distance " << distance;
    });
}

TEST(CollisionCrossCheck, RaysAgreeWithMollerTrumbore) {
    // Left out: crossings within 1e-4 (in barycentric terms) of an edge, and
    // lines within a thousandth of parallel to the plane, where the two
    // orders of rounding may fall either way.  The parameters agree to 1e-4
    // of their size.
    CrossCheck(5678, [](int i, SeededShapes& shapes, const Vector3(&t)[3], Tally& tally) {
        // Aimed at the triangle's plane near the triangle: about a third cross it.
        const float alpha = shapes.Uniform(-0.25f, 1), beta = shapes.Uniform(-0.25f, 1);
        const Vector3 target = t[0] + alpha * (t[1] - t[0]) + beta * (t[2] - t[0]);
        const Vector3 origin = shapes.Point(2);
        Vector3 direction = target - origin;
        Normalise(direction);
        const Vector3 second = origin + direction;
        const D3 normal = textbook::Cross(Wide(t[1]) - Wide(t[0]), Wide(t[2]) - Wide(t[0]));
        const D3 dir = Wide(second) - Wide(origin);
        const auto crossing = textbook::MollerTrumbore(Wide(origin), dir, Wide(t[0]), Wide(t[1]), Wide(t[2]));
        const double edgeMargin = std::min({crossing.u, crossing.v, 1 - crossing.u - crossing.v});
        const double slant = std::fabs(textbook::Dot(normal, dir)) / textbook::Norm(normal) / textbook::Norm(dir);
        if (std::fabs(edgeMargin) < 1e-4 || slant < 1e-3) {
            ++tally.close;
            return;
        }
        tally.Count(crossing.crosses);
        const float r = RayHitsTriangle(t, origin, second);
        if (!crossing.crosses) ASSERT_EQ(r, 0.0f) << "case " << i;
        else ASSERT_NEAR(r, crossing.t, 1e-4 * std::max(1.0, std::fabs(crossing.t))) << "case " << i;
    });
}

TEST(CollisionCrossCheck, BoxesAgreeWithTheSeparatingAxesInTheBoxFrame) {
    // Random turned boxes; left out where the widest separation (or the
    // narrowest overlap) is within 1e-4 of touching.
    CrossCheck(9012, [](int i, SeededShapes& shapes, const Vector3(&t)[3], Tally& tally) {
        Vector3 axes[3];
        shapes.Frame(axes);
        const Vector3 centre = shapes.Point(1.5f);
        Vector3 half[3];
        textbook::Box<double> box{Wide(centre), {}, {}};
        for (int k = 0; k < 3; ++k) {
            half[k] = shapes.Uniform(0.05f, 0.8f) * axes[k];
            box.extent[k] = textbook::Norm(Wide(half[k]));
            box.axis[k] = (1 / box.extent[k]) * Wide(half[k]);
        }
        const auto gaps = textbook::SeparationGaps(box, Wide(t[0]), Wide(t[1]), Wide(t[2]));
        const double widest = *std::max_element(gaps.begin(), gaps.end());
        if (std::fabs(widest) < 1e-4) {
            ++tally.close;
            return;
        }
        const int expected = widest <= 0 ? 1 : 0;
        tally.Count(expected);
        ASSERT_EQ(BoxOverlapsTriangle(centre, half[0], half[1], half[2], t[0], t[1], t[2]), expected) << "case " << i;
    });
}

TEST(CollisionCrossCheck, ConesAgreeWithTheSmallestAngleToTheAxis) {
    // Left out where the smallest angle's cosine is within 1e-5 of the cone's.
    CrossCheck(3456, [](int i, SeededShapes& shapes, const Vector3(&t)[3], Tally& tally) {
        const Vector3 apex = shapes.Point(2);
        Vector3 axis = shapes.Point(1) - apex;
        Normalise(axis);
        const float cosine = std::cos(shapes.Uniform(2, 60) * 0.017453292f);
        const double largest =
            textbook::LargestAxisCosine(Wide(axis), Wide(apex), Wide(t[0]), Wide(t[1]), Wide(t[2]));
        if (std::fabs(largest - cosine) < 1e-5) {
            ++tally.close;
            return;
        }
        const int expected = largest >= cosine ? 1 : 0;
        tally.Count(expected);
        ASSERT_EQ(ConeHitsTriangle(axis, apex, cosine, t), expected)
            << "case " << i << ": apex " << Text(apex) << " axis " << Text(axis) << " cosine " << cosine;
    });
}

}  // namespace
