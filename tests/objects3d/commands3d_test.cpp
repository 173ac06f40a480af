// The 3D commands: their conversions, their command-level state, the face
// queries, and hostile numbers for every command that takes a slot.
#include "objects3d/commands3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/array/byte_array.h"
#include "runtime/array/num_array.h"
#include "tests/objects3d/objects3d_test_support.h"
#include "tests/objects3d/unsigned_colour_cases.h"
#include "tests/support/test_values.h"

namespace {

using objects3dtest::Context3DTest;

using testsupport::kNaN;

// Adds nothing to Context3DTest; it groups the command tests and is the base that Faces builds its
// scene on.
class Commands3D : public Context3DTest {};

TEST_F(Commands3D, CullModeIsTheSignOfTheValueWithNaNNegative) {
    const struct {
        BasicNumber value;
        int mode;
    } cases[] = {{0.25, 1}, {-3, -1}, {0, 0}, {kNaN, -1}, {1e30, 1}, {-0.0, 0}};
    for (const auto& c : cases) {
        // The command sets both the context's mode and savedCullMode, the value a billboard
        // restores. -0.0 compares equal to 0, so it gives 0 like plain zero.
        SetCullMode3D(c.value);
        EXPECT_EQ(Ctx().cullMode, c.mode) << c.value;
        EXPECT_EQ(savedCullMode, c.mode) << c.value;
    }
}

TEST_F(Commands3D, ABillboardRestoresTheLastCullModeGiven) {
    SetCullMode3D(1);
    // Sprite 40000 is cut to -25536, as the conversion test below shows. The billboard then leaves
    // both the context and the vertex processor at the last commanded mode, 1.
    DrawBillboard3D(40000, 0, 0, 0, 1);
    EXPECT_EQ(Ctx().cullMode, 1);
    EXPECT_EQ(swr::gRenderContext.vertexProcessor.cullMode, 1);
    // Camera set-up returns savedCullMode to 0 (see CameraSetUpUndoesWhatWasGivenBeforeIt). The
    // direct SetCullMode after it leaves 0 as the value the next billboard restores.
    SetupCamera3D(1, 10, 45);
    Ctx().SetCullMode(1);  // not through the command: not what a billboard restores
    DrawBillboard3D(3, 0, 0, 0, 1);
    EXPECT_EQ(Ctx().cullMode, 0);
}

TEST(Commands3DConversions, WidthsAndSpritesAndRampBytes) {
    const struct {
        BasicNumber value;
        float width;
    } widths[] = {{0, 1}, {1000, 512}, {1, 1}, {512, 512}, {2.5, 2.5f}, {-7, 1}};
    // Widths are clamped to [1, 512]: 0 and -7 give 1, 1000 gives 512, and 2.5 passes through
    // unrounded.
    for (const auto& w : widths) EXPECT_EQ(cmd3d::ClampedWidth(w.value), w.width) << w.value;
    const struct {
        BasicNumber sprite;
        int cut;
    } sprites[] = {{40000, -25536}, {5, 5}, {65536, 0}, {-1, -1}, {32767.9, 32767}};
    // Sprites are truncated and cut to a signed 16-bit value. 40000 - 65536 = -25536, 65536 wraps
    // to 0, and 32767.9 truncates to 32767.
    for (const auto& s : sprites) EXPECT_EQ(cmd3d::BillboardSprite(s.sprite), s.cut) << s.sprite;

    NumArray ramp;
    ramp.Dim(5);
    const BasicNumber values[5] = {0, 0.5, 1, -1, 2};
    const std::uint8_t bytes[5] = {0, 127, 255, 0, 254};  // 510 keeps its low 8 bits
    for (int i = 0; i < 5; ++i) ramp.At(i, 0, 0, 0) = values[i];
    ByteArray out;
    // Each value is scaled by 255 and truncated: 0.5 gives 127.5, stored as 127. A negative value
    // gives 0, and 2 gives 510.
    cmd3d::ShadeRampBytes(ramp, out);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out.Data()[i], bytes[i]) << i;
}

// The desktop's tests run the same checks with the bits kept.
TEST_F(Commands3D, NegativeUnsignedNumbersGiveZero) {
    // The three helpers below expect negatives to become zero, so they hold only in a build where
    // that flag is false.
    ASSERT_FALSE(build::kUnsignedKeepsNegativeBits);
    objects3dtest::ExpectUnsignedConversions();
    objects3dtest::ExpectNegativeVertexColours(8);
    objects3dtest::ExpectNegativeRampBytes();
}

TEST_F(Commands3D, End3DLeavesTheStoredShadowFlag) {
    // No stencil drawing here: the flag is only stored, and the flip clears it.
    Ctx().SetFrameFlag(1);
    End3D();
    EXPECT_EQ(Ctx().shadowPass, 1);
}

TEST_F(Commands3D, ShadeRampOfThreeValuesAndOfAnEmptyArray) {
    NumArray ramp;
    SetShadeRamp3D(ramp);  // not dimensioned: no bytes
    ramp.Dim(3);
    ramp.At(1, 0, 0, 0) = 0.5;
    ramp.At(2, 0, 0, 0) = 1;
    // No expectation follows: the test only requires that both the undimensioned and the
    // three-element ramp are taken without failing.
    SetShadeRamp3D(ramp);
}

TEST_F(Commands3D, NormalModeKeepsTheRemainderWithTheSignOfTheValue) {
    const struct {
        BasicNumber value;
        int mode;
    } cases[] = {{5, 2}, {-4, -1}, {4, 1}, {-1, -1}, {2.9, 2}, {kNaN, 0}};
    for (const auto& c : cases) {
        // The cases fit truncation toward zero followed by a C++ remainder by 3, which keeps the
        // value's sign. 5 gives 2, -4 gives -1, 2.9 truncates to 2 and so gives 2, and NaN gives
        // 0.
        SetNormalMode3D(c.value);
        EXPECT_EQ(Ctx().normalMode, c.mode) << c.value;
    }
}

TEST_F(Commands3D, CameraSetUpUndoesWhatWasGivenBeforeIt) {
    SetUpVector3D(1, 2, 3);
    SetTextureOffset3D(0.5, -2);
    SetEnvironmentMap3D(kNaN);
    // A NaN argument turns the environment map on.
    EXPECT_EQ(Ctx().environmentMap, 1);
    EXPECT_EQ(Ctx().textureOffsetV, -2.0f);
    Ctx().lightMask = 0xFF;
    Ctx().shadowLight = 1;
    SelectTexture3D(4, 5);
    EXPECT_EQ(texture3DA, 4);
    SetCullMode3D(-1);
    // Every value set above, including the fields written straight into the context, is put back
    // to its default by this one call.
    SetupCamera3D(1, 50, 40);
    EXPECT_EQ(Ctx().up[0], 0.0f);
    EXPECT_EQ(Ctx().up[1], 1.0f);
    EXPECT_EQ(Ctx().up[2], 0.0f);
    EXPECT_EQ(Ctx().textureOffsetU + Ctx().textureOffsetV, 0.0f);
    EXPECT_EQ(Ctx().environmentMap + Ctx().lightMask + Ctx().shadowLight, 0);
    EXPECT_EQ(texture3DA, -1);
    EXPECT_EQ(texture3DB, -1);
    EXPECT_EQ(savedCullMode, 0);
    EXPECT_EQ(Ctx().cullMode, 0);
    // The texture mode truncates toward zero: -2.7 gives -2, not -3.
    SetTextureMode3D(-2.7);
    EXPECT_EQ(texture3DMode, -2);
}

TEST_F(Commands3D, ProjectionsLeaveTheirVariables) {
    BasicNumber a = 1, b = 2, c = 3;
    WorldToScreen3D(0, 0, -5, a, b, c);
    ScreenToWorld3D(10, 10, 0.5, a, b, c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(LoadShader3D(1, BasicString("a.vs"), BasicString("a.fs")), 0);
}

// Slot 1: two meshes with 4 and 6 triangles in frame 0 (coloured by
// triangle number), the second mesh with a second frame of 1 triangle.
class Faces : public Commands3D {
protected:
    void SetUp() override {
        Commands3D::SetUp();
        // Mode 0 keeps the built normals as they are, so each corner read back gives the first
        // component of normal entry 0 in column 6.
        SetNormalMode3D(0);
        for (int mesh = 0; mesh < 2; ++mesh) {
            // Each mesh is built in its own slot, 2 or 3, and then copied into slot 1. Slot 2
            // therefore still holds the first mesh alone.
            BeginObject3D(2 + mesh);
            Ctx().AddControlVertex(0);
            const int triangles = mesh == 0 ? 4 : 6;
            // Triangle t's corners sit at x = t, t + 1 and t + 2, with y 1 only at the third
            // corner and z the mesh number. Their u values are 0, 0.25 and 0.5, and the colour is
            // 16 × mesh + t. For mesh 1, triangle 1 this gives x 1 to 3 and colour 17.
            for (int t = 0; t < triangles; ++t)
                for (int k = 0; k < 3; ++k)
                    AddVertex3D(t + k, k == 2 ? 1 : 0, mesh, 0.25 * k, 0.5, static_cast<double>(16 * mesh + t));
            EndObject3D();
        }
        ObjectSlot& slot = *Ctx().Slot(1);
        slot.meshes.Append(Ctx().Slot(2)->meshes.items[0]);
        slot.meshes.Append(Ctx().Slot(3)->meshes.items[0]);
        MeshObjectX& second = slot.meshes.items[1];
        MeshGroup extra;
        extra.CopyFrom(second.frames.items[0]);
        extra.packed.count = 5;  // the two codes and one triangle
        second.frames.Append(extra);
        // The render data is rebuilt after the extra frame is appended, so that the new frame has
        // a triangle to query.
        second.BuildRenderData();
    }
};

TEST_F(Faces, CountFacesAddsTheMeshesOfFrameZero) {
    // Only frame 0 is counted, 4 + 6 = 10; the second mesh's extra frame adds nothing.
    EXPECT_EQ(CountFaces3D(1), 10);
    EXPECT_EQ(CountFaces3D(2), 4);
    EXPECT_EQ(CountFaces3D(0), 0);
    for (BasicNumber slot : {-1.0, 4096.0, 1e9, static_cast<double>(kNaN)}) EXPECT_EQ(CountFaces3D(slot), 0);
}

TEST_F(Faces, GetFaceWalksTheMeshesInOrder) {
    NumArray a;
    // The array is given 3 corners by 9 columns. Face numbers run through the meshes in order:
    // faces 0 to 3 are the first mesh and 4 to 9 the second.
    GetFace3D(1, 0, 5, a);
    ASSERT_EQ(a.Size(0), 3);
    ASSERT_EQ(a.Size(1), 9);
    // Face 5 is triangle 1 of the second mesh: colour 16 + 1 at each corner.
    for (int corner = 0; corner < 3; ++corner) {
        EXPECT_NEAR(a.At2(corner, 0), 1 + corner, 0.03) << corner;  // steps of 5 / 255
        EXPECT_EQ(a.At2(corner, 2), 1);
        EXPECT_EQ(a.At2(corner, 3), 0.25 * corner);
        EXPECT_EQ(a.At2(corner, 4), -0.5);
        EXPECT_EQ(a.At2(corner, 5), 17);
        EXPECT_EQ(a.At2(corner, 6), PackedNormalTable[0][0]);
    }
    GetFace3D(1, 1, 0, a);  // frame 1: the first mesh has no such frame
    // Frame 1 holds only a copy of the second mesh's triangle 0, so its face 0 reads colour 16.
    EXPECT_EQ(a.At2(0, 5), 16);
}

TEST_F(Faces, NoTriangleLeavesTheArrayZero) {
    // Face 10 is one past the ten faces of frame 0, and frame 1 holds only face 0, so {1, 1, 1}
    // misses as well. The other cases are out-of-range frames, faces and slots, NaN, and the empty
    // slot 0.
    const struct {
        BasicNumber slot, frame, face;
    } cases[] = {{1, 0, 10}, {1, 0, -1}, {1, 0, kNaN}, {1, -1, 0}, {1, 2, 0}, {1, 1, 1},
                 {-1, 0, 0}, {4096, 0, 0}, {1e9, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        NumArray a;
        a.Dim(2);
        a.At(0, 0, 0, 0) = 5;
        GetFace3D(c.slot, c.frame, c.face, a);
        // Even without a match, the array is reshaped to 3 × 9 and zeroed, which clears the 5
        // planted in its old shape.
        ASSERT_EQ(a.ElementCount(), 27);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 9; ++j) ASSERT_EQ(a.At2(i, j), 0) << c.slot << " " << c.frame << " " << c.face;
    }
}

TEST_F(Faces, AWhiteCornerReadsAsTheUnsignedCode) {
    BeginObject3D(7);
    for (int k = 0; k < 3; ++k) Ctx().AddVertex(k, k == 2, 0, 0, 0, kCodeWhite);
    EndObject3D();
    NumArray a;
    GetFace3D(7, 0, 0, a);
    // The colour code comes back as an unsigned 32-bit value, not as a negative number.
    EXPECT_EQ(a.At2(0, 5), static_cast<BasicNumber>(4294967292.0));
}

TEST_F(Commands3D, EverySlotCommandTakesHostileSlots) {
    for (BasicNumber slot : {-1.0, 4096.0, 1e9, -1e9, static_cast<double>(kNaN)}) {
        BeginObject3D(slot);
        AddVertex3D(0, 0, 0, 0, 0, 0xFF);
        NewStrip3D();
        EndObject3D();
        DrawObject3D(slot, 0, 1, 0.5, 1);
        DrawObjectFrame3D(slot, -1);
        NumArray a;
        GetFace3D(slot, 0, 0, a);
        EXPECT_EQ(CountFaces3D(slot), 0);
    }
    // None of the hostile slots drew anything: every pixel still counts as colour 0.
    EXPECT_EQ(CountPixels(0), kWidth * kHeight);
}

TEST_F(Commands3D, EveryCommandDoesNothingWithoutAContext) {
    // With g3D null, every command below must return without effect. The outputs x, y and z keep
    // their sum of 6, and the face queries and file commands answer 0.
    g3D = nullptr;
    NumArray a;
    a.Dim(16);
    BasicNumber x = 1, y = 2, z = 3;
    End3D();
    SetupCamera3D(1, 10, 45);
    LookAt3D(0, 0, 0, 0, 0, -1);
    BeginObject3D(0);
    AddVertex3D(0, 0, 0, 0, 0, 0);
    NewStrip3D();
    EndObject3D();
    DrawObject3D(0, 0, 0, 0, 0);
    DrawObjectFrame3D(0, 0);
    PushMatrix3D();
    MoveMatrix3D(1, 1, 1);
    ScaleMatrix3D(1, 1, 1);
    RotateMatrix3D(1, 1, 1, 1);
    AppendMatrix3D(a);
    PopMatrix3D();
    SetCullMode3D(1);
    SetNormalMode3D(1);
    DrawBillboard3D(1, 0, 0, 0, 1);
    SetFog3D(0, 0, 0, 1);
    SetLight3D(0, 0xFFFFFF, 0, 0, 0, 0, 0, 1, 180);
    SetEyeLight3D(0, 0xFFFFFF);
    DrawAxes3D(0, 0, 0);
    DrawLine3D(0, 0, 0, 1, 1, 1, 2, 0xFF);
    DrawPoint3D(0, 0, 0, 2, 0xFF);
    DrawText3D(BasicString("x"), 0, 0, 0, 1);
    ClearZBuffer3D();
    SetShadeRamp3D(a);
    SetUpVector3D(0, 1, 0);
    SetTextureOffset3D(0, 0);
    SetEnvironmentMap3D(1);
    WorldToScreen3D(0, 0, 0, x, y, z);
    ScreenToWorld3D(0, 0, 0, x, y, z);
    EXPECT_EQ(CountFaces3D(0), 0);
    GetFace3D(0, 0, 0, a);
    BasicString name("x.ddd");
    EXPECT_EQ(LoadObject3D(name, 0), 0);
    EXPECT_EQ(SaveObject3D(name, 0), 0);
    EXPECT_EQ(x + y + z, 6);
    // Ctx() still reaches the fixture's context, whose mode of 2 the context-less
    // SetNormalMode3D(1) left unchanged.
    EXPECT_EQ(Ctx().normalMode, 2);
}

}  // namespace
