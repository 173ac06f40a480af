// The render context: its state after construction and binding, and the state
// operations, above all that no viewport can put the clip rectangle outside
// the bound buffers.
#include "softrender/render_context.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

using namespace swr;

// Defaulted == lets EXPECT_EQ compare all four clip bounds at once.
struct Clip {
    std::int32_t x0, y0, x1, y1;
    bool operator==(const Clip&) const = default;
};

Clip ClipOf(const RasterizerTemplateShaderBase& r) { return {r.clipX0, r.clipY0, r.clipX1, r.clipY1}; }

// Every test in this fixture starts with the global context bound to 320x240 buffers. A test that
// binds other buffers is undone by the next SetUp.
class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override { BindRenderTarget(colour_.data(), depth_.data(), 320, 240); }
    std::vector<std::uint16_t> colour_ = std::vector<std::uint16_t>(320 * 240);
    std::vector<std::uint16_t> depth_ = std::vector<std::uint16_t>(320 * 240);
};

TEST(RenderContextConstruction, StartsEmptyAndSafe) {
    auto c = std::make_unique<RenderContext>();
    EXPECT_EQ(c->colourBuffer, nullptr);
    EXPECT_EQ(c->depthBuffer, nullptr);
    EXPECT_EQ(c->pitch, 0);
    // Nothing is bound at construction: the buffers are null and the pitch is 0.
    EXPECT_EQ(c->currentBatch, -1);  // names no batch
    EXPECT_EQ(c->batches.count, 0);
    EXPECT_EQ(c->batches.growStep, 128);
    EXPECT_EQ(c->batches.minCapacity, 512);
    EXPECT_EQ(c->texturePixels, nullptr);
    EXPECT_EQ(c->lightingEnabled, 0);
    EXPECT_EQ(c->modelviewTop, 0);
    EXPECT_EQ(c->vertexProcessor.target, &c->rasterizer);
    EXPECT_EQ(c->vertexProcessor.cullMode, 2);
    EXPECT_EQ(c->vertexProcessor.depthCentre, 0x1FFFFFFF);
    EXPECT_EQ(c->vertexProcessor.depthHalfRange, 0x1FFFFFFF);
    EXPECT_EQ(c->vertexProcessor.vertexRoutine, nullptr);
    // Perspective starts enabled but is switched off by every binding, as the next test checks.
    EXPECT_EQ(c->rasterizer.perspectiveEnabled, 1);
    EXPECT_EQ(c->rasterizer.perspectiveMinArea, 0);
    EXPECT_EQ(ClipOf(c->rasterizer), (Clip{0, 0, 0, 0}));
    // Nothing is bound yet: no viewport opens a clip rectangle.
    c->rasterizer.SetClipRect(0, 0, 320, 240);
    EXPECT_EQ(ClipOf(c->rasterizer), (Clip{0, 0, 0, 0}));
}

TEST_F(RenderContextTest, BindingResetsTheDrawingState) {
    RenderContext& c = gRenderContext;
    std::uint16_t texture[4] = {};
    SetTexture(texture, 2, 2);
    SetColorKey(0x1234, 0);
    EnableDepthTest(1);
    SetCullFace(0);
    c.currentBatch = 0;
    c.rasterizer.perspectiveEnabled = 1;
    // Reserving and filling three batches gives binding something to free. It must leave the count
    // at 0, the capacity at 0 and the items null.
    c.batches.Reserve(3);
    c.batches.count = 3;

    std::uint16_t otherColour[16 * 8], otherDepth[16 * 8];
    BindRenderTarget(otherColour, otherDepth, 16, 8);
    EXPECT_EQ(c.colourBuffer, otherColour);
    EXPECT_EQ(c.depthBuffer, otherDepth);
    EXPECT_EQ(c.pitch, 16);
    // Binding sets the key to 0xF810 and enables it, whatever SetColorKey set before.
    EXPECT_EQ(c.colourKey, 0xF810);
    EXPECT_EQ(c.colourKeyEnabled, 1);
    EXPECT_EQ(c.currentBatch, -1);
    EXPECT_EQ(c.depthTestEnabled, 0);
    EXPECT_EQ(c.batches.count, 0);
    EXPECT_EQ(c.batches.capacity, 0);
    EXPECT_EQ(c.batches.items, nullptr);
    EXPECT_EQ(c.rasterizer.perspectiveEnabled, 0);
    EXPECT_EQ(c.vertexProcessor.cullMode, 0) << "binding leaves the cull mode";
    EXPECT_EQ(c.texturePixels, texture) << "binding leaves the texture";
    // This stops the global context keeping a pointer to this stack array after the test returns.
    SetTexture(nullptr, 0, 0);
}

// SetRenderBuffers swaps only the two pointers. The pitch, the key and the 100x100 clip set before
// it remain.
TEST_F(RenderContextTest, PageFlipReplacesOnlyTheBuffers) {
    RenderContext& c = gRenderContext;
    SetColorKey(0x00FF, 1);
    SetViewport(0, 0, 100, 100);
    std::vector<std::uint16_t> colour(320 * 240), depth(320 * 240);
    SetRenderBuffers(colour.data(), depth.data());
    EXPECT_EQ(c.colourBuffer, colour.data());
    EXPECT_EQ(c.depthBuffer, depth.data());
    EXPECT_EQ(c.pitch, 320);
    EXPECT_EQ(c.colourKey, 0x00FF);
    EXPECT_EQ(ClipOf(c.rasterizer), (Clip{0, 0, 100, 100}));
}

TEST_F(RenderContextTest, SmallStateOperations) {
    RenderContext& c = gRenderContext;
    const struct {
        std::int32_t face, mode;
    } faces[] = {{0x404, 2}, {0x405, 1}, {0, 0}, {0x406, 0}, {-1, 0}};
    // The table gives mode 2 and mode 1 for its first two values and 0 for every other value
    // tried, including negative ones.
    for (const auto& f : faces) {
        SetCullFace(f.face);
        EXPECT_EQ(c.vertexProcessor.cullMode, f.mode) << f.face;
    }
    // Any non-zero argument is stored as 1.
    EnableDepthTest(5);
    EXPECT_EQ(c.depthTestEnabled, 1);
    EnableDepthTest(0);
    EXPECT_EQ(c.depthTestEnabled, 0);
    SetColorKey(0xF81F, 0);
    EXPECT_EQ(c.colourKey, 0xF81F);
    EXPECT_EQ(c.colourKeyEnabled, 0);
    std::uint16_t texels[6] = {};
    SetTexture(texels, 3, 2);
    EXPECT_EQ(c.texturePixels, texels);
    EXPECT_EQ(c.textureWidth, 3);
    EXPECT_EQ(c.textureHeight, 2);
    SetTexture(nullptr, 0, 0);
    EXPECT_EQ(c.texturePixels, nullptr);
}

TEST_F(RenderContextTest, ViewportSetsTransformAndClip) {
    RenderContext& c = gRenderContext;
    const struct {
        std::int32_t x, y, w, h;
        Fixed centreX, centreY;
        std::int32_t halfWidth, halfHeight;
        Clip clip;
    } cases[] = {
        {-5, 0, 100, 50, 45 << 16, 25 << 16, 50, 25, {0, 0, 95, 50}},
        {0, 0, 321, 240, 160 << 16, 120 << 16, 160, 120, {0, 0, 320, 240}},  // odd width: half 160
        {0, 0, 320, 240, 160 << 16, 120 << 16, 160, 120, {0, 0, 320, 240}},
        {300, 200, 100, 100, 350 << 16, 250 << 16, 50, 50, {300, 200, 320, 240}},  // cut at the buffers
        {400, 300, 10, 10, 405 << 16, 305 << 16, 5, 5, {320, 240, 320, 240}},       // wholly outside: empty
        {-50, -50, 20, 20, -40 * 65536, -40 * 65536, 10, 10, {0, 0, 0, 0}},
        {10, 20, -5, -5, (10 - 2) << 16, (20 - 2) << 16, -2, -2, {10, 20, 5, 15}},
    };
    // Trace the first case. The centre is -5 + 100 / 2 = 45 in 16.16. The clip runs from max(-5,
    // 0) = 0 to -5 + 100 = 95. Odd halves truncate, so 321 gives 160 and -5 gives -2. A viewport
    // that ends before 0 clamps both ends to 0. One that starts past the buffers clamps both ends
    // to 320 and 240. A negative size leaves x1 = 10 - 5 = 5 below x0.
    for (const auto& v : cases) {
        SetViewport(v.x, v.y, v.w, v.h);
        EXPECT_EQ(c.vertexProcessor.centreX, v.centreX) << v.x << "," << v.y;
        EXPECT_EQ(c.vertexProcessor.centreY, v.centreY) << v.x << "," << v.y;
        EXPECT_EQ(c.vertexProcessor.halfWidth, v.halfWidth);
        EXPECT_EQ(c.vertexProcessor.halfHeight, v.halfHeight);
        EXPECT_EQ(ClipOf(c.rasterizer), v.clip) << v.x << "," << v.y << " " << v.w << "x" << v.h;
    }
}

TEST_F(RenderContextTest, NoViewportReachesPastTheBuffers) {
    // Pairs such as INT_MAX with INT_MAX make x + w exceed 32 bits. The clip must still stay
    // inside the 320x240 buffers, on both axes since y takes the same values.
    const std::int32_t extremes[] = {INT_MIN, -1000000, -1, 0, 1, 239, 320, 1000000, INT_MAX};
    for (std::int32_t x : extremes) {
        for (std::int32_t w : extremes) {
            SetViewport(x, x, w, w);
            const RasterizerSubdivAffine& r = gRenderContext.rasterizer;
            EXPECT_GE(r.clipX0, 0);
            EXPECT_GE(r.clipY0, 0);
            EXPECT_LE(r.clipX1, 320) << x << " " << w;
            EXPECT_LE(r.clipY1, 240) << x << " " << w;
        }
    }
    // A smaller target shrinks a clip rectangle left from a larger one.
    SetViewport(0, 0, 320, 240);
    std::uint16_t small[10 * 10];
    // The same array serves as colour and depth here. Binding the 10x10 target must cut the full
    // 320x240 clip down to 10x10.
    BindRenderTarget(small, small, 10, 10);
    EXPECT_EQ(ClipOf(gRenderContext.rasterizer), (Clip{0, 0, 10, 10}));
}

TEST_F(RenderContextTest, NoRoutineDrawsNothing) {
    RenderContext& c = gRenderContext;
    // The context is the program's one: a test before may have chosen routines.
    c.rasterizer.triangleRoutine = nullptr;
    c.rasterizer.lineRoutine = nullptr;
    c.rasterizer.pointRoutine = nullptr;
    c.vertexProcessor.vertexRoutine = nullptr;
    ClipVertex v[3] = {};
    c.rasterizer.DrawTriangle(&v[0], &v[1], &v[2]);
    c.rasterizer.DrawLine(&v[0], &v[1]);
    c.rasterizer.DrawPoint(&v[0]);
    for (std::uint16_t p : colour_) ASSERT_EQ(p, 0);
    const std::int32_t indices[3] = {0, 1, 2};
    // With no vertex routine, the calls record the primitive mode but leave the vertex pool and
    // queue empty.
    c.vertexProcessor.DrawLines(2, indices);
    EXPECT_EQ(c.vertexProcessor.primitiveMode, VertexProcessor::kLines);
    c.vertexProcessor.DrawPoints(1, indices);
    EXPECT_EQ(c.vertexProcessor.primitiveMode, VertexProcessor::kPoints);
    c.vertexProcessor.DrawTriangles(3, indices);
    EXPECT_EQ(c.vertexProcessor.primitiveMode, VertexProcessor::kTriangles);
    EXPECT_EQ(c.vertexProcessor.poolCount, 0);
    EXPECT_EQ(c.vertexProcessor.queueCount, 0);
}

TEST(VertexProcessor, StreamsAndDepthRange) {
    // This processor feeds its own rasterizer, not the global context.
    RasterizerSubdivAffine rasterizer;
    auto vp = std::make_unique<VertexProcessor>(&rasterizer);
    float data[4] = {};
    vp->SetStream(0, 44, data);
    EXPECT_EQ(vp->streams[0].stride, 44);
    EXPECT_EQ(vp->streams[0].pointer, data);
    vp->SetStream(8, 4, data);   // no such stream: ignored
    vp->SetStream(-1, 4, data);
    for (int i = 1; i < VertexProcessor::kStreamCount; ++i) EXPECT_EQ(vp->streams[i].pointer, nullptr);
    // The centre is the midpoint of near and far and the half range is half their distance:
    // 0x3FFFFFFE / 2 = 0x1FFFFFFF for both.
    vp->SetDepthRange(0, 0x3FFFFFFE);
    EXPECT_EQ(vp->depthCentre, 0x1FFFFFFF);
    EXPECT_EQ(vp->depthHalfRange, 0x1FFFFFFF);
    // INT_MAX + INT_MAX exceeds 32 bits, yet the centre comes out INT_MAX and the half range 0.
    vp->SetDepthRange(INT_MAX, INT_MAX);
    EXPECT_EQ(vp->depthCentre, INT_MAX);
    EXPECT_EQ(vp->depthHalfRange, 0);
}

TEST(ShaderIndex, Bits) {
    // Checked case by case, the fourth argument is bit 0, the third bit 1, the second bit 2 and
    // the first bit 3. So 5 = 4 + 1 and 10 = 8 + 2.
    EXPECT_EQ(MakeShaderIndex(false, false, false, false), 0);
    EXPECT_EQ(MakeShaderIndex(false, false, false, true), 1);
    EXPECT_EQ(MakeShaderIndex(false, true, false, true), 5);
    EXPECT_EQ(MakeShaderIndex(true, true, true, true), 15);
    EXPECT_EQ(MakeShaderIndex(true, false, true, false), 10);
}

}  // namespace
