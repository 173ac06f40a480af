// The line routines: which pixels a line covers (start left out, end drawn,
// floored minor steps, ties y-major), how values reach the end exactly, and
// clipping that keeps the values of the pixels inside.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "tests/softrender/raster_fixture.h"

namespace {

using swrtest::RasterTarget;
using swrtest::V;

// Shader choice is state on the shared test rasterizer, so each draw selects it just before
// drawing.
void DrawLine(swr::ShaderIndex index, const swr::ClipVertex& a, const swr::ClipVertex& b) {
    swrtest::Rasterizer().SelectShader(index);
    swrtest::Rasterizer().DrawLine(&a, &b);
}

// Coordinates are 28.4, 16 units per pixel; for example, P(2) = 32.
std::int32_t P(int pixel) { return pixel * 16; }

// The start pixel is left out and the end pixel drawn: 2 to 6 covers 3..6, and the reverse covers
// 2..5. Ends inside one pixel draw nothing. Ten across and one down keep y at 0 until the last
// pixel.
TEST(Line, CoveredPixels) {
    using Pixels = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        swr::ClipVertex a, b;
        Pixels pixels;
    } cases[] = {
        {"both ends in one pixel", V(17, 17), V(30, 30), {}},
        {"horizontal", V(P(2), P(5)), V(P(6), P(5)), {{3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {"reversed", V(P(6), P(5)), V(P(2), P(5)), {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {"diagonal is y-major", V(0, 0), V(P(4), P(4)), {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"minor steps floor", V(0, 0), V(P(10), P(1)),
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 1}}},
        {"minor steps floor going up", V(0, P(5)), V(P(10), P(4)),
         {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {10, 4}}},
        {"a negative end falls into pixel -1", V(-1, 0), V(P(3), 0), {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"vertical upward", V(P(1), P(4)), V(P(1), P(1)), {{1, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        // A fresh target per case means Covered sees only this line.
        RasterTarget t(12, 8);
        DrawLine(0, c.a, c.b);
        EXPECT_EQ(t.Covered(), c.pixels) << c.what;
    }
}

// With shader 1, the end vertex's 100 << 16 reads back as exactly 100 at the last pixel, and the
// middle pixels truncate to 33 and 66.
TEST(Line, ValuesReachTheEndExactly) {
    struct Case {
        swr::ClipVertex a, b;
        std::vector<std::uint16_t> depths;  // along the line from the first drawn pixel
    } cases[] = {
        {V(0, 0, {}, 0), V(P(3), 0, {}, 100 << 16), {33, 66, 100}},
        {V(0, 0, {}, 100 << 16), V(P(3), 0, {}, 0), {66, 33, 0}},
        {V(0, 0, {}, 0), V(P(1), P(3), {}, 100 << 16), {33, 66, 100}},
    };
    for (const Case& c : cases) {
        RasterTarget t(8, 8);
        DrawLine(1, c.a, c.b);
        const bool yMajor = c.b.y != c.a.y;
        for (size_t k = 0; k < c.depths.size(); ++k) {
            // An x-major pixel k sits at column k + 1 on row 0. For the y-major case, row k + 1 is
            // scanned to find where the line fell.
            int x = yMajor ? -1 : static_cast<int>(k) + 1, y = yMajor ? static_cast<int>(k) + 1 : 0;
            if (yMajor)
                for (int i = 0; i < 8; ++i)
                    if (t.At(i, y) != 0) x = i;
            ASSERT_GE(x, 0);
            EXPECT_EQ(t.DepthAt(x, y), c.depths[k]) << k;
        }
    }
}

TEST(Line, ClippingKeepsThePixelsAndValuesInside) {
    std::mt19937 rng(31);
    std::uniform_int_distribution<std::int32_t> coord(-300, 800), value(0, 0x10000);
    RasterTarget t(32, 32);
    std::vector<std::uint16_t> full(32 * 32), fullDepth(32 * 32);
    // Each random line is drawn with the full 32 x 32 viewport and then with a 20 x 21 one at (5,
    // 3). Pixels inside the smaller viewport must match the unclipped draw in colour and depth,
    // and pixels outside keep the clear values 0 and 0xFFFF.
    for (int n = 0; n < 300; ++n) {
        const swr::ClipVertex a = V(coord(rng), coord(rng), {value(rng), value(rng), value(rng)}, value(rng) << 14);
        const swr::ClipVertex b = V(coord(rng), coord(rng), {value(rng), value(rng), value(rng)}, value(rng) << 14);
        t.Clear(0, 0xFFFF);
        swr::SetViewport(0, 0, 32, 32);
        DrawLine(5, a, b);
        for (int i = 0; i < 32 * 32; ++i) {
            full[i] = t.At(i % 32, i / 32);
            fullDepth[i] = t.DepthAt(i % 32, i / 32);
        }
        t.Clear(0, 0xFFFF);
        swr::SetViewport(5, 3, 20, 21);
        DrawLine(5, a, b);
        for (int i = 0; i < 32 * 32; ++i) {
            const int x = i % 32, y = i / 32;
            const bool inside = x >= 5 && x < 25 && y >= 3 && y < 24;
            ASSERT_EQ(t.At(x, y), inside ? full[i] : 0) << n << " pixel " << x << "," << y;
            ASSERT_EQ(t.DepthAt(x, y), inside ? fullDepth[i] : 0xFFFF);
        }
    }
}

TEST(Line, RowTestSkipsOddRows) {
    RasterTarget t(8, 8);
    // With rowMask 1, odd rows are skipped, so the line over rows 1..6 (the start row is left out)
    // leaves rows 2, 4 and 6. The mask is reset before the check so later tests draw every row.
    swrtest::Rasterizer().rowMask = 1;
    DrawLine(0, V(0, 0), V(0, P(6)));
    swrtest::Rasterizer().rowMask = 0;
    EXPECT_EQ(t.Covered(), (std::vector<std::pair<int, int>>{{0, 2}, {0, 4}, {0, 6}}));
}

// For shaders 6, 7, 10 and 11, a line must take the same colour as a triangle built from the same
// vertex values. All three vertices carry equal varyings, so the colour does not depend on
// position.
TEST(Line, LitVariantsShowTheTrianglesColours) {
    struct Case {
        swr::ShaderIndex index;
        std::vector<std::int32_t> varyings;
    } cases[] = {
        {6, {0x8000, 0x10000, 0x4000, 200 << 16}},
        {7, {0x8000, 0x10000, 0x4000, 31 << 16}},
        {10, {0, 0, 9 << 16}},
        {11, {0, 0, 255 << 16}},
    };
    std::uint16_t texel = 0x1234;
    // A single texel makes every texture lookup return the same value.
    swr::SetTexture(&texel, 1, 1);
    for (const Case& c : cases) {
        RasterTarget t(8, 8);
        swr::ClipVertex a = V(0, P(1), {}, 0x1000000), b = V(P(6), P(1), {}, 0x1000000), d = V(0, P(7), {}, 0x1000000);
        for (size_t i = 0; i < c.varyings.size(); ++i) a.varyings[i] = b.varyings[i] = d.varyings[i] = c.varyings[i];
        DrawLine(c.index, a, b);
        // Pixel (3, 1) lies on the line, and (2, 3) lies inside the triangle with corners at
        // pixels (0, 1), (6, 1) and (0, 7). The nonzero check below rules out two empty draws that
        // would compare equal.
        const std::uint16_t lineColour = t.At(3, 1);
        t.Clear(0, 0xFFFF);
        swrtest::DrawAnyOrder(c.index, a, b, d);
        EXPECT_EQ(t.At(2, 3), lineColour) << c.index;
        EXPECT_NE(lineColour, 0) << c.index;
    }
}

}  // namespace
