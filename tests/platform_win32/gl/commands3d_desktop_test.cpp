// The 3D commands as the desktop has them: End3D and the viewport command end
// a running shadow pass before 2D drawing follows, negative numbers taken as
// unsigned keep their bits, and a scene's textures go with its slot.
#include <algorithm>
#include <set>
#include <string>

#include "gfx2d/commands2d.h"
#include "objects3d/commands3d.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/objects3d/unsigned_colour_cases.h"
#include "tests/platform_win32/gl/gl_test_support.h"
#include "tests/platform_win32/gl/render3d_test_support.h"
#include "tests/support/archive_packer.h"
#include "tests/support/temp_dir.h"

namespace {

using render3dtest::FillMesh;
using render3dtest::FreshCamera;

constexpr int kCasterSlot = 44;

// Grey, then a shadow pass with one caster in front of the eye (its cap is
// counted under it), left running as a program leaves it before its score.
void DrawIntoAShadowPass() {
    Revovavi3D& c = FreshCamera();
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    SetupCamera3D(1, 100, 60);
    LookAt3D(0, 0, 10, 0, 0, 0);
    c.ResetSlot(kCasterSlot);
    ObjectSlot* slot = c.Slot(kCasterSlot);
    slot->meshes.Reserve(1);
    slot->meshes.count = 1;
    FillMesh(slot->meshes.items[0], {{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}});
    slot->loaded = 1;
    SetLight3D(-3, 0xFFFFFF, 0, 0, 20, 0, 0, 0, 1);
    ASSERT_EQ(c.shadowPass, 1);
    DrawObjectFrame3D(kCasterSlot, 0);
}

// The brightest red of a block of the back buffer (x, y from the top).
int BrightestIn(int x0, int y0, int w, int h) {
    int most = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) most = std::max(most, static_cast<int>(gltest::ScreenRgb(x, y) >> 16));
    return most;
}

TEST(DesktopCommands3D, End3DAndTheViewportCommandEndAShadowPassFirst) {
    OpenGLRevovavi& g = desktoptest::Context();
    g.LoadBuiltinFont(0);
    gCurrentFontSlot = 0;
    const struct {
        const char* name;
        void (*leave)();
    } cases[] = {
        {"End3D", [] { End3D(); }},
        {"viewport", [] { CmdSetViewport(0, 0, 0, 0); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        DrawIntoAShadowPass();
        k.leave();
        EXPECT_EQ(render3dtest::Context3D().shadowPass, 0);
        CmdPrintText(BasicString("SCORE"), 8, 8);
        // Before any flip: the text is there, and the caster's shadow darkened
        // the grey under it by half.
        EXPECT_GT(BrightestIn(8, 8, 40, 8), 200) << "text drawn";
        EXPECT_NEAR(static_cast<int>(render3dtest::Pixel(405, 305)[0]), 64, 2) << "shadow darkened";
        EXPECT_NEAR(BrightestIn(200, 200, 8, 8), 128, 1) << "unshadowed grey stays";
    }
    render3dtest::Context3D().ResetSlot(kCasterSlot);
    g.SetViewport(0, 0, 0, 0);
}

TEST(DesktopCommands3D, NegativeUnsignedNumbersKeepTheirBits) {
    ASSERT_TRUE(build::kUnsignedKeepsNegativeBits);
    Revovavi3D& c = FreshCamera();
    objects3dtest::ExpectUnsignedConversions();
    objects3dtest::ExpectNegativeVertexColours(kCasterSlot);
    objects3dtest::ExpectNegativeRampBytes();
    c.ResetSlot(kCasterSlot);

    // -1 is a white light, not a black one.
    SetLight3D(0, -1, 0, 0, 0, 0, 0, -1, 180);
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0] + diffuse[1] + diffuse[2], 3.0f);
    SetEyeLight3D(1, -256);  // 0xFFFFFF00: blue and green
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 0.0f);
    EXPECT_EQ(diffuse[1] + diffuse[2], 2.0f);
    SetLight3D(0, 0, 0, 0, 0, 0, 0, 0, 0);
    SetLight3D(1, 0, 0, 0, 0, 0, 0, 0, 0);

    // The ramp command hands the kept bits on.
    NumArray ramp;
    ramp.Dim(2);
    ramp.At(0, 0, 0, 0) = -0.5;
    ramp.At(1, 0, 0, 0) = 1;
    SetShadeRamp3D(ramp);
    const GrowArray<std::uint8_t>& bytes = render3d::ShadingRamp();
    ASSERT_EQ(bytes.count, 2);
    EXPECT_EQ(bytes.items[0], 129);
    EXPECT_EQ(bytes.items[1], 255);
    ramp.Dim(0);
    SetShadeRamp3D(ramp);
    render3dtest::ExpectCleanDrawState(1.0f);
}

// Textures of the names seen that are still textures.
int LiveTextures(const std::set<GLuint>& names) {
    int live = 0;
    for (GLuint name : names) live += glIsTexture(name) == GL_TRUE;
    return live;
}

TEST(DesktopCommands3D, ASceneSlotFreesItsTexturesWhenEmptiedOrFilledAgain) {
    Revovavi3D& c = FreshCamera();
    testsupport::TempDir dir;
    for (const char* name : {"a.bmp", "b.bmp"})
        ASSERT_TRUE(gfxtest::WriteBmpFile(dir / name, 16, 16, [](int x, int) { return x < 8 ? 0xFF0000u : 0x00FF00u; }));
    testsupport::Touch(dir / "s.ddw", ";DDW\n[textures]\ncount=2\n1=a.bmp\n2=b.bmp\n");
    constexpr int kSlot = 45;
    std::set<GLuint> seen;
    auto load = [&] {
        BasicString name("s.ddw");
        ASSERT_EQ(LoadObject3D(name, kSlot), 1);
        const ObjectSlot& s = *c.Slot(kSlot);
        ASSERT_EQ(s.textureIds.count, 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_GT(s.textureIds.items[i], 0);
            seen.insert(static_cast<GLuint>(s.textureIds.items[i]));
        }
    };
    for (int round = 0; round < 25; ++round) {
        load();
        ASSERT_EQ(LiveTextures(seen), 2) << "round " << round;
    }
    // Building an object over the scene and a load that fails after emptying
    // the slot free them too; a name that is not found leaves the slot alone.
    BeginObject3D(kSlot);
    EXPECT_EQ(LiveTextures(seen), 0);
    EndObject3D();
    load();
    BasicString missing("missing.ddd");
    EXPECT_EQ(LoadObject3D(missing, kSlot), 0);
    EXPECT_EQ(LiveTextures(seen), 2);
    testsupport::Touch(dir / "bad.ddd", "DDDA 2.0");
    BasicString bad("bad.ddd");
    EXPECT_EQ(LoadObject3D(bad, kSlot), 0);
    EXPECT_EQ(LiveTextures(seen), 0);

    // Two slots with the scene: emptying one leaves the other's textures.
    load();
    ASSERT_EQ(c.LoadObject("s.ddw", kSlot + 1), 1);
    const auto namesOf = [&c](int slot) {
        const ObjectSlot& s = *c.Slot(slot);
        std::set<GLuint> names;
        for (std::int32_t i = 0; i < s.textureIds.count; ++i) names.insert(static_cast<GLuint>(s.textureIds.items[i]));
        return names;
    };
    const std::set<GLuint> first = namesOf(kSlot), second = namesOf(kSlot + 1);
    ASSERT_EQ(first.size() + second.size(), 4u);
    c.ResetSlot(kSlot);
    EXPECT_EQ(LiveTextures(first), 0);
    EXPECT_EQ(LiveTextures(second), 2);
    c.ResetSlot(kSlot + 1);
    EXPECT_EQ(LiveTextures(second), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
