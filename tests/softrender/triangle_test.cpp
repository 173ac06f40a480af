// Triangle scan conversion and interpolation on the affine path: the area
// reciprocal, edge set-up, gradients, the examples of coverage, the light and
// colour ramps, clipping and the row test.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "softrender/edge_walk.h"
#include "tests/softrender/raster_fixture.h"

namespace {

using swrtest::DrawAnyOrder;
using swrtest::DrawTriangle;
using swrtest::RasterTarget;
using swrtest::V;

// The reciprocal is close to 2^32 divided by the area: 16 gives exactly 2^28 and 65536 gives
// exactly 2^16, and the table pins the low bits. A zero area saturates to INT32_MAX, and a
// negative area mirrors its positive value.
TEST(AreaReciprocal, Values) {
    struct Case {
        std::int32_t area, reciprocal;
    } cases[] = {
        {16, 0x10000000},   {17, 0x0F0F0000},  {24, 0x0AAAAAB4},  {31, 0x08420FDB},
        {100, 0x028F5BAA},  {1000, 0x0041892A}, {65535, 0x0000FFFF}, {65536, 0x00010000},
        {2147483647, 2},    {0, 0x7FFFFFFF},   {-16, -0x10000000}, {-1000, -0x0041892A},
    };
    for (const Case& c : cases) EXPECT_EQ(swr::AreaReciprocal(c.area), c.reciprocal) << c.area;
}

TEST(EdgeWalk, SetUpAndStepOfAnEdge) {
    using S = swr::SlotSet<0, false>;
    swr::Gradients g{};
    swr::Edge e{};
    const std::int32_t none[swr::kSlotCount] = {};
    // Coordinates are in sixteenths of a pixel, and rows sample at multiples of 16. For y from 4
    // to 36 that means rows 1 (16) and 2 (32), so y is 1 and rowsLeft is 2. At y 16 the edge is at
    // x 20, which is 1.25 pixels, so the first column is 2. The slope of 32 over 32 gives xStep 1.
    ASSERT_TRUE(swr::SetupEdge<S>(e, V(8, 4), V(40, 36), none, g));
    EXPECT_EQ(e.y, 1);
    EXPECT_EQ(e.rowsLeft, 2);
    EXPECT_EQ(e.errorDenominator, 512);
    EXPECT_EQ(e.x, 2);
    EXPECT_EQ(e.error, 127);  // N = 1151 = 2 x 512 + 127
    EXPECT_EQ(e.xStep, 1);
    EXPECT_EQ(e.errorStep, 0);
    // One step reaches row 2, where the edge is at 36/16 = 2.25, so x becomes 3.
    swr::StepEdge<S, false>(e);
    EXPECT_EQ(e.y, 2);
    EXPECT_EQ(e.x, 3);
    EXPECT_EQ(e.rowsLeft, 1);

    // Advancing k rows at once lands where k single steps do.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> coord(-4000, 4000);
    for (int n = 0; n < 200; ++n) {
        swr::ClipVertex a = V(coord(rng), coord(rng)), b = V(coord(rng), coord(rng));
        if (a.y > b.y) std::swap(a, b);
        swr::Edge one{}, many{};
        swr::SetupEdge<S>(one, a, b, none, g);
        // Edges spanning fewer than two rows are skipped. For the rest, k = rowsLeft / 2 + 1; for
        // example, 10 rows give k = 6, which is always short of the edge's end.
        if (one.rowsLeft < 2) continue;
        many = one;
        const std::int32_t k = one.rowsLeft / 2 + 1;
        for (int i = 0; i < k; ++i) swr::StepEdge<S, false>(one);
        swr::AdvanceEdge<S, false>(many, k);
        EXPECT_EQ(one.x, many.x);
        EXPECT_EQ(one.error, many.error);
        EXPECT_EQ(one.y, many.y);
    }
}

TEST(Gradients, LightRampAndColourCorners) {
    const swr::ClipVertex v0 = V(0, 0, {0x10000, 0, 0, 0}), v1 = V(0, 128, {0, 0x10000, 0, 0}),
                          v2 = V(128, 0, {0, 0, 0x10000, 0xFF0000});
    const swr::ClipVertex* v[3] = {&v0, &v1, &v2};
    std::int32_t vals[3][swr::kSlotCount] = {};
    // Colour slots from the first three varyings, the light from the fourth.
    for (int i = 0; i < 3; ++i) swr::LoadSlots<6, false>(*v[i], vals[i]);
    swr::Gradients g{};
    // The vertices are 128 units (8 pixels) apart on each axis, so the doubled area is 128 × 128 =
    // 16384. Red falls by 0x10000 over 8 pixels in x and in y, giving -8192 per pixel. The light
    // rises by 0xFF0000 over 8 pixels, giving 0x1FE000 = 2088960.
    swr::BuildGradients<swr::SlotSet<6, false>>(g, v, vals, swr::AreaReciprocal(16384));
    // The colour and light slots follow kSlotVarying in the order red, green, blue, light.
    const int r = swr::kSlotVarying, gr = r + 1, b = r + 2, light = r + 3;
    EXPECT_EQ(g.dx[r], -8192);
    EXPECT_EQ(g.dy[r], -8192);
    EXPECT_EQ(g.dx[gr], 0);
    EXPECT_EQ(g.dy[gr], 8192);
    EXPECT_EQ(g.dx[b], 8192);
    EXPECT_EQ(g.dy[b], 0);
    EXPECT_EQ(g.dx[light], 2088960);  // 31.875 per pixel
    EXPECT_EQ(g.dy[light], 0);
}

TEST(TriangleAffine, LightRamp) {
    RasterTarget t(16, 16);
    // The light changes only along x, so every covered pixel of a column holds the same value,
    // ramp[x].
    DrawTriangle(2, V(0, 0, {0}), V(0, 128, {0}), V(128, 0, {0xFF0000}));
    const std::uint16_t ramp[8] = {0x0000, 0x18E3, 0x39E7, 0x5AEB, 0x7BEF, 0x9CF3, 0xBDF7, 0xDEFB};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Row y covers 8 - y pixels, because samples on the hypotenuse stay out; row 0 has
            // columns 0 to 7 and row 7 only column 0.
            const bool covered = y < 8 && x < 8 - y;
            EXPECT_EQ(t.At(x, y), covered ? ramp[x] : 0) << x << "," << y;
        }
}

TEST(TriangleAffine, ColourCorners) {
    RasterTarget t(16, 16);
    // Row 0 runs from the red corner toward the blue one, and column 0 from red toward green.
    DrawTriangle(4, V(0, 0, {0x10000, 0, 0}), V(0, 128, {0, 0x10000, 0}), V(128, 0, {0, 0, 0x10000}));
    const std::uint16_t row0[8] = {0xF800, 0xD803, 0xB807, 0x980B, 0x780F, 0x5813, 0x3817, 0x181B};
    const std::uint16_t column0[8] = {0xF800, 0xD8E0, 0xB9E0, 0x9AE0, 0x7BE0, 0x5CE0, 0x3DE0, 0x1EE0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.At(i, 0), row0[i]) << i;
        EXPECT_EQ(t.At(0, i), column0[i]) << i;
    }
    // 8 + 7 + ... + 1 = 36 covered pixels.
    EXPECT_EQ(t.CountNot(0), 36);
}

TEST(TriangleAffine, EqualVertexValuesGiveThatValueEverywhere) {
    RasterTarget t(16, 16);
    // The depth 0x12345678 is expected to be stored as its top 16 bits, 0x1234, and half-intensity
    // colours give 0x7BEF. The loops check only the inner part of the 12.5-pixel triangle.
    DrawTriangle(5, V(0, 0, {0x8000, 0x8000, 0x8000}, 0x12345678), V(0, 200, {0x8000, 0x8000, 0x8000}, 0x12345678),
                 V(200, 0, {0x8000, 0x8000, 0x8000}, 0x12345678));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12 - y; ++x) {
            EXPECT_EQ(t.At(x, y), 0x7BEF);
            EXPECT_EQ(t.DepthAt(x, y), 0x1234);
        }
}

// The pixels a triangle covers, as a list of (x, y).
TEST(TriangleCoverage, SmallExamples) {
    using P = std::vector<std::pair<int, int>>;
    // The expected pixels are listed in the order Covered returns them: by row, then by column.
    struct Case {
        const char* what;
        swr::ClipVertex a, b, c;
        P pixels;
    } cases[] = {
        {"area 15", V(0, 0), V(0, 5), V(3, 0), {}},
        {"area 16 covers its top-left vertex", V(0, 0), V(0, 4), V(4, 0), {{0, 0}}},
        {"one pixel", V(0, 0), V(0, 16), V(16, 0), {{0, 0}}},
        {"clockwise draws nothing", V(0, 0), V(16, 0), V(0, 16), {}},
        {"between two sample rows", V(0, 17), V(0, 31), V(100, 17), {}},
        {"top edge on a sample row is drawn, bottom vertex is not", V(0, 16), V(32, 48), V(64, 16),
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}}},
        {"a lone top vertex is a span of no width", V(32, 16), V(0, 48), V(64, 48), {{1, 2}, {2, 2}}},
        {"sample on the left edge in, on the right edge out", V(16, 0), V(16, 32), V(48, 32), {{1, 1}}},
        {"flat top", V(0, 0), V(0, 32), V(32, 0), {{0, 0}, {1, 0}, {0, 1}}},
        {"flat bottom", V(0, 0), V(0, 32), V(32, 32), {{0, 1}}},
    };
    for (const Case& c : cases) {
        RasterTarget t(8, 8);
        // Each case draws with shader 0 on a fresh 8 x 8 target, so coverage shows up as nonzero
        // pixels.
        DrawTriangle(0, c.a, c.b, c.c);
        EXPECT_EQ(t.Covered(), c.pixels) << c.what;
    }
}

TEST(TriangleCoverage, TranslationByWholePixelsAcrossTheOrigin) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> coord(-200, 200);
    for (int n = 0; n < 300; ++n) {
        const swr::ClipVertex a = V(coord(rng), coord(rng)), b = V(coord(rng), coord(rng)),
                              c = V(coord(rng), coord(rng));
        RasterTarget t(48, 48);
        // Moves a vertex by whole pixels (16 units each), so sample positions relative to the
        // edges do not change.
        auto shifted = [](swr::ClipVertex v, int dx, int dy) {
            v.x += 16 * dx;
            v.y += 16 * dy;
            return v;
        };
        DrawAnyOrder(0, shifted(a, 24, 24), shifted(b, 24, 24), shifted(c, 24, 24));
        std::vector<std::pair<int, int>> centred = t.Covered();
        t.Clear(0, 0xFFFF);
        DrawAnyOrder(0, shifted(a, 37, 29), shifted(b, 37, 29), shifted(c, 37, 29));
        std::vector<std::pair<int, int>> moved = t.Covered();
        // The moved triangle is cut at the right and bottom borders.
        std::vector<std::pair<int, int>> expected;
        // The two placements differ by (13, 5). Pixels pushed past 47 are dropped from the
        // expected list.
        for (auto [x, y] : centred)
            if (x + 13 < 48 && y + 5 < 48) expected.emplace_back(x + 13, y + 5);
        // Sorts by (y, x) to match the order of Covered.
        std::sort(expected.begin(), expected.end(), [](auto p, auto q) { return std::pair(p.second, p.first) < std::pair(q.second, q.first); });
        EXPECT_EQ(moved, expected) << n;
    }
}

TEST(TriangleCoverage, ClipRectangleKeepsThePixelsAndValuesInside) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::int32_t> coord(-100, 500), colour(0, 0x10000);
    for (int n = 0; n < 200; ++n) {
        swr::ClipVertex v[3];
        // Depth values reach up to 0x10000 << 12 = 0x10000000.
        for (auto& p : v) p = V(coord(rng), coord(rng), {colour(rng), colour(rng), colour(rng)}, colour(rng) << 12);
        RasterTarget t(32, 32);
        DrawAnyOrder(5, v[0], v[1], v[2]);
        std::vector<std::uint16_t> full(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) full[y * 32 + x] = t.At(x, y);
        t.Clear(0, 0xFFFF);
        // The clip covers x 7 to 19 and y 5 to 21. Pixels inside must equal the unclipped draw, so
        // clipping shifts neither coverage nor interpolated values.
        swr::SetViewport(7, 5, 13, 17);
        DrawAnyOrder(5, v[0], v[1], v[2]);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= 7 && x < 20 && y >= 5 && y < 22;
                ASSERT_EQ(t.At(x, y), inside ? full[y * 32 + x] : 0) << n << ": " << x << "," << y;
            }
    }
}

TEST(TriangleCoverage, RowMaskKeepsEvenRows) {
    RasterTarget t(8, 8);
    // The rasterizer is shared, so the mask is reset right after the draw.
    swrtest::Rasterizer().rowMask = 1;
    DrawTriangle(0, V(0, 0), V(0, 128), V(128, 0));
    swrtest::Rasterizer().rowMask = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(t.At(x, y), (y % 2 == 0 && x < 8 - y) ? 0xFFFF : 0) << x << "," << y;
}

TEST(TriangleDepth, EqualDepthPassesAndRewritesNearerStoredDepthBlocks) {
    RasterTarget t(4, 1);
    t.DepthAt(0, 0) = 0x2000;
    t.DepthAt(1, 0) = 0x1FFF;
    t.DepthAt(2, 0) = 0xFFFF;
    // The triangle's depth is stored as 0x2000, and smaller stored values act as nearer. Pixel 0
    // is equal and passes. Pixel 1 (0x1FFF) blocks the write. Pixel 2 (0xFFFF) is overwritten with
    // 0x2000.
    DrawTriangle(1, V(0, 0, {}, 0x20000000), V(0, 64, {}, 0x20000000), V(128, 0, {}, 0x20000000));
    EXPECT_EQ(t.At(0, 0), 0xFFFF);
    EXPECT_EQ(t.DepthAt(0, 0), 0x2000);
    EXPECT_EQ(t.At(1, 0), 0x0000);
    EXPECT_EQ(t.DepthAt(1, 0), 0x1FFF);
    EXPECT_EQ(t.At(2, 0), 0xFFFF);
    EXPECT_EQ(t.DepthAt(2, 0), 0x2000);
}

TEST(TriangleTexture, OnePixelReadsTheFirstColumnOfTheLastRow) {
    RasterTarget t(4, 4);
    std::vector<std::uint16_t> texels = {1, 2, 3, 4, 5, 6};  // 3 x 2
    swr::SetTexture(texels.data(), 3, 2);
    // The single covered pixel samples texel 4, at index 3: column 0 of row 1 in the 3-wide
    // texture.
    DrawTriangle(8, V(0, 0, {0, 0}), V(0, 16, {0, 0}), V(16, 0, {0x10000, 0}));
    EXPECT_EQ(t.At(0, 0), 4);
    EXPECT_EQ(t.CountNot(0), 1);
}

TEST(TriangleTexture, ModulatedTexelsAndTheKey) {
    RasterTarget t(8, 8);
    std::uint16_t texel = 0xFFFF;
    swr::SetTexture(&texel, 1, 1);
    // With the key on and matching the only texel, shader 12 must write nothing.
    swr::SetColorKey(0xFFFF, 1);
    DrawTriangle(12, V(0, 0, {0, 0, 0x8000, 0x8000, 0x8000}), V(0, 128, {0, 0, 0x8000, 0x8000, 0x8000}),
                 V(128, 0, {0, 0, 0x8000, 0x8000, 0x8000}));
    EXPECT_EQ(t.CountNot(0), 0);
    swr::SetColorKey(0xFFFF, 0);
    // With the key off, the half-intensity colours modulate 0xFFFF to 0x7BEF, and the depth
    // 0x10000 is stored as 1.
    DrawTriangle(13, V(0, 0, {0, 0, 0x8000, 0x8000, 0x8000}, 0x10000), V(0, 128, {0, 0, 0x8000, 0x8000, 0x8000}, 0x10000),
                 V(128, 0, {0, 0, 0x8000, 0x8000, 0x8000}, 0x10000));
    EXPECT_EQ(t.At(0, 0), 0x7BEF);
    EXPECT_EQ(t.DepthAt(0, 0), 1);
    EXPECT_EQ(t.CountNot(0), 36);
}

TEST(TriangleRoutines, NothingIsDrawnBeforeAVariantIsSelected) {
    RasterTarget t(8, 8);
    // This rasterizer never has SelectShader called on it, so each draw below must be a no-op.
    swr::RasterizerSubdivAffine fresh;
    fresh.SetClipRect(0, 0, 8, 8);
    const swr::ClipVertex a = V(0, 0), b = V(0, 128), c = V(128, 0);
    fresh.DrawTriangle(&a, &b, &c);
    fresh.DrawLine(&a, &c);
    fresh.DrawPoint(&a);
    EXPECT_EQ(t.CountNot(0), 0);
}

}  // namespace
