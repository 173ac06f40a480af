// The matrix stack of the 3D context, driven through the matrix commands and
// checked against products computed here from the rules: a level is its
// parent x stored matrices x translation x rotations (the first given
// innermost) x scale, column-major, points as column vectors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "objects3d/matrix4f.h"
#include "runtime/array/num_array.h"
#include "tests/objects3d/objects3d_test_support.h"

namespace {

using objects3dtest::Context3DTest;

// Multiplies column-major matrices, with element (row, col) at m[col * 4 + row], accumulating into
// a zeroed result. The product a x b applied to a column vector applies b first and then a.
Matrix4f Product(const Matrix4f& a, const Matrix4f& b) {
    Matrix4f r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            for (int k = 0; k < 4; ++k) r.m[col * 4 + row] += a.m[k * 4 + row] * b.m[col * 4 + k];
    return r;
}

// The rotation about a normalised axis (the general formula for any axis).
Matrix4f Rotation(float degrees, float x, float y, float z) {
    // The axis is scaled to unit length, so an axis of (0, 5, 0) gives the same matrix as (0, 1,
    // 0). The angle is then converted from degrees to radians.
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
    const float a = degrees * 0.017453292f, s = std::sin(a), c = std::cos(a), k = 1 - c;
    Matrix4f r = Matrix4f::Identity();
    // The rotation is written row by row and then stored transposed into column-major slots. For
    // 90 degrees about z, c = 0 and s = 1, so column 0 becomes (0, 1, 0) and maps (1, 0, 0) there.
    const float rows[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                              {x * y * k + z * s, y * y * k + c, y * z * k - x * s},
                              {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[col * 4 + row] = rows[row][col];
    return r;
}

// The translation occupies the fourth column, which is elements 12 to 14 in column-major order.
Matrix4f Translation(float x, float y, float z) {
    Matrix4f t = Matrix4f::Identity();
    t.m[12] = x, t.m[13] = y, t.m[14] = z;
    return t;
}

// The scale factors sit on the diagonal, at elements 0, 5 and 10.
Matrix4f Scale(float x, float y, float z) {
    Matrix4f s = Matrix4f::Identity();
    s.m[0] = x, s.m[5] = y, s.m[10] = z;
    return s;
}

// A per-element tolerance absorbs the rounding of chained float products.
void ExpectNear(const Matrix4f& actual, const Matrix4f& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 2e-6f) << "element " << i;
}

class MatrixStack : public Context3DTest {
protected:
    // UpdateMatrix folds the current level first; without it, combined could still hold the value
    // from before the last command.
    Matrix4f Combined() {
        Ctx().UpdateMatrix();
        return Ctx().CurrentLevel().combined;
    }
    // Writes 1..d0 down the first column. None of the shapes built with it is a one-dimensional
    // array of sixteen, so AppendMatrix3D must reject them all.
    static void Fill(NumArray& a, int d0, int d1 = 0) {
        a.Dim(d0, d1);
        for (int i = 0; i < d0; ++i) a.At(i, 0, 0, 0) = static_cast<BasicNumber>(i + 1);
    }
};

TEST_F(MatrixStack, MoveAtLevelZeroIsAPlainTranslation) {
    MoveMatrix3D(1, 2, 3);
    EXPECT_EQ(Combined(), Translation(1, 2, 3));
}

// Tracing (1, 0, 0): the z rotation, given first, takes it to (0, 1, 0). The x rotation then takes
// it to (0, 0, 1), and the translation moves it to (10, 0, 1), so the first rotation given acts
// innermost.
TEST_F(MatrixStack, RotationsActInTheOrderGivenThenTheTranslation) {
    MoveMatrix3D(10, 0, 0);
    RotateMatrix3D(90, 0, 0, 1);  // (1, 0, 0) -> (0, 1, 0)
    RotateMatrix3D(90, 1, 0, 0);  // (0, 1, 0) -> (0, 0, 1)
    float p[3] = {1, 0, 0};
    Combined().TransformPoint(p);
    EXPECT_NEAR(p[0], 10, 1e-5);
    EXPECT_NEAR(p[1], 0, 1e-5);
    EXPECT_NEAR(p[2], 1, 1e-5);
}

// An axis with one non-zero component keeps only that component's sign, so the result is
// bit-identical to the unit axis. A negative angle about -z equals the positive angle about +z.
// Each PopMatrix3D at level zero resets the level, so every rotation starts from identity.
TEST_F(MatrixStack, SingleAxisRotationsKeepOnlyTheAxisSign) {
    RotateMatrix3D(90, 0, 5, 0);
    const Matrix4f five = Combined();
    PopMatrix3D();
    RotateMatrix3D(90, 0, 1, 0);
    EXPECT_EQ(Combined(), five);
    ExpectNear(five, Rotation(90, 0, 1, 0));
    PopMatrix3D();
    RotateMatrix3D(90, 0, -1, 0);
    // A rotation about -y undoes the same rotation about +y, so the product is identity.
    ExpectNear(Product(Combined(), five), Matrix4f::Identity());
    PopMatrix3D();
    RotateMatrix3D(-40, 0, 0, -3);
    ExpectNear(Combined(), Rotation(40, 0, 0, 1));
    PopMatrix3D();
    RotateMatrix3D(25, -2, 0, 0);
    ExpectNear(Combined(), Rotation(25, -1, 0, 0));
}

// The zero axis adds no rotation, but the level is still marked unfolded (valid 0). The refold
// then gives back exactly the parent's translation copied by the push.
TEST_F(MatrixStack, AZeroAxisIsSkippedButStillRefoldsTheLevel) {
    MoveMatrix3D(1, 2, 3);
    PushMatrix3D();
    RotateMatrix3D(90, 0, 0, 0);
    EXPECT_EQ(Ctx().CurrentLevel().valid, 0);
    EXPECT_EQ(Combined(), Translation(1, 2, 3));
}

// A scale of one leaves identity. With a scale of 2 and a move of 1, (1, 0, 0) is scaled to (2, 0,
// 0) and then moved to (3, 0, 0), so the scale is innermost.
TEST_F(MatrixStack, ScaleIsAboutTheObjectsOwnOrigin) {
    ScaleMatrix3D(1, 1, 1);
    EXPECT_EQ(Combined(), Matrix4f::Identity());
    MoveMatrix3D(1, 0, 0);
    ScaleMatrix3D(2, 2, 2);
    float p[3] = {1, 0, 0};
    Combined().TransformPoint(p);
    EXPECT_EQ(p[0], 3.0f);
}

// The commands are issued in a scrambled order, yet the fold always multiplies stored x
// translation x rotations (the last given outermost) x scale.
TEST_F(MatrixStack, FoldsStoredThenTranslationThenRotationsThenScale) {
    NumArray m;
    m.Dim(16);
    const Matrix4f stored = Product(Rotation(20, 0.3f, 1, 0.2f), Translation(0.5f, -1, 2));
    for (int i = 0; i < 16; ++i) m.At(i, 0, 0, 0) = stored.m[i];
    PushMatrix3D();
    MoveMatrix3D(1, 2, 3);
    ScaleMatrix3D(2, 3, 4);
    RotateMatrix3D(30, 1, 1, 0);
    RotateMatrix3D(-70, 0, 0.5, 1);
    AppendMatrix3D(m);
    const Matrix4f expected =
        Product(Product(Product(Product(stored, Translation(1, 2, 3)), Rotation(-70, 0, 0.5f, 1)), Rotation(30, 1, 1, 0)),
                Scale(2, 3, 4));
    ExpectNear(Combined(), expected);
}

TEST_F(MatrixStack, RotatingAgainAfterAFoldAppliesTheWholeRecordOnceMore) {
    RotateMatrix3D(30, 0, 0, 1);
    Combined();
    RotateMatrix3D(10, 0, 0, 1);
    // The first fold gave 30 degrees; the second adds 10 and 30 again.
    ExpectNear(Combined(), Rotation(70, 0, 0, 1));
}

// The push folds level 0 (valid becomes 1) and copies its combined matrix into level 1. Moves at
// level 1 then multiply on the right of that parent. Popping at level 0 resets to identity, and a
// push from the reset level also gives identity.
TEST_F(MatrixStack, PushCopiesTheFoldedParentAndPopAtTheBottomResets) {
    MoveMatrix3D(4, 5, 6);
    RotateMatrix3D(45, 0, 1, 0);
    PushMatrix3D();
    EXPECT_EQ(Ctx().stackIndex, 1);
    const Matrix4f parent = Ctx().levels[0].combined;
    EXPECT_EQ(Ctx().levels[0].valid, 1);
    EXPECT_EQ(Combined(), parent);
    MoveMatrix3D(1, 0, 0);
    ExpectNear(Combined(), Product(parent, Translation(1, 0, 0)));
    PopMatrix3D();
    EXPECT_EQ(Ctx().stackIndex, 0);
    EXPECT_EQ(Combined(), parent);
    PopMatrix3D();
    EXPECT_EQ(Combined(), Matrix4f::Identity());
    PushMatrix3D();
    EXPECT_EQ(Combined(), Matrix4f::Identity());
}

// Only a one-dimensional array of exactly sixteen elements is taken. The 4 x 4 array has sixteen
// elements but two dimensions, and each rejected array leaves the level with no stored matrix and
// still folded.
TEST_F(MatrixStack, AppendTakesOnlyAOneDimensionalArrayOfSixteen) {
    NumArray square, short15, long17, plain;
    Fill(square, 4, 4);
    Fill(short15, 15);
    Fill(long17, 17);
    for (NumArray* a : {&square, &short15, &long17, &plain}) {
        AppendMatrix3D(*a);
        EXPECT_EQ(Ctx().CurrentLevel().storedCount, 0);
        EXPECT_EQ(Ctx().CurrentLevel().valid, 1);
    }
    NumArray m;
    m.Dim(16);
    // The sixteen elements are read in column-major order, so setting elements 0, 5, 10 and 15
    // gives an identity.
    m.At(0, 0, 0, 0) = m.At(5, 0, 0, 0) = m.At(10, 0, 0, 0) = m.At(15, 0, 0, 0) = 1;
    m.At(12, 0, 0, 0) = 7;  // column 3, row 0: the x translation
    AppendMatrix3D(m);
    EXPECT_EQ(Combined(), Translation(7, 0, 0));
}

// Each level holds at most sixteen rotations and sixteen stored matrices. Seventeen 10-degree
// turns give 160 degrees, and twenty appended unit translations give a translation of 16.
TEST_F(MatrixStack, TheSeventeenthRotationOrMatrixOfALevelIsIgnored) {
    for (int i = 0; i < 17; ++i) RotateMatrix3D(10, 0, 0, 1);
    EXPECT_EQ(Ctx().CurrentLevel().rotationCount, 16);
    ExpectNear(Combined(), Rotation(160, 0, 0, 1));
    NumArray m;
    m.Dim(16);
    for (int i = 0; i < 16; ++i) m.At(i, 0, 0, 0) = Translation(1, 0, 0).m[i];
    MoveMatrix3D(0, 0, 0);
    for (int i = 0; i < 20; ++i) AppendMatrix3D(m);
    EXPECT_EQ(Ctx().CurrentLevel().storedCount, 16);
    EXPECT_EQ(Combined(), Translation(16, 0, 0));
}

// Pushes past level 15 are ignored. The five extra moves made at level 15 do not add up, which
// shows that a move sets its level's translation rather than adding to it. Pops below level zero
// reset it to identity.
TEST_F(MatrixStack, APushFromTheTopLevelIsIgnored) {
    for (int i = 0; i < 20; ++i) {
        PushMatrix3D();
        MoveMatrix3D(1, 0, 0);
    }
    EXPECT_EQ(Ctx().stackIndex, 15);
    // Sixteen levels, each one unit further.
    EXPECT_EQ(Combined(), Translation(15, 0, 0));
    for (int i = 0; i < 20; ++i) PopMatrix3D();
    EXPECT_EQ(Ctx().stackIndex, 0);
    EXPECT_EQ(Combined(), Matrix4f::Identity());
}

TEST_F(MatrixStack, ApplyMultipliesTheRenderersModelview) {
    swr::LoadIdentity();
    MoveMatrix3D(2, 0, 0);
    Ctx().ApplyMatrix();
    const swr::Matrix& top = swr::gRenderContext.modelviewStack[swr::gRenderContext.modelviewTop];
    EXPECT_EQ(top.m[3], 2 * 65536);  // row-major 16.16: translation in element 3
}

// The inverse is checked two ways: its product with the original must be identity, and a point
// sent through both must return to where it started.
TEST(Matrix4f, RigidInverseUndoesRotationAndTranslation) {
    Matrix4f m = Product(Translation(3, -2, 5), Rotation(33, 1, 2, 3));
    Matrix4f inverse = m;
    inverse.InvertRigid();
    ExpectNear(Product(inverse, m), Matrix4f::Identity());
    float p[3] = {1, 2, 3};
    m.TransformPoint(p);
    inverse.TransformPoint(p);
    EXPECT_NEAR(p[0], 1, 1e-5);
    EXPECT_NEAR(p[1], 2, 1e-5);
    EXPECT_NEAR(p[2], 3, 1e-5);
}

}  // namespace
