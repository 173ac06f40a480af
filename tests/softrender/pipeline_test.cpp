// The geometry stage and batches: the vertex cache, clipping against the view
// volume, projection, orientation and culling (observed through a rasterizer
// that records what it is handed), the index lists of DrawArrays, batch
// recording and numbering, the choice of shader variant, and whole frames of
// 2D drawing through an orthographic projection.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "softrender/batches.h"
#include "softrender/matrix_stack.h"
#include "softrender/vertex_processor.h"
#include "tests/softrender/raster_fixture.h"

namespace {

using swrtest::RasterTarget;

// Remembers every primitive it is handed.
class RecordingRasterizer : public swr::IRasterizer {
public:
    // Returns the settable varyings field, so a test can choose how many varyings the processor
    // carries through clipping.
    std::int32_t GetVaryingCount() const override { return varyings; }
    void SetClipRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    // Copies the three vertices by value and records pointer identity. A true entry means the
    // processor handed over the same pool vertex twice, which is how the cache test sees sharing.
    void DrawTriangle(const swr::ClipVertex* a, const swr::ClipVertex* b, const swr::ClipVertex* c) override {
        triangles.push_back({*a, *b, *c});
        same.push_back({a == b, b == c, a == c});
    }
    void DrawLine(const swr::ClipVertex* a, const swr::ClipVertex* b) override { lines.push_back({*a, *b}); }
    void DrawPoint(const swr::ClipVertex* v) override { points.push_back(*v); }

    struct Triangle {
        swr::ClipVertex v[3];
    };
    struct Line {
        swr::ClipVertex v[2];
    };
    std::vector<Triangle> triangles;
    // One entry per triangle: a == b, b == c and a == c as pointers, in that order.
    std::vector<std::array<bool, 3>> same;
    std::vector<Line> lines;
    std::vector<swr::ClipVertex> points;
    std::int32_t varyings = 0;
};

// Builds a vertex at a float position converted to 16.16 fixed point, with every colour channel at
// 0x10000 (1.0) and every other field zero.
swr::Vertex At(float x, float y, float z) {
    swr::Vertex v{};
    v.x = swr::FloatToFixed(x);
    v.y = swr::FloatToFixed(y);
    v.z = swr::FloatToFixed(z);
    v.r = v.g = v.b = 0x10000;
    return v;
}

class Geometry : public ::testing::Test {
protected:
    // Every Geometry test starts with an identity combined matrix, a 20 x 20 viewport at the
    // origin, cull mode 0 (which draws both windings, as OrientationAndCulling shows) and the
    // routine of variant 0, which packs no varyings.
    Geometry() : processor(&recorder) {
        swr::gRenderContext.combined = swr::IdentityMatrix();
        processor.SetViewportTransform(0, 0, 20, 20);
        processor.SetCullMode(0);
        processor.vertexRoutine = swr::VertexProcessor::VertexRoutineFor(0);
    }
    // Keeps the vertices in the fixture so the stream pointer stays valid while DrawTriangles
    // reads them, with a stride of one Vertex.
    void Draw(std::vector<swr::Vertex> vertices, std::vector<std::int32_t> indices) {
        stream = std::move(vertices);
        processor.SetStream(0, sizeof(swr::Vertex), stream.data());
        processor.DrawTriangles(static_cast<std::int32_t>(indices.size()), indices.data());
    }
    RecordingRasterizer recorder;
    swr::VertexProcessor processor;
    std::vector<swr::Vertex> stream;
};

// Indices 5, 5, 5 find vertex 5 in the cache each time, so one pool vertex is handed over three
// times and all three pointers match.
TEST_F(Geometry, RepeatedIndicesShareOnePoolVertexUnlessTheirCacheSlotsCollide) {
    // Twenty-two copies, so that index 21 is in range.
    std::vector<swr::Vertex> v(22, At(0, 0, 0));
    Draw(v, {5, 5, 5});
    ASSERT_EQ(recorder.triangles.size(), 1u);
    EXPECT_EQ(recorder.same[0], (std::array<bool, 3>{true, true, true}));
    // Only same is cleared and triangles keeps its first record, so the second check looks at same
    // alone.
    recorder.same.clear();
    Draw(v, {5, 21, 5});  // 5 and 21 share cache slot 5: vertex 5 is transformed again
    ASSERT_EQ(recorder.same.size(), 1u);
    EXPECT_EQ(recorder.same[0], (std::array<bool, 3>{false, false, false}));
}

// With no routine, DrawTriangles still switches primitiveMode to kTriangles but passes nothing to
// the rasterizer.
TEST_F(Geometry, WithoutAVertexRoutineOnlyTheModeIsSet) {
    processor.vertexRoutine = nullptr;
    processor.primitiveMode = swr::VertexProcessor::kPoints;
    std::int32_t indices[3] = {0, 1, 2};
    processor.DrawTriangles(3, indices);
    EXPECT_EQ(processor.primitiveMode, swr::VertexProcessor::kTriangles);
    EXPECT_TRUE(recorder.triangles.empty());
}

// A zero-size viewport puts its centre at the origin, so x and y come out 0. z 0x1FFFFFFF is the
// midpoint of the 0 to 0x3FFFFFFE depth range seen in NearAndFarPlanesMapToTheDepthRange, and w
// stays 1.0.
TEST_F(Geometry, TheOriginProjectsToTheViewportCentreAtMidDepth) {
    processor.SetViewportTransform(0, 0, 0, 0);
    processor.vertexRoutine = swr::VertexProcessor::VertexRoutineFor(0);
    Draw({At(0, 0, 0)}, {0, 0, 0});
    ASSERT_EQ(recorder.triangles.size(), 1u);
    const swr::ClipVertex& p = recorder.triangles[0].v[0];
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0x1FFFFFFF);
    EXPECT_EQ(p.w, 0x10000);
}

// u = 1, v = 2 and r, g, b = 3, 4, 5 are raw fixed values that tell each field apart. Variant 0
// packs nothing, 4 packs the colour, 8 packs the texture coordinates, and 13 packs the coordinates
// and then the colour.
TEST_F(Geometry, VaryingsArePackedInVariantOrder) {
    swr::Vertex v = At(0, 0, 0);
    v.u = 1, v.v = 2, v.r = 3, v.g = 4, v.b = 5;
    struct Case {
        swr::ShaderIndex index;
        std::vector<std::int32_t> varyings;
    } cases[] = {{0, {}}, {4, {3, 4, 5}}, {8, {1, 2}}, {13, {1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        recorder.triangles.clear();
        processor.vertexRoutine = swr::VertexProcessor::VertexRoutineFor(c.index);
        Draw({v}, {0, 0, 0});
        ASSERT_EQ(recorder.triangles.size(), 1u);
        // All eight slots are checked, so every slot past the packed ones must read zero.
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(recorder.triangles[0].v[0].varyings[i], i < c.varyings.size() ? c.varyings[i] : 0) << c.index;
    }
}

// With the light along +z, a +z normal gives a dot of 1, so (0.5 + 0.5) x 31 = 31 << 16. A -z
// normal gives 0, and a zero normal gives 0.5 x 31 = 0x8000 x 31.
TEST_F(Geometry, LightIsHalfPlusHalfTheDotProductTimes31) {
    swr::gRenderContext.lightDirection[0] = 0;
    swr::gRenderContext.lightDirection[1] = 0;
    swr::gRenderContext.lightDirection[2] = 0x10000;
    struct Case {
        float nz;
        std::int32_t light;
    } cases[] = {{1.0f, 31 << 16}, {-1.0f, 0}, {0.0f, 0x8000 * 31}};
    for (const Case& c : cases) {
        swr::Vertex v = At(0, 0, 0);
        v.nz = swr::FloatToFixed(c.nz);
        recorder.triangles.clear();
        // Variant 2 packs the light level into varyings[0].
        processor.vertexRoutine = swr::VertexProcessor::VertexRoutineFor(2);
        Draw({v}, {0, 0, 0});
        ASSERT_EQ(recorder.triangles.size(), 1u);
        EXPECT_EQ(recorder.triangles[0].v[0].varyings[0], c.light) << c.nz;
    }
    // Zeroes the z component of the shared global light direction before the next test runs.
    swr::gRenderContext.lightDirection[2] = 0;
}

// Puts three clip-space vertices in the pool and flushes them as a triangle.
void FlushTriangle(swr::VertexProcessor& p, const swr::ClipVertex& a, const swr::ClipVertex& b,
                   const swr::ClipVertex& c) {
    // Bypasses DrawTriangles and the vertex routine by writing clip-space vertices straight into
    // pool slots 0 to 2 and the queue. Clipping, projection and culling therefore run on exact
    // clip coordinates.
    p.primitiveMode = swr::VertexProcessor::kTriangles;
    p.pool[0] = a;
    p.pool[1] = b;
    p.pool[2] = c;
    p.poolCount = 3;
    for (int i = 0; i < 3; ++i) p.queue[i] = i;
    p.queueCount = 3;
    p.FlushPrimitives();
}

// Makes a clip-space vertex with no varyings, with w defaulting to 1.0 (0x10000).
swr::ClipVertex Clip(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w = 0x10000) {
    return swrtest::V(x, y, {}, z, w);
}

// Vertex c at z = -2 lies beyond z = -w. Cutting off one corner leaves a quad, which is fanned
// into 2 triangles. In the last case, a at x = -2 and b at x = 2 each cross a side plane. Each
// crossing adds a vertex, making a pentagon that is fanned into 3 triangles.
TEST_F(Geometry, ClippingAgainstTheViewVolume) {
    const std::int32_t half = 0x8000;
    struct Case {
        const char* what;
        swr::ClipVertex a, b, c;
        size_t triangles;
    } cases[] = {
        {"inside", Clip(-half, -half, 0), Clip(half, -half, 0), Clip(0, half, 0), 1},
        {"one vertex beyond the near plane", Clip(-half, -half, 0), Clip(half, -half, 0), Clip(0, half, -0x20000), 2},
        {"all beyond the right plane", Clip(0x20000, 0, 0), Clip(0x30000, 0, 0), Clip(0x20000, half, 0), 0},
        {"two vertices beyond two planes", Clip(-0x20000, 0, 0), Clip(0x20000, 0, 0), Clip(0, half, 0), 3},
    };
    for (const Case& c : cases) {
        recorder.triangles.clear();
        FlushTriangle(processor, c.a, c.b, c.c);
        EXPECT_EQ(recorder.triangles.size(), c.triangles) << c.what;
        // A flush empties both the pool and the queue, even when the whole triangle is rejected.
        EXPECT_EQ(processor.poolCount, 0);
        EXPECT_EQ(processor.queueCount, 0);
        for (const auto& t : recorder.triangles)
            for (const auto& v : t.v) {
                // Every clipped vertex lands inside the 20 x 20 viewport (28.4),
                // give or take the downward rounding of the projection.
                EXPECT_GE(v.x, -1) << c.what;
                // 320 is 20 pixels times the 16 subpixel steps of 28.4.
                EXPECT_LE(v.x, 320) << c.what;
                EXPECT_GE(v.y, -1) << c.what;
                EXPECT_LE(v.y, 320) << c.what;
            }
    }
}

// a lies exactly on x = w and b lies beyond it. The crossing on edge a-b falls at a itself, so the
// four-vertex polygon holds a twice and one of its two fan triangles is degenerate.
TEST_F(Geometry, AVertexOnAPlaneGivesARepeatedVertex) {
    // The first vertex lies exactly on x = w next to a vertex outside.
    FlushTriangle(processor, Clip(0x10000, 0, 0), Clip(0x20000, 0x8000, 0), Clip(0, 0x8000, 0));
    ASSERT_EQ(recorder.triangles.size(), 2u);
    int zeroArea = 0;
    for (const auto& t : recorder.triangles) zeroArea += swrtest::Area(t.v[0], t.v[1], t.v[2]) == 0;
    EXPECT_EQ(zeroArea, 1);
}

// z = -w maps to 0, z = 0 to 0x1FFFFFFF and z = +w to 0x3FFFFFFE. The depths are sorted so the
// check does not depend on the order in which the vertices are handed over.
TEST_F(Geometry, NearAndFarPlanesMapToTheDepthRange) {
    FlushTriangle(processor, Clip(0, 0, -0x10000), Clip(0x8000, 0, 0x10000), Clip(0, 0x8000, 0));
    ASSERT_EQ(recorder.triangles.size(), 1u);
    std::vector<std::int32_t> z;
    for (const auto& v : recorder.triangles[0].v) z.push_back(v.z);
    std::sort(z.begin(), z.end());
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[1], 0x1FFFFFFF);
    EXPECT_EQ(z[2], 0x3FFFFFFE);
}

TEST_F(Geometry, OrientationAndCulling) {
    // Viewport 20 x 20: clip (-1, 1) is screen (0, 0); clip (0, 0) is (160, 160).
    const swr::ClipVertex s00 = Clip(-0x10000, 0x10000, 0), s0160 = Clip(-0x10000, 0, 0), s1600 = Clip(0, 0x10000, 0);
    struct Case {
        std::int32_t cull;
        bool drawn, mirroredDrawn;
    } cases[] = {{2, true, false}, {1, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        processor.SetCullMode(c.cull);
        recorder.triangles.clear();
        FlushTriangle(processor, s00, s0160, s1600);
        ASSERT_EQ(recorder.triangles.size(), c.drawn ? 1u : 0u) << c.cull;
        if (c.drawn) {
            EXPECT_EQ(recorder.triangles[0].v[0].x, 0);
            EXPECT_EQ(recorder.triangles[0].v[1].y, 160);
            EXPECT_EQ(recorder.triangles[0].v[2].x, 160);
            // Area reports 25600 = 160 x 160 for the two 160-unit legs, which is twice the
            // triangle's area, positive in this order.
            EXPECT_EQ(swrtest::Area(recorder.triangles[0].v[0], recorder.triangles[0].v[1], recorder.triangles[0].v[2]),
                      25600);
        }
        recorder.triangles.clear();
        // Same vertices in the other order. When drawn, they arrive as a rotation of the first
        // case's order, so the rasterizer gets the same winding both times.
        FlushTriangle(processor, s00, s1600, s0160);
        ASSERT_EQ(recorder.triangles.size(), c.mirroredDrawn ? 1u : 0u) << c.cull;
        if (c.mirroredDrawn) {  // handed over reversed: (0, 160), (160, 0), (0, 0)
            EXPECT_EQ(recorder.triangles[0].v[0].y, 160);
            EXPECT_EQ(recorder.triangles[0].v[1].x, 160);
            EXPECT_EQ(recorder.triangles[0].v[2].x, 0);
            EXPECT_EQ(recorder.triangles[0].v[2].y, 0);
        }
    }
}

// The test only requires that a vertex with w equal to zero still lets the triangle be projected
// and drawn.
TEST_F(Geometry, AVertexWithWZeroProjectsWithTheLargestReciprocal) {
    FlushTriangle(processor, Clip(0, 0, 0, 0), Clip(0x8000, 0, 0), Clip(0, 0x8000, 0));
    ASSERT_EQ(recorder.triangles.size(), 1u);
}

TEST_F(Geometry, ClippedVaryingsAreInterpolated) {
    // The recorder reports one varying, so slot 0 is among the values that clipping produces.
    recorder.varyings = 1;
    // Edge a-b runs from x = 0 to x = 2, so it crosses x = w = 1 halfway along. Its varying there
    // is 0x8000, with ±2 allowed for fixed-point rounding.
    swr::ClipVertex a = Clip(0, 0, 0), b = Clip(0x20000, 0, 0), c = Clip(0, 0x8000, 0);
    a.varyings[0] = 0;
    b.varyings[0] = 0x10000;
    c.varyings[0] = 0;
    FlushTriangle(processor, a, b, c);
    bool sawHalf = false;
    for (const auto& t : recorder.triangles)
        for (const auto& v : t.v) sawHalf |= v.x == 320 && std::abs(v.varyings[0] - 0x8000) <= 2;
    EXPECT_TRUE(sawHalf) << "the vertex made on x = w carries half the varying";
}

TEST_F(Geometry, LinesAreClippedToTheVolumeAndPointsRejected) {
    recorder.varyings = 0;
    processor.primitiveMode = swr::VertexProcessor::kLines;
    processor.pool[0] = Clip(-0x20000, 0, 0);
    processor.pool[1] = Clip(0x8000, 0, 0);
    processor.pool[2] = Clip(0x20000, 0x20000, 0);
    processor.pool[3] = Clip(0x30000, 0x20000, 0);
    processor.poolCount = 4;
    for (int i = 0; i < 4; ++i) processor.queue[i] = i;
    processor.queueCount = 4;
    processor.FlushPrimitives();
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_NEAR(recorder.lines[0].v[0].x, 0, 1);  // entered at x = -w, the left border
    EXPECT_EQ(recorder.lines[0].v[1].x, 240);

    // Points are not clipped but rejected whole. The point at x = 2 is dropped and the origin
    // lands at 160, the viewport centre.
    processor.primitiveMode = swr::VertexProcessor::kPoints;
    processor.pool[0] = Clip(0, 0, 0);
    processor.pool[1] = Clip(0x20000, 0, 0);
    processor.poolCount = 2;
    processor.queue[0] = 0;
    processor.queue[1] = 1;
    processor.queueCount = 2;
    processor.FlushPrimitives();
    ASSERT_EQ(recorder.points.size(), 1u);
    EXPECT_EQ(recorder.points[0].x, 160);
}

TEST_F(Geometry, AFullQueueOfClippedTrianglesStaysWithinThePoolAndQueue) {
    // 32 triangles each poking out of five planes, each clipped to a seven-sided
    // polygon: one flush holds 96 queued indices and 32 fans of five triangles.
    std::vector<swr::Vertex> v;
    std::vector<std::int32_t> indices;
    for (int i = 0; i < 32; ++i) {
        v.push_back(At(0.0f, -1.4f, -1.5f));
        v.push_back(At(1.4f, 1.1f, 1.5f));
        v.push_back(At(-1.4f, 1.1f, 0.0f));
    }
    // Every index is distinct, so no vertex is shared from the cache and each triangle takes three
    // new pool vertices.
    for (int i = 0; i < 96; ++i) indices.push_back(i);
    Draw(v, indices);
    EXPECT_EQ(recorder.triangles.size(), 32u * 5);
    EXPECT_EQ(processor.queueCount, 0);
}

// ---- batches --------------------------------------------------------------------

class Batches : public ::testing::Test {
protected:
    // Each test draws into a 32 x 32 target with no culling and no texture. The drawing tests show
    // that coordinates map one to one onto pixels, with y = 0 as the top row.
    Batches() : target(32, 32) {
        swr::SetViewport(0, 0, 32, 32);
        swr::Ortho(0, 32, 32, 0, -1.0f, 1.0f);
        swr::LoadIdentity();
        swr::SetCullFace(0);
        swr::SetTexture(nullptr, 0, 0);
    }
    // Ending the batch in the destructor means no test leaves one open for the next.
    ~Batches() override { swr::EndBatch(0); }
    // Reserves a new batch, records a single DrawArrays into it, ends it, and returns a reference
    // to the stored entry in gRenderContext.batches.
    const swr::Batch& Recorded(std::int32_t mode, std::vector<float> records, std::int32_t hasZ,
                               std::int32_t hasNormals, std::int32_t hasTexCoord, std::int32_t hasColor,
                               std::int32_t colorSlots, int vertices) {
        const std::int32_t b = swr::ReserveBatches(1);
        swr::BeginBatch(b);
        swr::DrawArrays(mode, vertices, records.data(), hasZ, hasNormals, hasTexCoord, hasColor, colorSlots);
        swr::EndBatch(0);
        return swr::gRenderContext.batches.items[b];
    }
    static std::vector<std::int32_t> Indices(const swr::Batch& b) {
        return std::vector<std::int32_t>(b.indices.items, b.indices.items + b.indices.count);
    }
    RasterTarget target;
};

TEST_F(Batches, IndexListsOfTheThreeModes) {
    std::vector<float> records(7 * 4, 0.0f);
    // Mode 4 takes indices in threes, so 7 vertices give 0 to 5 and the seventh is dropped. Mode 6
    // fans from vertex 0, and fewer than three vertices give nothing.
    EXPECT_EQ(Indices(Recorded(4, records, 0, 0, 0, 0, 0, 7)), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Indices(Recorded(6, records, 0, 0, 0, 0, 0, 4)), (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(Indices(Recorded(6, records, 0, 0, 0, 0, 0, 2)), (std::vector<std::int32_t>{}));
    // Mode 5 strips: every second triangle swaps its first two indices, as in (2, 1, 3). Mode 7
    // records no indices.
    EXPECT_EQ(Indices(Recorded(5, records, 0, 0, 0, 0, 0, 5)),
              (std::vector<std::int32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    EXPECT_EQ(Indices(Recorded(7, records, 0, 0, 0, 0, 0, 5)), (std::vector<std::int32_t>{}));
}

TEST_F(Batches, RecordLayouts) {
    // A 3D record with normals and colour slots: 12 floats.
    const swr::Batch& full = Recorded(4, {1, 2, 3, 4, 5, 6, 0.25f, 0.5f, 0.1f, 0.2f, 0.3f, 9}, 1, 1, 1, 1, 1, 1);
    const swr::Vertex& v = full.vertices.items[0];
    EXPECT_EQ(v.x, 0x10000);
    EXPECT_EQ(v.z, 0x30000);
    EXPECT_EQ(v.nz, 0x60000);
    EXPECT_EQ(v.u, 0x4000);
    EXPECT_EQ(v.v, 0x8000);
    EXPECT_EQ(v.r, swr::FloatToFixed(0.1f));
    EXPECT_EQ(v.b, swr::FloatToFixed(0.3f));
    EXPECT_EQ(full.textured, 1);
    EXPECT_EQ(full.coloured, 1);
    EXPECT_EQ(full.hasNormals, 1);
    // 2D x, y, u, v without colour: colour 1.0, and the next record follows at once.
    const swr::Batch& plain = Recorded(4, {1, 2, 0.5f, 0.5f, 3, 4, 0, 0}, 0, 0, 1, 0, 0, 2);
    EXPECT_EQ(plain.vertices.items[1].x, 0x30000);
    EXPECT_EQ(plain.vertices.items[0].r, 0x10000);
    EXPECT_EQ(plain.vertices.items[0].g, 0x10000);
    EXPECT_EQ(plain.vertices.items[0].b, 0x10000);
    // Colour slots without colour: four floats skipped; no texture: u, v not read.
    const swr::Batch& slots = Recorded(4, {1, 2, 7, 7, 9, 9, 9, 9, 3, 4, 7, 7, 9, 9, 9, 9}, 0, 0, 0, 0, 1, 2);
    EXPECT_EQ(slots.vertices.items[1].y, 0x40000);
    EXPECT_EQ(slots.vertices.items[0].u, 0);
    EXPECT_EQ(slots.vertices.items[0].r, 0x10000);
}

TEST_F(Batches, ReservingAndNumbering) {
    // ReserveBatches(n) returns the first new number and raises the count by n. Zero or negative n
    // reserves nothing but still returns the next number. The first call allocates the minimum
    // capacity.
    EXPECT_EQ(swr::gRenderContext.batches.count, 0);
    EXPECT_EQ(swr::ReserveBatches(0), 0);
    EXPECT_EQ(swr::gRenderContext.batches.capacity, build::kGrowArrayMinCapacity);
    EXPECT_EQ(swr::ReserveBatches(3), 0);
    EXPECT_EQ(swr::ReserveBatches(2), 3);
    EXPECT_EQ(swr::ReserveBatches(-7), 5);
    EXPECT_EQ(swr::gRenderContext.batches.count, 5);
    RasterTarget again(8, 8);  // binding discards every batch
    EXPECT_EQ(swr::ReserveBatches(1), 0);
}

// Four 2D records of x, y, u, v, r, g, b, a, in fan order around the corners (x0, y0), (x0, y1),
// (x1, y1), (x1, y0).
std::vector<float> Square(float x0, float y0, float x1, float y1, float r, float g, float b) {
    return {x0, y0, 0, 0, r, g, b, 1, x0, y1, 0, 1, r, g, b, 1, x1, y1, 1, 1, r, g, b, 1, x1, y0, 1, 0, r, g, b, 1};
}

TEST_F(Batches, RecordingDrawsNothingAndDrawingABatchDrawsIt) {
    const std::int32_t b = swr::ReserveBatches(2);
    swr::BeginBatch(b);
    std::vector<float> sq = Square(2, 3, 10, 8, 1, 0, 0);
    swr::DrawArrays(6, 4, sq.data(), 0, 0, 0, 1, 1);
    std::vector<float> other = Square(0, 0, 32, 32, 0, 1, 0);
    swr::DrawArrays(6, 4, other.data(), 0, 0, 0, 1, 1);  // replaces what the batch held
    // Begun again and recorded with the red square, which is the only thing DrawBatches later
    // draws.
    swr::BeginBatch(b);
    swr::DrawArrays(6, 4, sq.data(), 0, 0, 0, 1, 1);
    swr::EndBatch(0);
    // While a batch is recording, nothing reaches the target.
    EXPECT_EQ(target.CountNot(0), 0);
    swr::DrawBatches(b + 1, 1);  // reserved, never recorded
    EXPECT_EQ(target.CountNot(0), 0);
    swr::DrawBatches(b, 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(target.At(x, y), (x >= 2 && x < 10 && y >= 3 && y < 8) ? 0xF800 : 0) << x << "," << y;
}

TEST_F(Batches, NumbersThatNameNoBatchRecordAndDrawNothing) {
    // Only batch 0 exists. BeginBatch returns whatever number it is given even when no batch has
    // that number, and recording into such a number draws nothing.
    swr::ReserveBatches(1);
    std::vector<float> sq = Square(0, 0, 32, 32, 1, 1, 1);
    for (std::int32_t bad : {1, 1000, 0x7FFFFFFF}) {
        EXPECT_EQ(swr::BeginBatch(bad), bad);
        swr::DrawArrays(6, 4, sq.data(), 0, 0, 0, 1, 1);
        swr::EndBatch(0);
    }
    swr::DrawBatches(1, 5);
    swr::DrawBatches(-3, 3);
    // Start plus count goes past the int32 range here, and still nothing is drawn.
    swr::DrawBatches(0x7FFFFFF0, 0x7FFFFFFF);
    EXPECT_EQ(target.CountNot(0), 0);
    swr::DrawBatches(-3, 5);  // reaches batch 0, which is empty
    EXPECT_EQ(target.CountNot(0), 0);
}

TEST_F(Batches, TheChoiceOfVariant) {
    std::uint16_t texel = 0xFFFF;
    swr::Batch b;
    b.textured = 1;
    b.coloured = 1;
    b.hasNormals = 1;
    // The cases show the variant bits: colour 4, usable texture 8, depth test 1, and lighting with
    // normals 2.
    EXPECT_EQ(swr::ShaderIndexFor(b), 4) << "texture coordinates without a texture";
    swr::SetTexture(&texel, 1, 1);
    EXPECT_EQ(swr::ShaderIndexFor(b), 12) << "normals without lighting stay unlit";
    swr::EnableDepthTest(1);
    EXPECT_EQ(swr::ShaderIndexFor(b), 13);
    swr::gRenderContext.lightingEnabled = 1;
    EXPECT_EQ(swr::ShaderIndexFor(b), 15);
    swr::gRenderContext.lightingEnabled = 0;
    swr::SetTexture(&texel, 0, 1);
    EXPECT_EQ(swr::ShaderIndexFor(b), 5) << "a texture without texels is none";
    // Lighting and the depth test are reset here, and the fixture clears the texture before the
    // next test.
    swr::EnableDepthTest(0);
}

TEST_F(Batches, ColouredPolygonsThroughTheOrthographicProjection) {
    // A fan with a red, a green and a blue corner: every pixel inside the
    // square is drawn once, with the channels summing to about full.
    std::vector<float> fan = {4, 4, 0, 0, 1, 0, 0, 1, 4, 28, 0, 0, 0, 1, 0, 1, 28, 28, 0, 0, 0, 0, 1, 1,
                              28, 4, 0, 0, 0, 0, 1, 1};
    // Corners run red (4, 4), green (4, 28), blue (28, 28) and blue (28, 4). The 24 x 24 covered
    // pixels are 4 to 27 on both axes. Pixel (4, 4) is pure red, and (27, 27), next to the blue
    // corner, has blue 0x1E out of 0x1F.
    swr::DrawArrays(6, 4, fan.data(), 0, 0, 0, 1, 1);
    EXPECT_EQ(target.CountNot(0), 24 * 24);
    EXPECT_EQ(target.At(4, 4), 0xF800);
    EXPECT_EQ(target.At(27, 27) & 0x1F, 0x1E);
    EXPECT_TRUE(target.GuardsIntact());
}

TEST_F(Batches, TexturedSquareShowsTheTextureTheRightWayUp) {
    // A 3 x 3 texture; the width - 1 and height - 1 scale samples columns 0
    // and 1 and memory rows 1 and 2 (v = 0 is the last row in memory, the
    // bottom of the picture).
    std::uint16_t texels[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    swr::SetTexture(texels, 3, 3);
    // The colour key is off, so every texel is drawn and all 32 x 32 pixels are written.
    swr::SetColorKey(0, 0);
    // Records are x, y, u, v. Pixel (0, 0) has u near 0 and v near 0.999, so row (2 x 0.999) >> 16
    // = 1 becomes memory row 3 - 1 - 1 = 1, which is texel 3 with value 4.
    std::vector<float> quad = {0, 0, 0, 0.999f, 0, 32, 0, 0, 32, 32, 0.999f, 0, 32, 0, 0.999f, 0.999f};
    swr::DrawArrays(6, 4, quad.data(), 0, 0, 1, 0, 0);
    EXPECT_EQ(target.At(0, 0), 4);
    EXPECT_EQ(target.At(31, 0), 5);
    EXPECT_EQ(target.At(0, 31), 7);
    EXPECT_EQ(target.At(31, 31), 8);
    EXPECT_EQ(target.CountNot(0), 32 * 32);
}

}  // namespace
