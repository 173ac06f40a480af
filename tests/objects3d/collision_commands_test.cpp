// The collision commands: their answers for the unit triangle in slot 1, the
// box they make of a width and a height, objects built through the 3D
// commands, and what they draw with the debug option on (recorded by a 3D
// context whose drawing members note their calls; the software-drawing
// builds' own members draw nothing).
#include "objects3d/collision_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "objects3d/commands3d.h"
#include "runtime/engine_startup.h"
#include "tests/objects3d/collision_test_support.h"
#include "tests/objects3d/objects3d_test_support.h"
#include "tests/support/test_values.h"

namespace {

using collisiontest::MeshOf;
using collisiontest::PutMeshes;
using collisiontest::UnitTriangle;

using testsupport::kNaN;

// One call of a drawing member: its points in order (the centre and the half
// axes, or the two ends of a line), the radius, the colour and the width.
struct DrawCall {
    // Selects which fields carry data: 's' fills one point (the centre) and the radius, 'b' fills
    // four points (the centre, then three half axes) with radius 0, and 'l' fills two points (the
    // ends) with radius 0.
    char shape;  // 's' sphere, 'b' box, 'l' line
    std::vector<Vector3> points;
    float radius;
    std::uint32_t colour;
    float width;
};

// Each override appends one DrawCall, so `calls` keeps the commands' drawing in the order it
// happened. The tests compare calls[i] with the i-th query they ran.
class RecordingContext : public Revovavi3D {
public:
    RecordingContext() : Revovavi3D(nullptr) {}
    void DrawLine(const float (&from)[3], const float (&to)[3], std::uint32_t colour, float width) override {
        // The float arrays become two Vector3 ends. The radius is set to 0 so the exact radius
        // check in the tests also holds for lines.
        calls.push_back({'l', {{from[0], from[1], from[2]}, {to[0], to[1], to[2]}}, 0, colour, width});
    }
    void DrawDebugSphere(const Vector3& centre, float radius, std::uint32_t colour, float width) override {
        calls.push_back({'s', {centre}, radius, colour, width});
    }
    void DrawDebugBox(const Vector3& centre, const Vector3& a, const Vector3& b, const Vector3& c, std::uint32_t colour,
                      float width) override {
        // The points are stored in the order they are passed: the centre, then a, b and c.
        calls.push_back({'b', {centre, a, b, c}, 0, colour, width});
    }
    std::vector<DrawCall> calls;
};

// The 3D context of the commands records what they draw.
class CollisionCommands : public objects3dtest::Context3DTest {
protected:
    // The recorder replaces g3D only after the base SetUp has run, so every collision command in
    // the test uses it. The debug option is saved and forced to 0 so each test turns drawing on
    // itself.
    void SetUp() override {
        Context3DTest::SetUp();
        recorder_ = std::make_unique<RecordingContext>();
        g3D = recorder_.get();
        savedDebug_ = gProjectOptions.debug;
        gProjectOptions.debug = 0;
    }
    // The recorder is freed last, so it is still alive while the base TearDown runs after SetUp
    // pointed g3D at it.
    void TearDown() override {
        gProjectOptions.debug = savedDebug_;
        Context3DTest::TearDown();
        recorder_.reset();
    }
    RecordingContext& Rec() { return *recorder_; }

    std::unique_ptr<RecordingContext> recorder_;
    std::int32_t savedDebug_ = 0;
};

// Compares with no tolerance, because the expected points are exact float values. A NaN component
// never counts as the same.
bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(CollisionCommands, TheUnitTriangleInSlotOne) {
    PutMeshes(Rec(), 1, {MeshOf({UnitTriangle()})});
    // The first argument after the slot and frame is the radius, then the centre. A radius of 0.6
    // reaches the triangle's plane, which is 0.5 below the centre. A radius of exactly 0.5 only
    // touches it and counts as no hit.
    EXPECT_EQ(SphereCollision3D(1, 0, 0.6, 0.2, 0.2, 0.5), 1);
    EXPECT_EQ(SphereCollision3D(1, 0, 0.5, 0.2, 0.2, 0.5), 0);
    // The answer is a signed distance along the normalised direction. (0, 0, -2) becomes (0, 0,
    // -1) and meets z = 0 after 1 unit, so the answer is 1. Pointing away gives -1, because the
    // crossing lies behind the origin.
    EXPECT_EQ(RayCollision3D(1, 0, 0.25, 0.25, 1, 0, 0, -2), 1);
    EXPECT_EQ(RayCollision3D(1, 0, 0.25, 0.25, 1, 0, 0, 2), -1);
    // Width and height 0.2 give half extents of 0.1. At z = 0 the box spans -0.1 to 0.1 and holds
    // the plane. At z = 0.5 it does not.
    EXPECT_EQ(BoxCollision3D(1, 0, 0.25, 0.25, 0, 0.2, 0.2), 1);
    EXPECT_EQ(BoxCollision3D(1, 0, 0.25, 0.25, 0.5, 0.2, 0.2), 0);
    // Indices are truncated toward zero: 1.9 is slot 1, frame 0.7 is frame 0.
    EXPECT_EQ(SphereCollision3D(1.9, 0.7, 0.6, 0.2, 0.2, 0.5), 1);
    // The slot has only frame 0, so any other frame, however large or negative, answers 0.
    for (BasicNumber frame : {1.0, -1.0, 1e10, -1e10}) {
        EXPECT_EQ(SphereCollision3D(1, frame, 0.6, 0.2, 0.2, 0.5), 0) << frame;
        EXPECT_EQ(RayCollision3D(1, frame, 0.25, 0.25, 1, 0, 0, -2), 0) << frame;
        EXPECT_EQ(BoxCollision3D(1, frame, 0.25, 0.25, 0, 0.2, 0.2), 0) << frame;
    }
    // Slots out of range and a NaN slot answer 0 instead of failing.
    for (BasicNumber slot : {-1.0, 4096.0, 1e12, static_cast<double>(kNaN)}) {
        EXPECT_EQ(SphereCollision3D(slot, 0, 0.6, 0.2, 0.2, 0.5), 0) << slot;
        EXPECT_EQ(RayCollision3D(slot, 0, 0.25, 0.25, 1, 0, 0, -2), 0) << slot;
        EXPECT_EQ(BoxCollision3D(slot, 0, 0.25, 0.25, 0, 0.2, 0.2), 0) << slot;
    }
    EXPECT_EQ(SphereCollision3D(1, 0, kNaN, 0.2, 0.2, 0.5), 0);
    EXPECT_EQ(RayCollision3D(1, 0, 0.25, kNaN, 1, 0, 0, -2), 0);
    EXPECT_EQ(BoxCollision3D(1, 0, 0.25, 0.25, 0, kNaN, 0.2), 0);
}

TEST_F(CollisionCommands, TheBoxIsWidthByHeightByWidth) {
    // Width 2 and height 4: half axes (1, 0, 0), (0, 0, 1) and (0, 2, 0).
    const struct {
        const char* what;
        Vector3 at;
        int hit;
    } cases[] = {
        {"inside", {0.5f, 1.5f, 0.5f}, 1},
        {"past the width along x", {1.1f, 0, 0}, 0},
        {"past the width along z", {0, 0, 1.1f}, 0},
        {"within the height", {0, 1.9f, 0}, 1},
        {"past the height", {0, 2.1f, 0}, 0},
        {"below", {0, -2.1f, 0}, 0},
    };
    for (const auto& c : cases) {
        // A small triangle at the point.
        PutMeshes(Rec(), 1, {MeshOf({{c.at, c.at + Vector3{0.01f, 0, 0}, c.at + Vector3{0, 0, 0.01f}}})});
        // The width sets the x and z half axes to 1 and the height sets the y half axis to 2. So y
        // = 2.1 is outside and y = 1.9 is inside.
        EXPECT_EQ(BoxCollision3D(1, 0, 0, 0, 0, 2, 4), c.hit) << c.what;
        // Clears the slot so the next case tests only its own triangle.
        Rec().ResetSlot(1);
    }
}

TEST_F(CollisionCommands, ObjectsBuiltThroughTheCommands) {
    // A flat square at z = -2, moved and turned like a drawn object.
    BeginObject3D(3);
    NewStrip3D();
    AddVertex3D(-1, -1, 0, 0, 0, 0xFF0000);
    AddVertex3D(1, -1, 0, 0, 0, 0xFF0000);
    AddVertex3D(-1, 1, 0, 0, 0, 0xFF0000);
    AddVertex3D(1, 1, 0, 0, 0, 0xFF0000);
    EndObject3D();
    PushMatrix3D();
    MoveMatrix3D(0, 0, -2);
    // After the move and the turn, the square spans y from -1 to 1 and z from -3 to -1 at x = 0.
    // The queries use this current matrix.
    RotateMatrix3D(90, 0, 1, 0);  // the square now stands in the plane x = 0
    // A radius of 0.3 centred at x = 0.2 reaches the plane x = 0. The same radius at x = 0.5 does
    // not.
    EXPECT_EQ(SphereCollision3D(3, 0, 0.3, 0.2, 0.5, -2.3), 1);
    EXPECT_EQ(SphereCollision3D(3, 0, 0.3, 0.5, 0.5, -2.3), 0);
    // From x = -5 along +x the ray meets x = 0 after 5 units. A ray along z runs parallel to the
    // square and misses, answering 0.
    EXPECT_NEAR(RayCollision3D(3, 0, -5, 0.5, -2.5, 1, 0, 0), 5, 1e-5);
    EXPECT_EQ(RayCollision3D(3, 0, -5, 0.5, -2.5, 0, 0, 1), 0);
    // Width 0.4 gives a half extent of 0.2. At x = 0.1 the box spans -0.1 to 0.3 and holds x = 0.
    // At x = 0.3 it spans 0.1 to 0.5 and does not.
    EXPECT_EQ(BoxCollision3D(3, 0, 0.1, 0, -2, 0.4, 0.4), 1);
    EXPECT_EQ(BoxCollision3D(3, 0, 0.3, 0, -2, 0.4, 0.4), 0);
    PopMatrix3D();
}

TEST_F(CollisionCommands, WithoutADebugOptionNothingIsDrawn) {
    PutMeshes(Rec(), 1, {MeshOf({UnitTriangle()})});
    SphereCollision3D(1, 0, 0.6, 0.2, 0.2, 0.5);
    BoxCollision3D(1, 0, 0.25, 0.25, 0, 0.2, 0.2);
    RayCollision3D(1, 0, 0.25, 0.25, 1, 0, 0, -2);
    // SetUp left the debug option at 0.
    EXPECT_TRUE(Rec().calls.empty());
}

TEST_F(CollisionCommands, TheDebugOptionDrawsEachQueryColouredByItsResult) {
    PutMeshes(Rec(), 1, {MeshOf({UnitTriangle()})});
    gProjectOptions.debug = 1;
    const std::uint32_t red = 0x0000FF, green = 0x00FF00, yellow = 0x00FFFF;
    const struct {
        const char* what;
        BasicNumber result;
        DrawCall call;
    } cases[] = {
        {"sphere hit", SphereCollision3D(1, 0, 0.6, 0.2, 0.2, 0.5), {'s', {{0.2f, 0.2f, 0.5f}}, 0.6f, red, 5}},
        {"sphere miss", SphereCollision3D(1, 0, 0.5, 0.2, 0.2, 0.5), {'s', {{0.2f, 0.2f, 0.5f}}, 0.5f, green, 1}},
        {"box hit", BoxCollision3D(1, 0, 0.25, 0.25, 0, 0.2, 0.4),
         {'b', {{0.25f, 0.25f, 0}, {0.1f, 0, 0}, {0, 0, 0.1f}, {0, 0.2f, 0}}, 0, red, 5}},
        {"box miss", BoxCollision3D(1, 0, 3, 0, 0, 2, 4),
         {'b', {{3, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}}, 0, green, 1}},
        // The line ends at the crossing: the direction is normalised first.
        {"ray ahead", RayCollision3D(1, 0, 0.25, 0.25, 1, 0, 0, -2),
         {'l', {{0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}}, 0, green, 5}},
        {"ray behind", RayCollision3D(1, 0, 0.25, 0.25, 1, 0, 0, 2),
         {'l', {{0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}}, 0, yellow, 5}},
        {"ray missing", RayCollision3D(1, 0, 2, 0, 1, 0, 0, 4), {'l', {{2, 0, 1}, {2, 0, 1001}}, 0, red, 1}},
    };
    // Each query draws exactly one shape.
    ASSERT_EQ(Rec().calls.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const DrawCall& want = cases[i].call;
        const DrawCall& got = Rec().calls[i];
        // A result of 0 must match the miss colour: red for lines, green for spheres and boxes.
        EXPECT_EQ(cases[i].result == 0, want.colour == (want.shape == 'l' ? red : green)) << cases[i].what;
        EXPECT_EQ(got.shape, want.shape) << cases[i].what;
        EXPECT_EQ(got.colour, want.colour) << cases[i].what;
        EXPECT_EQ(got.width, want.width) << cases[i].what;
        EXPECT_EQ(got.radius, want.radius) << cases[i].what;
        ASSERT_EQ(got.points.size(), want.points.size()) << cases[i].what;
        for (std::size_t k = 0; k < want.points.size(); ++k)
            EXPECT_TRUE(Same(got.points[k], want.points[k]))
                << cases[i].what << ", point " << k << ": " << collisiontest::Text(got.points[k]);
    }
}

TEST_F(CollisionCommands, TheDrawnShapesStayInWorldSpace) {
    PutMeshes(Rec(), 1, {MeshOf({UnitTriangle()})});
    // The object moves 10 along x, so queries near x = 10.25 hit it. The recorded centre and ray
    // end are the world points given, not coordinates relative to the object.
    Rec().MoveMatrix(10, 0, 0);
    gProjectOptions.debug = 1;
    EXPECT_EQ(SphereCollision3D(1, 0, 0.6, 10.25, 0.25, 0.5), 1);
    EXPECT_EQ(RayCollision3D(1, 0, 10.25, 0.25, 1, 0, 0, -1), 1);
    ASSERT_EQ(Rec().calls.size(), 2u);
    EXPECT_TRUE(Same(Rec().calls[0].points[0], {10.25f, 0.25f, 0.5f}));
    EXPECT_TRUE(Same(Rec().calls[1].points[1], {10.25f, 0.25f, 0}));
}

TEST_F(CollisionCommands, WithoutA3DContextEveryCommandAnswersZero) {
    // With no 3D context, each query answers 0 and nothing is drawn.
    g3D = nullptr;
    EXPECT_EQ(SphereCollision3D(1, 0, 0.6, 0.2, 0.2, 0.5), 0);
    EXPECT_EQ(BoxCollision3D(1, 0, 0.25, 0.25, 0, 0.2, 0.2), 0);
    EXPECT_EQ(RayCollision3D(1, 0, 0.25, 0.25, 1, 0, 0, -2), 0);
}

// The software-drawing builds' own members: no pixel changes.
class CollisionDebugMembers : public objects3dtest::Context3DTest {};

TEST_F(CollisionDebugMembers, DrawNothingInTheseBuilds) {
    // colour_ is copied before the calls. An unchanged buffer afterwards shows that none of the
    // three members wrote a pixel.
    const std::vector<std::uint16_t> before = colour_;
    Revovavi3D& context = Ctx();
    SetupCamera3D(1, 100, 60);
    context.DrawDebugSphere({0, 0, -5}, 2, 0x0000FF, 5);
    context.DrawDebugBox({0, 0, -5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0x00FF00, 5);
    const float from[3] = {-1, -1, -5}, to[3] = {1, 1, -5};
    context.DrawLine(from, to, 0x00FFFF, 5);
    EXPECT_EQ(colour_, before);
}

}  // namespace
