// Mesh records: the growth of their arrays, emptying with and without
// release, copying, the colour conversion and the normal table.
#include "objects3d/mesh_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "objects3d/mesh_object_x.h"
#include "tests/objects3d/objects3d_test_support.h"

namespace {

using objects3dtest::GrownCapacity;

// The first append allocates kGrowArrayMinCapacity slots, and filling up to that count does not
// grow the array. One more append grows it as GrownCapacity says; from 512 that is 640, a quarter
// more.
TEST(MeshArrays, GrowToTheMinimumThenInSteps) {
    GrowArray<BuildVertex> a;
    a.Append(BuildVertex{});
    EXPECT_EQ(a.capacity, build::kGrowArrayMinCapacity);
    const int minimum = build::kGrowArrayMinCapacity;
    while (a.count < minimum) a.Append(BuildVertex{});
    EXPECT_EQ(a.capacity, minimum);
    a.Append(BuildVertex{});
    EXPECT_EQ(a.capacity, GrownCapacity(minimum + 1));
    if (minimum == 512) {
        EXPECT_EQ(a.capacity, 640);
    }
}

// A mesh of two frames of three items each, with bounds.
MeshObjectX TwoFrameMesh() {
    // Item i of each frame has x byte i, and frame f has x offset f. BuildRenderData records one
    // batch per frame, which gives the two batchIds used below.
    MeshObjectX m;
    for (int f = 0; f < 2; ++f) {
        MeshGroup g;
        for (int i = 0; i < 3; ++i) g.packed.Append(PackedVertex{std::uint8_t(i), 0, 0, 0, 0, 0, 0});
        g.offset[0] = static_cast<float>(f);
        g.scale[0] = g.scale[1] = g.scale[2] = 1.0f;
        m.frames.Append(g);
    }
    m.colourTable.Append(0x0000FF);
    m.uList.Append(0.5f);
    m.vList.Append(0.25f);
    m.BuildRenderData();
    return m;
}

// Clear(0) zeroes every count but keeps every capacity. This includes the packed array of frame
// 0's slot, which stays readable although frames.count is 0. It also drops the batches and
// normalsReady.
TEST(MeshObject, ClearWithoutReleaseKeepsTheBlocksForReuse) {
    MeshObjectX m = TwoFrameMesh();
    const int frameCapacity = m.frames.capacity, packedCapacity = m.frames.items[0].packed.capacity;
    m.Clear(0);
    EXPECT_EQ(m.frames.count, 0);
    EXPECT_EQ(m.frames.capacity, frameCapacity);
    EXPECT_EQ(m.frames.items[0].packed.count, 0);
    EXPECT_EQ(m.frames.items[0].packed.capacity, packedCapacity);
    EXPECT_EQ(m.colourTable.count + m.uList.count + m.vList.count + m.firstFrameTriangles.count, 0);
    EXPECT_GT(m.colourTable.capacity, 0);
    EXPECT_EQ(m.batchIds.count, 0);
    EXPECT_EQ(m.normalsReady, 0);
}

// Clear(1) frees the storage of every array, so all capacities fall to zero.
TEST(MeshObject, ClearWithReleaseFreesEverything) {
    MeshObjectX m = TwoFrameMesh();
    m.normalsReady = 1;
    m.Clear(1);
    EXPECT_EQ(m.frames.capacity + m.colourTable.capacity + m.uList.capacity + m.vList.capacity, 0);
    EXPECT_EQ(m.firstFrameTriangles.capacity + m.batchIds.count + m.normalsReady, 0);
}

// Clearing returns both batches to the free list. The next mesh recorded takes them back, so the
// renderer's batch list does not grow.
TEST(MeshObject, ClearGivesTheBatchesBackForTheNextRecording) {
    MeshObjectX m = TwoFrameMesh();
    ASSERT_EQ(m.batchIds.count, 2);
    const int before = FreeMeshBatchCount(), batches = swr::gRenderContext.batches.count;
    m.Clear(0);
    EXPECT_EQ(FreeMeshBatchCount(), before + 2);
    MeshObjectX other = TwoFrameMesh();
    EXPECT_EQ(swr::gRenderContext.batches.count, batches);
    EXPECT_EQ(FreeMeshBatchCount(), before);
}

// CopyFrom replaces b's two packed items and its build vertices with a's, and takes a's offset and
// scale. It keeps b's own radius and centre.
TEST(MeshGroup, CopyFromTakesItemsOffsetAndScaleButNotTheBounds) {
    MeshGroup a, b;
    a.packed.Append(PackedVertex{1, 2, 3, 4, 5, 6, 7});
    a.buildVertices.Append(BuildVertex{});
    a.offset[1] = 9;
    a.scale[2] = 2;
    a.radius = 5;
    a.centre[0] = 1;
    b.radius = 3;
    b.centre[0] = 4;
    b.packed.Append(PackedVertex{});
    b.packed.Append(PackedVertex{});
    b.CopyFrom(a);
    EXPECT_EQ(b.packed.count, 1);
    EXPECT_EQ(b.packed.items[0].colourIndex, 7);
    EXPECT_EQ(b.buildVertices.count, 1);
    EXPECT_EQ(b.offset[1], 9.0f);
    EXPECT_EQ(b.scale[2], 2.0f);
    EXPECT_EQ(b.radius, 3.0f);
    EXPECT_EQ(b.centre[0], 4.0f);
}

// The copy owns separate item storage and has no batches, so it reports them stale. Moving empties
// the source.
TEST(MeshObject, ACopyHasItsOwnFramesAndNoBatches) {
    MeshObjectX m = TwoFrameMesh();
    MeshObjectX copy(m);
    EXPECT_EQ(copy.frames.count, 2);
    EXPECT_EQ(copy.frames.items[1].offset[0], 1.0f);
    EXPECT_NE(copy.frames.items[0].packed.items, m.frames.items[0].packed.items);
    EXPECT_EQ(copy.batchIds.count, 0);
    EXPECT_TRUE(copy.BatchesStale());
    MeshObjectX moved(std::move(copy));
    EXPECT_EQ(moved.frames.count, 2);
    EXPECT_EQ(copy.frames.count, 0);
}

// Item {10, 20, 30, 200, 250, 161, 9} has scale 1 and offset 0, so its x decodes to 10. Normal and
// tangent indices of 200 and 250 lie past the table and fall back to entry 0, while 161 is used as
// is. Colour index 9 is past the one-entry table and decodes as white.
TEST(MeshObject, DecodingGuardsEveryIndex) {
    MeshObjectX m;
    MeshGroup g;
    g.scale[0] = g.scale[1] = g.scale[2] = 1.0f;
    g.packed.Append(PackedVertex{10, 20, 30, 200, 250, 161, 9});
    m.frames.Append(g);
    m.colourTable.Append(0x0000FF);
    const BuildVertex v = m.DecodeItem(m.frames.items[0], 0);
    EXPECT_EQ(v.x, 10.0f);
    EXPECT_EQ(v.nx, PackedNormalTable[0][0]);  // 200: past the table
    EXPECT_EQ(v.tx, PackedNormalTable[0][0]);
    EXPECT_EQ(v.bx, PackedNormalTable[161][0]);
    EXPECT_EQ(v.u, 0.0f);  // no u, v lists
    EXPECT_EQ(v.v, 0.0f);
    EXPECT_EQ(v.colour, kCodeWhite);  // colour index past the table
    EXPECT_EQ(v.r + v.g + v.b, 3.0f);
}

// Colours are read with red in the low byte, so 0x804020 gives r = 0x20/255 and b = 0x80/255.
// Values from 0xFFFFFFFC up, which include -4 as a 32-bit integer, are white. 0xFFFFFFFB is an
// ordinary colour with r = 251/255.
TEST(VertexColour, MinusFourAndTheCodesAreWhite) {
    const struct {
        std::uint32_t colour;
        float r, g, b;
    } cases[] = {{0x0000FF, 1, 0, 0}, {0x00FF00, 0, 1, 0}, {0x804020, 32 / 255.0f, 64 / 255.0f, 128 / 255.0f},
                 {0xFFFFFFFC, 1, 1, 1}, {0xFFFFFFFF, 1, 1, 1}, {0xFFFFFFFB, 251 / 255.0f, 1, 1}};
    for (const auto& c : cases) {
        BuildVertex v{};
        SetVertexColour(v, c.colour);
        EXPECT_EQ(v.colour, c.colour);
        EXPECT_FLOAT_EQ(v.r, c.r) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(v.g, c.g) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(v.b, c.b) << std::hex << c.colour;
    }
}

// Every entry has unit length and maps back to its own index. The zero vector maps to entry 0, and
// +z maps to entry 5.
TEST(PackedNormalTable, HoldsTheUnitVectorsInTheirOrder) {
    EXPECT_FLOAT_EQ(PackedNormalTable[0][0], -0.525731f);
    EXPECT_FLOAT_EQ(PackedNormalTable[0][2], 0.850651f);
    EXPECT_FLOAT_EQ(PackedNormalTable[161][0], -0.688191f);
    EXPECT_FLOAT_EQ(PackedNormalTable[161][2], -0.425325f);
    for (int i = 0; i < kPackedNormalCount; ++i) {
        const float* t = PackedNormalTable[i];
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0f, 1e-5f) << i;
        EXPECT_EQ(NearestPackedNormal(t[0], t[1], t[2]), i);
    }
    EXPECT_EQ(NearestPackedNormal(0, 0, 0), 0);
    EXPECT_EQ(NearestPackedNormal(0, 0, 1), 5);
}

// A mesh normal's squared length is summed in double precision; summed in
// float, the first vector below passes the threshold (1.00000001e-7) and the
// second is divided by a length one step off, which moves it across a tie.
TEST(MeshNormals, TheSquaredLengthIsSummedInDouble) {
    const struct {
        const char* what;
        float x, y, z;
        bool normalised;
        int index;  // of the table entry nearest to the result
    } cases[] = {
        {"just below the threshold", -0.0003144735819660127f, 2.937871431640815e-05f, -1.559661359351594e-05f, false, 9},
        {"beside a tie", 0.745366871f, -0.22831884f, -0.608283937f, true, 66},
        {"a long one", 0.0f, 0.0f, 2.0f, true, 5},
        {"zero", 0.0f, 0.0f, 0.0f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float x = c.x, y = c.y, z = c.z;
        NormaliseVector(x, y, z);
        const double squared = static_cast<double>(c.x) * c.x + static_cast<double>(c.y) * c.y +
                               static_cast<double>(c.z) * c.z;
        // Unnormalised cases are compared against themselves divided by 1, and the rest against
        // the float square root of the double sum. Equality is exact, so a one-step difference
        // fails.
        const float length = c.normalised ? std::sqrt(static_cast<float>(squared)) : 1.0f;
        EXPECT_EQ(x, c.x / length);
        EXPECT_EQ(y, c.y / length);
        EXPECT_EQ(z, c.z / length);
        EXPECT_EQ(NearestPackedNormal(x, y, z), c.index);
    }
}

}  // namespace
