// Render data and drawing: the triangles of the item streams, the colour
// flags, the bounds, the batches and drawing through the software renderer.
#include "objects3d/mesh_object_x.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "softrender/batches.h"
#include "tests/objects3d/objects3d_test_support.h"

namespace {

using objects3dtest::Context3DTest;

// Colour-table entries the streams below refer to by index.
const std::uint32_t kTable[] = {kCodeList, kCodeStrip, kCodeFan, kCodeWhite, 0x0000FF, 0xFFFFFF};
// These names index kTable in order, L = 0 to WHITE = 5, so RED refers to 0x0000FF.
enum : std::uint8_t { L, S, F, W, RED, WHITE };

// A one-frame mesh whose item k sits at x = k, with the given colour indices.
MeshObjectX StreamMesh(const std::vector<std::uint8_t>& colours) {
    // Item k gets x byte k, so that Triangles can name each vertex by a letter. Every item also
    // gets u 0.5 and v 0.25.
    MeshObjectX m;
    for (std::uint32_t c : kTable) m.colourTable.Append(c);
    MeshGroup g;
    g.scale[0] = g.scale[1] = g.scale[2] = 1.0f;
    for (std::size_t k = 0; k < colours.size(); ++k) {
        g.packed.Append(PackedVertex{std::uint8_t(k), 0, 0, 0, 0, 0, colours[k]});
        m.uList.Append(0.5f);
        m.vList.Append(0.25f);
    }
    m.frames.Append(g);
    m.BuildRenderData();
    return m;
}

// The items of the triangles, as "abc def ...", a being item 0.
std::string Triangles(const MeshObjectX& m) {
    // Reads frame 0's render vertices, printing one letter per vertex from its x (0 is 'a') and a
    // space between each group of three.
    std::string s;
    const GrowArray<BuildVertex>& v = m.frames.items[0].renderVertices;
    for (int i = 0; i < v.count; ++i) {
        if (i > 0 && i % 3 == 0) s += ' ';
        s += static_cast<char>('a' + static_cast<int>(v.items[i].x));
    }
    return s;
}

// Code items such as L, S and F produce no vertex. A strip swaps the first two vertices of every
// other triangle (bcd, dce, def), and a fan repeats its first vertex. A list with four vertices
// leaves the fourth pending and drops it. After a second S, the strip restarts at g, so no
// triangle spans the code.
TEST(RenderData, ListsStripsAndFansBecomeTriangles) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> items;
        const char* triangles;
    } cases[] = {
        {"a list drops its pending vertex", {L, RED, RED, RED, RED}, "bcd"},
        {"every frame starts as a list", {RED, RED, RED, RED, RED, RED}, "abc def"},
        {"a strip alternates", {S, RED, RED, RED, RED, RED}, "bcd dce def"},
        {"a fan keeps its first vertex", {F, RED, RED, RED, RED, RED}, "bcd bde bef"},
        {"a code restarts a strip", {S, RED, RED, RED, RED, S, RED, RED, RED}, "bcd dce ghi"},
        {"a fan after a strip", {S, RED, RED, RED, F, RED, RED, RED, RED}, "bcd fgh fhi"},
        {"fewer than three vertices", {S, RED, RED, L, RED}, ""},
        {"white vertices are vertices", {L, W, RED, WHITE}, "bcd"},
        {"a colour index past the table is a white vertex", {L, RED, 77, RED}, "bcd"},
    };
    for (const auto& c : cases) EXPECT_EQ(Triangles(StreamMesh(c.items)), c.triangles) << c.what;
}

// From {L, W, RED, 77}, the W vertex and the index-77 vertex are white yet keep their colour
// indices. v is stored negated (0.25 becomes -0.25), and normal index 0 gives table entry 0.
TEST(RenderData, VerticesCarryTheirColourNormalAndTextureCoordinates) {
    const MeshObjectX m = StreamMesh({L, W, RED, 77});
    const GrowArray<BuildVertex>& v = m.frames.items[0].renderVertices;
    ASSERT_EQ(v.count, 3);
    EXPECT_EQ(v.items[0].colour, kCodeWhite);
    EXPECT_EQ(v.items[0].colourIndex, W);
    EXPECT_EQ(v.items[0].r + v.items[0].g + v.items[0].b, 3.0f);
    EXPECT_EQ(v.items[1].colour, 0x0000FFu);
    EXPECT_EQ(v.items[1].r, 1.0f);
    EXPECT_EQ(v.items[1].g, 0.0f);
    EXPECT_EQ(v.items[2].colour, kCodeWhite);
    EXPECT_EQ(v.items[2].colourIndex, 77);
    EXPECT_EQ(v.items[1].u, 0.5f);
    EXPECT_EQ(v.items[1].v, -0.25f);
    EXPECT_EQ(v.items[1].nx, PackedNormalTable[0][0]);
    EXPECT_EQ(m.firstFrameTriangles.count, 3);
}

// realColour becomes 1 only when the table holds an entry that is neither 0xFFFFFF nor a code. An
// empty table gives 0, 0xFFFFFFFB counts as real, and a mesh without frames keeps its old value of
// 7.
TEST(RenderData, RealColourFlagIgnoresWhiteAndTheCodes) {
    const struct {
        std::vector<std::uint32_t> table;
        int flag;
    } cases[] = {{{0xFFFFFF, kCodeList, kCodeStrip, kCodeFan, kCodeWhite}, 0},
                 {{0xFFFFFF, kCodeList, 0x000001}, 1},
                 {{}, 0},
                 {{0xFFFFFFFB}, 1}};
    for (const auto& c : cases) {
        MeshObjectX m;
        m.realColour = 7;
        for (std::uint32_t e : c.table) m.colourTable.Append(e);
        m.frames.Append(MeshGroup{});
        m.BuildRenderData();
        EXPECT_EQ(m.realColour, c.flag);
    }
    MeshObjectX none;
    none.realColour = 7;
    none.BuildRenderData();
    EXPECT_EQ(none.realColour, 7);  // no frames: nothing happens at all
}

// A batch is coloured only if one of its vertices is not white. Both batches carry texture
// coordinates and normals, and the code item adds no vertex, which leaves three.
TEST(RenderData, AFrameIsRecordedWithColourOnlyWhenAVertexIsNotWhite) {
    const MeshObjectX white = StreamMesh({L, WHITE, W, WHITE});
    const MeshObjectX red = StreamMesh({L, WHITE, RED, WHITE});
    const swr::Batch& w = swr::gRenderContext.batches.items[white.batchIds.items[0]];
    const swr::Batch& r = swr::gRenderContext.batches.items[red.batchIds.items[0]];
    EXPECT_EQ(w.coloured, 0);
    EXPECT_EQ(r.coloured, 1);
    EXPECT_EQ(w.textured + w.hasNormals, 2);
    EXPECT_EQ(w.vertices.count, 3);
}

// The centre is the mean of (0,0), (2,0) and (0,2), which is (2/3, 2/3). The radius reaches (2,0):
// the square root of (4/3)^2 + (2/3)^2, or sqrt(20)/3. The empty second frame has its radius of 9
// reset to 0.
TEST(RenderData, BoundsAreTheCentreAndTheFarthestVertex) {
    MeshObjectX m;
    m.colourTable.Append(0xFF);
    MeshGroup g;
    g.scale[0] = g.scale[1] = g.scale[2] = 1.0f;
    g.packed.Append(PackedVertex{0, 0, 0, 0, 0, 0, 0});
    g.packed.Append(PackedVertex{2, 0, 0, 0, 0, 0, 0});
    g.packed.Append(PackedVertex{0, 2, 0, 0, 0, 0, 0});
    m.frames.Append(g);
    m.frames.Append(MeshGroup{});
    m.frames.items[1].radius = 9;
    m.BuildRenderData();
    m.ComputeBounds();
    const MeshGroup& f = m.frames.items[0];
    EXPECT_FLOAT_EQ(f.centre[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(f.centre[1], 2.0f / 3.0f);
    EXPECT_EQ(f.centre[2], 0.0f);
    EXPECT_FLOAT_EQ(f.radius, std::sqrt(20.0f) / 3.0f);
    EXPECT_EQ(m.frames.items[1].radius, 0.0f);
}

// Drawing: objects in front of the camera at the origin looking down -z.
class Drawing : public Context3DTest {
protected:
    // Normal mode 0 keeps the builds in these tests from generating normals.
    void SetUp() override {
        Context3DTest::SetUp();
        SetupCamera3D(1, 100, 60);
        SetNormalMode3D(0);
    }
    // A triangle of one colour around the view's centre, x shifted by dx.
    void Triangle(float dx, std::uint32_t colour) {
        AddVertex3D(dx - 1, -1, -3, 0, 0, colour);
        AddVertex3D(dx + 1, -1, -3, 0, 0, colour);
        AddVertex3D(dx, 1, -3, 0, 0, colour);
    }
    void BuildTriangle(int slot, std::uint32_t colour) {
        BeginObject3D(slot);
        Triangle(0, colour);
        EndObject3D();
    }
    // Pixels are RGB565: red in the top 5 bits and green in the middle 6.
    static bool IsRed(std::uint16_t p) { return (p >> 11) != 0 && ((p >> 5) & 63) == 0; }
    static bool IsGreen(std::uint16_t p) { return (p >> 11) == 0 && ((p >> 5) & 63) != 0; }
    std::uint16_t Centre() const { return Pixel(kWidth / 2, kHeight / 2); }
};

// Moved 5 units right, the triangle leaves the centre of the view and covers fewer pixels than
// before.
TEST_F(Drawing, AnObjectIsDrawnUnderTheCurrentLevel) {
    BuildTriangle(1, 0x0000FF);
    DrawObjectFrame3D(1, 0);
    EXPECT_TRUE(IsRed(Centre()));
    const int covered = kWidth * kHeight - CountPixels(0);
    ClearColour();
    Ctx().ClearZBuffer();
    PushMatrix3D();
    MoveMatrix3D(5, 0, 0);  // out of the view to the right
    DrawObjectFrame3D(1, 0);
    PopMatrix3D();
    EXPECT_EQ(Centre(), 0);
    EXPECT_LT(kWidth * kHeight - CountPixels(0), covered);
}

// The builder puts the strip code at table index 0 and red at 1. Green is appended at index 2, and
// items 1 to 3 of the copied frame are repointed to it. Frame -1 clamps to 0, and every frame past
// the end clamps to the last.
TEST_F(Drawing, FrameNumbersAreClampedToTheMesh) {
    // Two frames: red, then green.
    BuildTriangle(1, 0x0000FF);
    MeshObjectX& m = Ctx().Slot(1)->meshes.items[0];
    MeshGroup second;
    second.CopyFrom(m.frames.items[0]);
    m.frames.Append(second);
    m.colourTable.Append(0x00FF00);
    for (int i = 1; i < 4; ++i) m.frames.items[1].packed.items[i].colourIndex = 2;
    m.BuildRenderData();
    const struct {
        int frame;
        bool red;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {2, false}, {1 << 30, false}};
    for (const auto& c : cases) {
        Ctx().ClearZBuffer();
        DrawObjectFrame3D(1, c.frame);
        EXPECT_EQ(IsRed(Centre()), c.red) << c.frame;
        EXPECT_EQ(IsGreen(Centre()), !c.red) << c.frame;
    }
}

// The second mesh added to slot 1 is ignored until scene is set; after that, every mesh is drawn
// in order.
TEST_F(Drawing, APlainSlotDrawsItsFirstMeshAndASceneEveryMesh) {
    BuildTriangle(1, 0x0000FF);
    BuildTriangle(2, 0x00FF00);
    ObjectSlot& slot = *Ctx().Slot(1);
    slot.meshes.Append(Ctx().Slot(2)->meshes.items[0]);
    DrawObjectFrame3D(1, 0);
    EXPECT_TRUE(IsRed(Centre()));
    slot.scene = 1;
    Ctx().ClearZBuffer();
    DrawObjectFrame3D(1, 0);
    EXPECT_TRUE(IsGreen(Centre()));  // the second mesh, drawn last at the same depth
}

// Binding a render target empties the renderer's batch list. The next draw finds the mesh's
// batches stale and records one again.
TEST_F(Drawing, BatchesAreRecordedAgainAfterTheRenderTargetIsBound) {
    BuildTriangle(1, 0x0000FF);
    swr::BindRenderTarget(colour_.data(), depth_.data(), kWidth, kHeight);
    EXPECT_EQ(swr::gRenderContext.batches.count, 0);
    SetupCamera3D(1, 100, 60);
    DrawObjectFrame3D(1, 0);
    EXPECT_TRUE(IsRed(Centre()));
    EXPECT_EQ(swr::gRenderContext.batches.count, 1);
    EXPECT_FALSE(Ctx().Slot(1)->meshes.items[0].BatchesStale());
}

// While slot 1 is still being built, both draw calls leave every pixel at 0.
TEST_F(Drawing, NothingIsDrawnWhileTheObjectIsBeingBuilt) {
    BeginObject3D(1);
    Triangle(0, 0x0000FF);
    DrawObjectFrame3D(1, 0);
    DrawObject3D(1, 0, 0, 0, 0);
    EXPECT_EQ(CountPixels(0), kWidth * kHeight);
    EndObject3D();
    DrawObjectFrame3D(1, 0);
    EXPECT_TRUE(IsRed(Centre()));
}

// A thousand rebuilds reuse the freed batches and the mesh's arrays. The batch count and the
// capacities stay the same, and the free list never exceeds the batches that exist.
TEST_F(Drawing, RebuildingASlotReusesItsBatchesAndMemory) {
    SetNormalMode3D(2);
    BuildTriangle(5, 0x0000FF);
    const int batches = swr::gRenderContext.batches.count;
    const MeshObjectX& m = Ctx().Slot(5)->meshes.items[0];
    const int frameCapacity = m.frames.capacity, packedCapacity = m.frames.items[0].packed.capacity;
    for (int i = 0; i < 1000; ++i) {
        BuildTriangle(5, 0x0000FF + static_cast<std::uint32_t>(i));
        if (i % 100 == 0) DrawObjectFrame3D(5, 0);
    }
    EXPECT_EQ(swr::gRenderContext.batches.count, batches);
    EXPECT_EQ(m.frames.capacity, frameCapacity);
    EXPECT_EQ(m.frames.items[0].packed.capacity, packedCapacity);
    EXPECT_LE(FreeMeshBatchCount(), batches);
}

}  // namespace
