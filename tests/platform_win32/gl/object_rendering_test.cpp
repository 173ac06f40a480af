// Objects on OpenGL: the choice of frames, the shading texture's rows and
// texels, culling, the buffers a draw fills, and the state every kind of draw
// leaves behind; odd slots, factors and frames of different sizes.
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <span>

#include "tests/objects3d/object_file_bytes.h"
#include "tests/platform_win32/gl/render3d_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using render3d::ChooseFrames;
using render3dtest::FillMesh;
using render3dtest::FreshCamera;
using render3dtest::Point;

TEST(FrameChoice, BlendsAndClampsAsTheDrawAsks) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct Case {
        int frames, a, b;
        float factor;
        int interpolate;
        int v, w;
        float weight;
    };
    const Case cases[] = {
        {4, 0, 3, 0.5f, 1, 1, 2, 0.5f},     // p = 1.5: halfway between frames 1 and 2
        {4, 0, 3, 1.25f, 1, 0, 1, 0.25f},   // 1.25 behaves as 0.25: p = 0.75
        {4, 0, 3, -0.25f, 1, 0, 1, 0.25f},  // so does -0.25
        {4, 0, 3, 0.0f, 1, 0, 1, 1.0f},     // frame a
        {4, 3, 0, 0.0f, 1, 3, 3, 0.0f},     // backwards, at frame a
        {4, 3, 0, 0.5f, 1, 2, 1, 0.5f},
        {4, 2, 2, 0.7f, 1, 2, 2, 0.0f},
        {4, 0, 3, nan, 1, 0, 1, 1.0f},      // no number: factor 0
        {4, 0, 3, inf, 1, 0, 1, 1.0f},
        {4, 7, 9, 0.5f, 1, 3, 3, 1.0f},     // past the end: the last frame
        {4, -5, -2, 0.5f, 1, 0, 0, 1.0f},
        {4, 0, 3, 0.25f, 0, 3, 0, 0.25f},   // no interpolation: the factor is the weight
        {4, 1, 2, 0.0f, 0, 1, 1, 0.0f},     // weight 0 shows frame a
        {4, 1, 2, nan, 0, 1, 1, 0.0f},
        {4, INT32_MIN, INT32_MAX, 0.5f, 1, 0, 1, 1.0f},
        {4, -1, 2, 0.1f, 1, 0, 1, 1.0f},   // p = -0.7: never beyond frame 0
        {1, 0, 5, 0.5f, 1, 0, 0, 0.5f},
    };
    for (const Case& k : cases) {
        const auto c = ChooseFrames(k.frames, k.a, k.b, k.factor, k.interpolate);
        EXPECT_EQ(c.v, k.v) << k.a << " " << k.b << " " << k.factor << " " << k.interpolate;
        EXPECT_EQ(c.w, k.w) << k.a << " " << k.b << " " << k.factor << " " << k.interpolate;
        EXPECT_NEAR(c.weight, k.weight, 1e-6) << k.a << " " << k.b << " " << k.factor;
    }
    // Huge factors wrap and stay finite.
    for (float f : {1e30f, -1e30f, 3.0e9f}) EXPECT_TRUE(std::isfinite(ChooseFrames(10, 0, 9, f, 1).weight)) << f;
}

TEST(ShadingTexture, RowsWidthsAndTexels) {
    for (const auto& [colours, rows] : {std::pair{0, 1}, {1, 1}, {3, 4}, {4, 4}, {5, 8}, {256, 256}, {40000, 40000}})
        EXPECT_EQ(render3d::ShadingRows(colours), rows) << colours;
    for (const auto& [length, width] : {std::pair{0, 64}, {16, 64}, {17, 128}, {20, 128}, {32, 128}, {33, 256},
                                        {100, 512}, {100000, 512}})
        EXPECT_EQ(render3d::ShadingWidth(length), width) << length;

    GrowArray<std::uint32_t> colours;
    for (std::uint32_t c : {0x0000FFu, 0xFFFFFFFCu, 0x804020u}) colours.Append(c);
    GrowArray<std::uint8_t> ramp;
    for (int i = 0; i < 16; ++i) ramp.Append(static_cast<std::uint8_t>(i * 16));
    std::vector<std::uint8_t> t;
    render3d::ShadingTexels(colours, ramp, 64, 4, t);
    ASSERT_EQ(t.size(), 64u * 4 * 4);
    auto texel = [&t](int row, int column) { return &t[(static_cast<std::size_t>(row) * 64 + column) * 4]; };
    // Column j uses step j / 4; red of colour 0 scaled by the step.
    EXPECT_EQ(texel(0, 8)[0], 255 * 32 / 255);
    EXPECT_EQ(texel(0, 11)[0], 255 * 32 / 255);
    EXPECT_EQ(texel(0, 63)[0], 240);
    EXPECT_EQ(texel(0, 63)[2], 0);
    // A code is grey by the ramp.
    EXPECT_EQ(texel(1, 20)[0], 80);
    EXPECT_EQ(texel(1, 20)[1], 80);
    EXPECT_EQ(texel(2, 63)[2], 0x80 * 240 / 255);
    // Row 3 repeats colour 0; alpha is opaque everywhere.
    EXPECT_EQ(texel(3, 63)[0], 240);
    for (std::size_t i = 3; i < t.size(); i += 4) ASSERT_EQ(t[i], 255);
    // No ramp counts as one full step; no colours as white.
    render3d::ShadingTexels(GrowArray<std::uint32_t>{}, GrowArray<std::uint8_t>{}, 64, 1, t);
    EXPECT_EQ(t[0], 255);
}

class ObjectDraw : public ::testing::Test {
protected:
    void SetUp() override {
        c_ = &FreshCamera();
        c_->SetLookAt(0, 0, 10, 0, 0, 0);
        c_->ResetSlot(kSlot);
        ObjectSlot* s = c_->Slot(kSlot);
        s->meshes.Reserve(1);
        s->meshes.count = 1;
        s->loaded = 1;
    }
    void TearDown() override {
        c_->ResetSlot(kSlot);
        c_->shadowLight = 0;
        c_->environmentMap = 0;
        c_->textureOffsetU = c_->textureOffsetV = 0;
    }
    MeshObjectX& Mesh() { return c_->Slot(kSlot)->meshes.items[0]; }

    static constexpr int kSlot = 41;
    Revovavi3D* c_ = nullptr;
};

// A red square of two triangles around the origin; a second frame moved up by
// 2, a third of one triangle only.
const std::vector<Point> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}, {2, 2, 0}, {0, 2, 0}};
const std::vector<Point> kSquareUp = {{0, 2, 0}, {2, 2, 0}, {2, 4, 0}, {0, 2, 0}, {2, 4, 0}, {0, 4, 0}};
const std::vector<Point> kOneTriangle = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};

TEST_F(ObjectDraw, FrameZeroIsUploadedOnceAndOtherFramesStream) {
    FillMesh(Mesh(), {kSquare, kSquareUp}, {0x0000FF});
    ASSERT_TRUE(gGl.hasBufferObjects);
    c_->DrawObject(kSlot, 0, 0, 0, 0);
    const std::uint32_t first = Mesh().staticBuffer;
    EXPECT_NE(first, 0u);
    EXPECT_EQ(Mesh().streamBuffer, 0u);
    glFinish();
    EXPECT_GT(render3dtest::Pixel(410, 310)[0], 200) << "drawn in its vertex colour";
    EXPECT_EQ(render3dtest::Pixel(410, 310)[1], 0);
    render3dtest::ExpectCleanDrawState(1.0f);
    c_->DrawObject(kSlot, 0, 0, 0, 0);
    EXPECT_EQ(Mesh().staticBuffer, first);
    c_->DrawObject(kSlot, 1, 1, 0, 0);
    EXPECT_NE(Mesh().streamBuffer, 0u);
    EXPECT_EQ(Mesh().workVertices.count, 0) << "frame 1 as it is, through the stream buffer";
    // Blended, the per-draw copy is used.
    c_->DrawObject(kSlot, 0, 1, 0.5f, 1);
    ASSERT_EQ(Mesh().workVertices.count, 6);
    EXPECT_FLOAT_EQ(Mesh().workVertices.items[0].y, 1.0f);
    render3dtest::ExpectCleanDrawState(1.0f);
    // Rebuilt render data let the buffers go.
    Mesh().RecordBatches();
    EXPECT_EQ(Mesh().staticBuffer + Mesh().streamBuffer, 0u);
    EXPECT_EQ(Mesh().workVertices.count, 0);
}

TEST_F(ObjectDraw, TheTextureOffsetIsAddedToTheFramesOwnCoordinates) {
    FillMesh(Mesh(), {kSquare, kSquareUp});
    for (int f = 0; f < 2; ++f)
        for (BuildVertex& v : std::span(Mesh().frames.items[f].renderVertices.items, 6)) v.u = 0.25f;
    c_->textureOffsetU = 0.5f;
    for (int draw = 0; draw < 3; ++draw) {
        c_->DrawObject(kSlot, 0, 1, 0.5f, 0);
        EXPECT_FLOAT_EQ(Mesh().workVertices.items[0].u, 0.75f) << "draw " << draw;
    }
}

TEST_F(ObjectDraw, FramesOfDifferentSizesNeverReadPastTheirEnd) {
    FillMesh(Mesh(), {kSquare, kOneTriangle, kSquareUp});
    const float nan = std::nanf("");
    struct Case {
        int a, b;
        float factor;
        int flag;
    };
    const Case cases[] = {{0, 1, 0.5f, 1}, {1, 0, 0.5f, 1}, {1, 2, 0.3f, 0}, {2, 1, nan, 1}, {0, 2, 1e30f, 0},
                          {-9, 99, 0.5f, 1}, {INT32_MIN, INT32_MAX, -1e30f, 1}};
    for (const Case& k : cases) {
        c_->DrawObject(kSlot, k.a, k.b, k.factor, k.flag);
        for (std::int32_t i = 0; i < Mesh().workVertices.count; ++i)
            ASSERT_TRUE(std::isfinite(Mesh().workVertices.items[i].x)) << k.a << " " << k.b;
        render3dtest::ExpectCleanDrawState(1.0f);
    }
    // Slots outside the table draw nothing.
    for (int slot : {-1, 4096, INT32_MAX, INT32_MIN}) c_->DrawObject(slot, 0, 0, 0, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ObjectDraw, CullingScalesTheSphereByTheLargestAxis) {
    FillMesh(Mesh(), {kSquare});
    // Out of sight to the right, but stretched along x far enough to reach in.
    c_->PushMatrix();
    c_->MoveMatrix(-60, 0, 0);
    c_->DrawObject(kSlot, 0, 0, 0, 0);
    EXPECT_EQ(Mesh().staticBuffer, 0u) << "culled: no vertex work at all";
    c_->ScaleMatrix(40, 1, 1);
    c_->DrawObject(kSlot, 0, 0, 0, 0);
    EXPECT_NE(Mesh().staticBuffer, 0u);
    c_->PopMatrix();
}

TEST_F(ObjectDraw, EffectLightsLeaveTheStateAsTheyFoundIt) {
    FillMesh(Mesh(), {kSquare, kSquareUp}, {0x00FF00, 0x0000FF});
    OpenGLRevovavi& g = desktoptest::Context();
    g.alpha = 0.8f;
    c_->SetLight(0, 0xFFFFFF, 0, 0, 10, 0, 0, 0, 120, 0);
    struct Case {
        int number;
        int cull;
        std::uint8_t sphere;
    };
    const Case cases[] = {{-1, 0, 0}, {-2, 0, 0}, {-2, 1, 0}, {-2, -1, 1}, {-5, 1, 1}};
    for (const Case& k : cases) {
        c_->SetLight(k.number, 0xFFFFFF, 5, 5, 10, 0, 0, 0, 1, 0);
        c_->SetCullMode(k.cull);
        c_->environmentMap = k.sphere;
        c_->DrawObject(kSlot, 0, 1, 0.25f, 1);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << k.number << " " << k.cull << ": lighting comes back after an outline";
        EXPECT_EQ(c_->cullMode, k.cull);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, k.cull == 1 ? GL_CW : GL_CCW);
        render3dtest::ExpectCleanDrawState(0.8f);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        if (gGl.hasMultitexture) {
            gGl.glActiveTextureARB(GL_TEXTURE1_ARB);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit 1 as the selection left it";
            gGl.glActiveTextureARB(GL_TEXTURE0_ARB);
        }
    }
    EXPECT_NE(Mesh().shadingTexture, 0u);
    EXPECT_NEAR(Mesh().rowStep, 0.5f, 1e-6);
    // A new ramp lets every shading texture go.
    const std::uint8_t ramp[3] = {50, 150, 250};
    c_->SetShadeRamp(ramp, 3);
    EXPECT_EQ(Mesh().shadingTexture, 0u);
    EXPECT_EQ(render3d::ShadingRamp().count, 3);
    c_->SetShadeRamp(nullptr, 0);
    EXPECT_EQ(render3d::ShadingRamp().count, 1);
    EXPECT_EQ(render3d::ShadingRamp().items[0], 255);
    c_->SetLight(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    c_->SetLight(-2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    c_->SetCullMode(0);
    g.alpha = 1.0f;
}

TEST_F(ObjectDraw, AnOutlineIsLeftOutForAScaleOfNothing) {
    FillMesh(Mesh(), {kSquare, kSquareUp});
    c_->SetLight(-2, 0xFFFFFF, 5, 5, 10, 0, 0, 0, 1, 0);
    c_->SetCullMode(1);
    c_->PushMatrix();
    c_->ScaleMatrix(0, 0, 0);
    c_->DrawObject(kSlot, 0, 1, 0.5f, 1);
    for (std::int32_t i = 0; i < Mesh().workVertices.count; ++i)
        ASSERT_TRUE(std::isfinite(Mesh().workVertices.items[i].x));
    c_->PopMatrix();
    c_->SetLight(-2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    c_->SetCullMode(0);
    render3dtest::ExpectCleanDrawState(1.0f);
}

// ---- hostile input ----------------------------------------------------------

// Broken object files (truncated, with huge counts and bad indices) that load
// are drawn with every kind of effect light, blended and not, under odd
// matrices; and the camera, lights, fog and projections take numbers that are
// not finite.  Nothing may read or write out of bounds (the sanitizer build
// watches) and every draw leaves the clean state.
TEST_F(ObjectDraw, BrokenObjectFilesDrawWithEveryEffect) {
    testsupport::TempDir dir;
    std::vector<objfiletest::Bytes> seeds;
    for (const char* name : {"box.ddd", "floor.ddd", "ship.txt"}) {
        std::ifstream in(std::string(DEMO3D_MEDIA) + "/" + name, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(seeds.back().empty()) << name;
    }
    std::mt19937 rng(2024);
    const int rounds = 30;
    int loaded = 0;
    for (int i = 0; i < rounds; ++i) {
        const objfiletest::Bytes file = objfiletest::Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng);
        testsupport::WriteFileBytes(dir / "broken.ddd", file);
        if (c_->LoadObject("broken.ddd", kSlot) != 1) continue;
        ++loaded;
        for (int kind : {0, -1, -2, -3}) {
            if (kind != 0) c_->SetLight(kind, 0xFFFFFF, 3, 40, 20, 0, 0, 0, 1, 0);
            c_->SetCullMode(kind == -2 ? 1 : 0);
            c_->DrawObject(kSlot, 0, 1, 0.5f, 1);
            c_->DrawObject(kSlot, 3, -2, std::nanf(""), 0);
            c_->DrawObject(kSlot, 1, 0, 1e30f, 1);
            if (kind != 0) c_->SetLight(kind, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            render3dtest::ExpectCleanDrawState(1.0f);
        }
    }
    EXPECT_GT(loaded, 0);
    c_->SetCullMode(0);
}

TEST_F(ObjectDraw, NumbersThatAreNotFiniteChangeNothingBadly) {
    FillMesh(Mesh(), {kSquare, kSquareUp});
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        c_->SetupCamera(1, 100, 60);
        c_->SetLookAt(bad, 0, 10, 0, 0, 0);
        c_->SetLight(0, 0xFFFFFF, bad, 1, 1, bad, 0, 0, 120, 1);
        c_->SetLight(1, 0xFFFFFF, 1, 1, 1, 0, bad, 0, bad, 1);
        c_->SetLight(-2, 0xFFFFFF, bad, bad, 0, 0, 0, 0, 1, 0);
        c_->SetFog(0x808080, 0, bad, bad);
        c_->SetFog(0x808080, 1, bad, 0);
        // OpenGL refuses a negative cut-off or density itself.
        while (glGetError() != GL_NO_ERROR) {
        }
        c_->PushMatrix();
        c_->MoveMatrix(bad, 0, 0);
        c_->DrawObject(kSlot, 0, 1, bad, 1);
        c_->PopMatrix();
        c_->DrawObject(kSlot, 0, 1, 0.5f, 1);
        float x = 1, y = 2, z = 3;
        c_->WorldToScreen(bad, 0, 0, x, y, z);
        c_->ScreenToWorld(bad, 0, 0.5f, x, y, z);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << bad;
        c_->SetupCamera(bad, bad, bad);
        c_->DrawObject(kSlot, 0, 0, 0, 0);
        const float p[3] = {bad, 0, 0};
        c_->DrawPoint(p, 0xFF, bad);
        c_->DrawLine(p, p, 0xFF, bad);
        c_->DrawDebugSphere({bad, 0, 0}, bad, 0xFF, bad);
        c_->DrawAxes(bad, bad, bad);
        c_->SetLight(-2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (int light : {0, 1}) c_->SetLight(light, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        render3dtest::ExpectCleanDrawState(1.0f);
    }
    glDisable(GL_FOG);
}

}  // namespace
