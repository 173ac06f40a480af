// The 3D context: construction, camera set-up, look-at, cull mode, the frame
// flag, the depth clear and the slots.
#include "objects3d/revovavi3d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/objects3d/objects3d_test_support.h"

namespace {

using objects3dtest::Context3DTest;
using objects3dtest::GrownCapacity;

// Checks that a context made without a 2D context starts with 4096 empty slots and the camera
// defaults. The capacity follows the growth rule, which adds one whole step past the count: with a
// step of 128 that is 128 + 128 * (4096 / 128) = 4224.
TEST(Revovavi3DConstruction, GivesEmptySlotsAndTheCameraSetUpState) {
    Revovavi3D c(nullptr);
    EXPECT_EQ(c.slots.count, 4096);
    EXPECT_EQ(c.slots.capacity, GrownCapacity(4096));
    // The literal 4224 only holds for a step of 128, so builds with other constants check the
    // capacity only through GrownCapacity.
    if (build::kGrowArrayStep == 128) {
        EXPECT_EQ(c.slots.capacity, 4224);
    }
    for (int s = 0; s < 4096; ++s) {
        const ObjectSlot& slot = c.slots.items[s];
        // The OR is zero only when both flags are zero. ASSERT stops at the first bad slot instead
        // of reporting up to 4096 failures, and the streamed index names that slot.
        ASSERT_EQ(slot.loaded | slot.scene, 0) << s;
        ASSERT_EQ(slot.meshes.count + slot.meshes.capacity + slot.textureIds.count, 0) << s;
    }
    EXPECT_EQ(c.normalMode, 2);
    EXPECT_EQ(c.stackIndex, 0);
    EXPECT_EQ(c.cullMode, 0);
    EXPECT_EQ(c.shadowPass, 0);
    EXPECT_EQ(c.lightMask, 0);
    EXPECT_EQ(c.up[1], 1.0f);
    EXPECT_EQ(c.target[2], -1.0f);
    for (const MatrixLevel& level : c.levels) {
        EXPECT_EQ(level.combined, Matrix4f::Identity());
        EXPECT_EQ(level.valid, 1);
    }
}

class Context3D : public Context3DTest {};

// The expected tangent is tan(min(fov + 5, 89) degrees). For example 30 widens to 35, giving
// 0.7002, and 0 widens to 5, giving 0.0875. Both 84 and 100 reach the 89-degree cap, so they share
// 57.29.
TEST_F(Context3D, CullTangentIsTheFieldOfViewWidenedByFiveDegreesAtMost89) {
    const struct {
        float fov, tangent;
    } cases[] = {{30, 0.70020753f}, {84, 57.290039f}, {100, 57.290039f}, {0, 0.08748866f}};
    for (const auto& c : cases) {
        Ctx().SetupCamera(1, 100, c.fov);
        EXPECT_FLOAT_EQ(Ctx().cullTangent, c.tangent) << c.fov;
    }
}

// Each call below changes state that SetupCamera must restore. The push and move leave a
// non-identity matrix above level 0, and the depth test is switched off in the renderer.
TEST_F(Context3D, SetupCameraResetsTheCameraAndTheRendererFor3D) {
    Ctx().SetUpVector(1, 0, 0);
    Ctx().SetTextureOffset(0.5f, 0.25f);
    Ctx().environmentMap = 1;
    Ctx().shadowLight = 1;
    Ctx().SetCullMode(1);
    Ctx().PushMatrix();
    Ctx().MoveMatrix(1, 2, 3);
    swr::EnableDepthTest(0);
    Ctx().SetupCamera(2, 50, 60);
    EXPECT_EQ(Ctx().up[0], 0.0f);
    EXPECT_EQ(Ctx().up[1], 1.0f);
    EXPECT_EQ(Ctx().textureOffsetU + Ctx().textureOffsetV, 0.0f);
    EXPECT_EQ(Ctx().environmentMap + Ctx().shadowLight, 0);
    EXPECT_EQ(Ctx().cullMode, 0);
    EXPECT_EQ(swr::gRenderContext.vertexProcessor.cullMode, 0);
    EXPECT_EQ(Ctx().nearPlane, 2.0f);
    EXPECT_EQ(Ctx().farPlane, 50.0f);
    EXPECT_EQ(Ctx().stackIndex, 0);
    EXPECT_EQ(Ctx().levels[0].combined, Matrix4f::Identity());
    EXPECT_EQ(swr::gRenderContext.depthTestEnabled, 1);
    // Without a 2D context the aspect ratio is 1.
    swr::Matrix expected = swr::BuildPerspectiveMatrix(60 << 16, 1 << 16, 2 << 16, 50 << 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(swr::gRenderContext.projection.m[i], expected.m[i]) << i;
}

// SetLookAt returns 1 and drops the matrix stack back to an identity level 0. The second call
// replaces the first, so the renderer's modelview must equal a fresh LookAt with up (0, 1, 0).
TEST_F(Context3D, TheLastLookAtOfAFrameIsTheCamera) {
    Ctx().PushMatrix();
    EXPECT_EQ(Ctx().SetLookAt(1, 2, 3, 0, 0, 0), 1);
    EXPECT_EQ(Ctx().stackIndex, 0);
    EXPECT_EQ(Ctx().levels[0].combined, Matrix4f::Identity());
    Ctx().SetLookAt(-4, 1, 9, 1, 1, 1);
    // This must be a copy because the expected matrix is built in the same stack entry, and
    // LoadIdentity overwrites that entry.
    const swr::Matrix actual = swr::gRenderContext.modelviewStack[swr::gRenderContext.modelviewTop];
    swr::LoadIdentity();
    swr::LookAt(-4, 1, 9, 1, 1, 1, 0, 1, 0);
    const swr::Matrix& expected = swr::gRenderContext.modelviewStack[swr::gRenderContext.modelviewTop];
    for (int i = 0; i < 16; ++i) EXPECT_EQ(actual.m[i], expected.m[i]) << i;
    EXPECT_EQ(Ctx().eye[2], 9.0f);
    EXPECT_EQ(Ctx().target[0], 1.0f);
}

// -1 maps to renderer mode 2. A value outside the mapped set changes only the field, so the
// renderer keeps the 1 set just before.
TEST_F(Context3D, CullModesReachTheRendererAndOtherValuesOnlyTheField) {
    const struct {
        int mode, rendererMode;
    } cases[] = {{1, 1}, {-1, 2}, {0, 0}};
    for (const auto& c : cases) {
        Ctx().SetCullMode(c.mode);
        EXPECT_EQ(Ctx().cullMode, c.mode);
        EXPECT_EQ(swr::gRenderContext.vertexProcessor.cullMode, c.rendererMode);
    }
    Ctx().SetCullMode(1);
    Ctx().SetCullMode(2);
    EXPECT_EQ(Ctx().cullMode, 2);
    EXPECT_EQ(swr::gRenderContext.vertexProcessor.cullMode, 1);
}

// 0x100 keeps low bits 0, and 0x1FF keeps 0xFF.
TEST_F(Context3D, FrameFlagKeepsTheLowEightBits) {
    Ctx().SetFrameFlag(1);
    EXPECT_EQ(Ctx().shadowPass, 1);
    Ctx().SetFrameFlag(0x100);
    EXPECT_EQ(Ctx().shadowPass, 0);
    Ctx().SetFrameFlag(0x1FF);
    EXPECT_EQ(Ctx().shadowPass, 0xFF);
}

TEST_F(Context3D, ClearZBufferMakesTheWholeDepthBufferFar) {
    // SetUp already filled the buffer with 0xFFFF, so it is zeroed first to make the count prove
    // that the clear wrote every entry.
    std::fill(depth_.begin(), depth_.end(), 0);
    Ctx().ClearZBuffer();
    EXPECT_EQ(std::count(depth_.begin(), depth_.end(), 0xFFFF), kWidth * kHeight);
    // Without a depth buffer there is nothing to clear.
    swr::BindRenderTarget(colour_.data(), nullptr, kWidth, kHeight);
    Ctx().ClearZBuffer();
}

TEST_F(Context3D, SlotsOutsideTheArrayAreNone) {
    // These are below the range, one past the last slot, and far beyond it. Resetting or beginning
    // them must leave buildSlot at the -1 set by SetUp.
    for (int s : {-1, 4096, 1 << 30}) {
        EXPECT_EQ(Ctx().Slot(s), nullptr) << s;
        Ctx().ResetSlot(s);
        Ctx().BeginObject(s, 1);
        EXPECT_EQ(buildSlot, -1);
    }
    EXPECT_EQ(Ctx().Slot(4095), &Ctx().slots.items[4095]);
}

// The build is started through the free command functions. After the reset, the later vertex and
// EndObject3D must not reach slot 7, so it stays unloaded.
TEST_F(Context3D, ResetSlotEmptiesItAndEndsItsBuild) {
    BeginObject3D(7);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    ObjectSlot& slot = *Ctx().Slot(7);
    slot.textureIds.Append(3);
    Ctx().ResetSlot(7);
    EXPECT_EQ(buildSlot, -1);
    EXPECT_EQ(slot.meshes.count + slot.meshes.capacity + slot.textureIds.capacity, 0);
    EXPECT_EQ(slot.loaded + slot.scene, 0);
    AddVertex3D(1, 1, 1, 0, 0, 0xFF);
    EndObject3D();
    EXPECT_EQ(slot.loaded, 0);
}

}  // namespace
