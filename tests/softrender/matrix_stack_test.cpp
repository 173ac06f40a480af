// The modelview stack and the projection builders.
#include "softrender/matrix_stack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace swr;

// Returns the top modelview level by reference, so tests can read and write its elements directly.
Matrix& Current() { return gRenderContext.modelviewStack[gRenderContext.modelviewTop]; }

bool Same(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

double D(Fixed v) { return v / 65536.0; }

class MatrixStackTest : public ::testing::Test {
protected:
    // gRenderContext is global, so each test starts, and leaves the next one, at level 0 holding
    // the identity.
    void SetUp() override {
        while (gRenderContext.modelviewTop > 0) PopMatrix();
        LoadIdentity();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(MatrixStackTest, PushCopiesPopReturnsAndTheTopIsKept) {
    // Element 3 holds the x translation. The push copies it upward, LoadIdentity changes only
    // level 1, and the pop finds level 0 untouched.
    Current().m[3] = 7 << 16;
    PushMatrix();
    EXPECT_EQ(gRenderContext.modelviewTop, 1);
    EXPECT_EQ(Current().m[3], 7 << 16);
    LoadIdentity();
    PopMatrix();
    EXPECT_EQ(gRenderContext.modelviewTop, 0);
    EXPECT_EQ(Current().m[3], 7 << 16);
    PopMatrix();  // at level 0: stays
    EXPECT_EQ(gRenderContext.modelviewTop, 0);

    // Levels run from 0 to 15; pushing at 15 neither raises the top nor overwrites it.
    for (int i = 0; i < 15; ++i) PushMatrix();
    EXPECT_EQ(gRenderContext.modelviewTop, 15);
    Current().m[0] = 42;
    PushMatrix();  // a seventeenth level does not exist: ignored
    PushMatrix();
    EXPECT_EQ(gRenderContext.modelviewTop, 15);
    EXPECT_EQ(Current().m[0], 42);
}

TEST_F(MatrixStackTest, MultMatrixTakesColumnMajorFloats) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Current().m[1] = 12345;
    Matrix before = Current();
    MultMatrix(identity);
    EXPECT_TRUE(Same(Current(), before));

    LoadIdentity();
    // The floats are column-major, with the translation in elements 12..14. They land in m[3],
    // m[7] and m[11], and 2.5 becomes 0x28000.
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5f, -3, 4, 1};
    MultMatrix(translate);
    EXPECT_EQ(Current().m[3], 0x28000);
    EXPECT_EQ(Current().m[7], -0x30000);
    EXPECT_EQ(Current().m[11], 0x40000);

    // current x M: a scale already on the level scales the translation after it.
    LoadIdentity();
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    MultMatrix(scale);
    // The result is current times M, so the translation 2.5 is scaled by the existing 2 to give
    // 5.0 = 0x50000.
    MultMatrix(translate);
    EXPECT_EQ(Current().m[3], 0x50000);
    EXPECT_EQ(Current().m[0], 0x20000);
}

TEST(MatrixProduct, SumsBeforeShifting) {
    // The entries are raw 1s against 0.5 (0x8000). For m[0], 1 * 0x8000 + 1 * 0x8000 = 0x10000,
    // which shifts to 1; shifting each product alone would give 0 + 0.
    Matrix a{}, b{};
    a.m[0] = 1;
    a.m[1] = 1;
    b.m[0] = 0x8000;
    b.m[4] = 0x8000;
    // Each product alone shifts to 0; their sum shifts to 1.
    EXPECT_EQ(MultiplyMatrices(a, b).m[0], 1);
    EXPECT_EQ(MultiplyMatrices(a, b).m[1], 0);
    Matrix r = MultiplyMatrices(IdentityMatrix(), IdentityMatrix());
    EXPECT_TRUE(Same(r, IdentityMatrix()));
}

TEST_F(MatrixStackTest, LookAt) {
    Current().m[5] = 99;  // replaced, not multiplied
    // The eye is at the origin looking down -z with up along +y, which yields the identity.
    LookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
    EXPECT_TRUE(Same(Current(), IdentityMatrix()));

    LookAt(1, 2, 5, 1, 2, 0, 0, 1, 0);  // looking down -z from (1, 2, 5)
    // Rows are s, u and -f, with -eye in the last column.
    const double expected[16] = {1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -5, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(D(Current().m[i]), expected[i], 2e-3) << i;

    // Looking along +x: the camera's forward axis becomes -z.
    LookAt(0, 0, 0, 10, 0, 0, 0, 1, 0);
    const Matrix& m = Current();
    // Here f = (1, 0, 0) and up = (0, 1, 0), so s = f x up = (0, 0, 1).
    EXPECT_NEAR(D(m.m[2]), 1.0, 1e-3);   // s = (0, 0, 1)
    EXPECT_NEAR(D(m.m[5]), 1.0, 1e-3);   // u = (0, 1, 0)
    EXPECT_NEAR(D(m.m[8]), -1.0, 1e-3);  // -f = (-1, 0, 0)
    EXPECT_EQ(m.m[15], 0x10000);
}

TEST_F(MatrixStackTest, LookAtTakesAnyInput) {
    // Saturated, opposite and non-numbers: the camera comes out as some matrix,
    // never as undefined arithmetic (the sanitizer build checks).
    const float big = 1e30f, nan = std::nanf("");
    const float cases[][9] = {
        {big, big, big, -big, -big, -big, big, -big, big},
        {-big, 0, 0, big, 0, 0, 0, big, 0},
        {32767, -32768, 32767, -32768, 32767, -32768, 32767, 32767, -32768},
        {nan, nan, nan, nan, nan, nan, nan, nan, nan},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        LookAt(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
        // Only m[15] is checked, since the other elements have no defined value for these inputs.
        EXPECT_EQ(Current().m[15], 0x10000);
    }
}

TEST(Projection, OrthoForTheScreen) {
    Ortho(0, 320, 240, 0, -1.0f, 1.0f);
    const Matrix& p = gRenderContext.projection;
    // The arguments are left, right, bottom, top, near, far. 2/320 * 65536 = 409.6 gives 409, and
    // 2/(0 - 240) * 65536 = -546.1 gives -546, both truncated. m[3] = -1, m[7] = 1 and m[10] = -1.
    const Fixed expected[16] = {409, 0, 0, -65536, 0, -546, 0, 65536, 0, 0, -65536, 0, 0, 0, 0, 65536};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.m[i], expected[i]) << i;
    // Equal opposite planes would divide by zero: those elements stay 0.
    Matrix flat = BuildOrthoMatrix(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(flat.m[0], 0);
    EXPECT_EQ(flat.m[15], 0x10000);
}

TEST(Projection, Perspective) {
    const struct {
        float fov, aspect, nearValue, farValue;
    } degenerate[] = {{0, 1, 1, 100}, {60, 1, 5, 5}, {60, 0, 1, 100}};
    for (const auto& d : degenerate) {
        // Zeroing the projection first shows that identity was actually written for fov 0, near
        // equal to far, and aspect 0.
        gRenderContext.projection = Matrix{};
        Perspective(d.fov, d.aspect, d.nearValue, d.farValue);
        EXPECT_TRUE(Same(gRenderContext.projection, IdentityMatrix())) << d.fov << " " << d.aspect;
    }
    // Here cot 45 degrees is 1 and m[0] = 1 / aspect 2 = 0.5. m[10] = (far + near)/(near - far) =
    // -101/99 and m[11] = 2 far near/(near - far) = -200/99.
    Perspective(90, 2, 1, 100);
    const Matrix& p = gRenderContext.projection;
    EXPECT_NEAR(D(p.m[5]), 1.0, 2e-3);  // cot 45 degrees
    EXPECT_NEAR(D(p.m[0]), 0.5, 1e-3);
    EXPECT_NEAR(D(p.m[10]), -101.0 / 99.0, 1e-4);
    EXPECT_NEAR(D(p.m[11]), -200.0 / 99.0, 1e-4);
    EXPECT_EQ(p.m[14], -0x10000);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(p.m[i], 0) << i;
}

TEST(Projection, Frustum) {
    // m[0] = 2n/(r - l) = 2/4 and m[5] = 2/2. The centred planes give m[2] = m[6] = 0, m[10] = -(f
    // + n)/(f - n) = -11/9 and m[11] = -2fn/(f - n) = -20/9.
    Frustum(-2, 2, -1, 1, 1, 10);
    const Matrix& p = gRenderContext.projection;
    EXPECT_NEAR(D(p.m[0]), 0.5, 1e-4);
    EXPECT_NEAR(D(p.m[5]), 1.0, 1e-4);
    EXPECT_EQ(p.m[2], 0);
    EXPECT_EQ(p.m[6], 0);
    EXPECT_NEAR(D(p.m[10]), -11.0 / 9.0, 1e-4);
    EXPECT_NEAR(D(p.m[11]), -20.0 / 9.0, 1e-4);
    EXPECT_EQ(p.m[14], -0x10000);
    EXPECT_EQ(p.m[15], 0);
    Frustum(0, 4, 0, 2, 1, 10);  // off-centre
    // m[2] = (r + l)/(r - l) = 4/4 and m[6] = (t + b)/(t - b) = 2/2.
    EXPECT_NEAR(D(gRenderContext.projection.m[2]), 1.0, 1e-4);
    EXPECT_NEAR(D(gRenderContext.projection.m[6]), 1.0, 1e-4);
    // Planes that saturate 16.16: 2 near far of the two most negative values
    // passes the 64-bit range and wraps instead.
    Frustum(-1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f);
    // Only m[14] is checked for these inputs; it stays at -1.
    EXPECT_EQ(gRenderContext.projection.m[14], -0x10000);
    Frustum(1e30f, -1e30f, 1e30f, -1e30f, -1e30f, -1e30f);
    EXPECT_EQ(gRenderContext.projection.m[14], -0x10000);
}

}  // namespace
