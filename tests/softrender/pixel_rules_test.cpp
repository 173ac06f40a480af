// The per-pixel rules of the shader variants: colour formulas, light levels,
// texel addressing, modulation, the colour key and the depth test, checked on
// single pixels drawn by the point routines and on the formulas themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "softrender/pixel_rules.h"
#include "tests/softrender/raster_fixture.h"

namespace {

using swrtest::RasterTarget;
using swrtest::V;

TEST(PixelRules, LightColourOfEveryVertexValue) {
    struct Case {
        std::int32_t light;
        std::uint16_t colour;
    } cases[] = {
        {0, 0x0000},        {-0x10000, 0x0000},  {std::int32_t(0x80000000), 0x0000},
        {0x40000, 0x0000},  {0x50000, 0x0020},   {0x90000, 0x0841},
        {0x800000, 0x7BEF}, {0xFF0000, 0xFFFF},  {0x1000000, 0xFFFF},
        {0x7FFFFFFF, 0xFFFF}, {31 * 0x10000, 0x18E3},
    };
    // Levels up to 0x40000 and every negative level give black, while 255 and above give white.
    // 128 gives 0x7BEF, and 31 gives red 3, green 7, blue 3.
    for (const Case& c : cases)
        EXPECT_EQ(swr::LightColour(swr::LightLevel(c.light)), c.colour) << std::hex << c.light;
}

// A channel's overflow spills into the field above it, and red's overflow falls off the 16-bit
// word. A negative channel borrows upward, so blue -1 gives 0x1FFF.
TEST(PixelRules, VertexColourIsUnclampedAndCarries) {
    struct Case {
        std::int32_t r, g, b;
        std::uint16_t colour;
    } cases[] = {
        {0x10000, 0x10000, 0x10000, 0xFFFF}, {0x10101, 0x10101, 0x10101, 0xFFFF},
        {0x8000, 0x8000, 0x8000, 0x7BEF},    {0x10000, 0, 0, 0xF800},
        {0, 0x10000, 0, 0x07E0},             {0, 0, 0x10000, 0x001F},
        {0x10102, 0, 0, 0x0000},             {0, 0x10102, 0, 0x0800},
        {0, 0, 0x10102, 0x0020},             {-1, 0, 0, 0xF800},
        {0, -1, 0, 0xFFE0},                  {0, 0, -1, 0x1FFF},
    };
    // The colour is printed so a failing row can be found.
    for (const Case& c : cases) EXPECT_EQ(swr::VertexColour(c.r, c.g, c.b), c.colour) << std::hex << c.colour;
}

// The light level scales every channel. 300 clamps to 255, and -1 gives black. At level 31 white
// comes out as red 3, green 7, blue 3, the same as LightColour at that level.
TEST(PixelRules, LitColourScalesEachChannelByTheLightLevel) {
    struct Case {
        std::int32_t r, g, b, light;
        std::uint16_t colour;
    } cases[] = {
        {0x10000, 0x10000, 0x10000, 255 << 16, 0xFFFF},
        {0x10000, 0x10000, 0x10000, 300 << 16, 0xFFFF},
        {0x10000, 0x10000, 0x10000, -1, 0x0000},
        {0x10000, 0x10000, 0x10000, 31 << 16, (3 << 11) | (7 << 5) | 3},
        {0x10000, 0, 0, 255 << 16, 0xF800},
        {0x8000, 0x8000, 0x8000, 255 << 16, 0x7BEF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(swr::LitVertexColour(c.r, c.g, c.b, swr::LightLevel(c.light)), c.colour) << std::hex << c.colour;
}

TEST(PixelRules, ModulationOfATexel) {
    struct Case {
        std::uint16_t texel;
        std::int32_t colour;
        std::uint16_t result;
    } cases[] = {
        {0xFFFF, 0x10000, 0xFFFF}, {0x1234, 0x10000, 0x1234}, {0xFFFF, 0x8000, 0x7BEF},
        {0xFFFF, 0x20000, 0xFFFE}, {0xFFFF, 0, 0x0000},
    };
    // A colour of 1.0 keeps the texel and 0.5 halves white to 0x7BEF. 2.0 gives 0xFFFE rather than
    // wrapping, and 0 gives black.
    for (const Case& c : cases)
        EXPECT_EQ(swr::ModulateTexel(c.texel, c.colour, c.colour, c.colour), c.result) << std::hex << c.texel;
    // White texel, full colour, light 255: red 30, green 62, blue 30.
    EXPECT_EQ(swr::LitModulatedTexel(0xFFFF, 0x10000, 0x10000, 0x10000, 255), 0xF7DE);
}

// A texture whose every texel holds its own index.
std::vector<std::uint16_t> IndexTexture(int width, int height) {
    // The size is computed in size_t, so width times height is never formed in int.
    std::vector<std::uint16_t> t(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint16_t>(i);
    return t;
}

// Column = ((width - 1) x fraction of u) >> 16, and memory row = height - 1 - (((height - 1) x v)
// >> 16). For example, 64 x 32 with u 0x8000 and v 0x4000 gives column 31 and row 7, so memory row
// 24 and index 24 x 64 + 31 = 1567.
TEST(PixelRules, TexelAddresses) {
    struct Case {
        int width, height;
        std::int32_t u, v;
        int index;
    } cases[] = {
        {64, 32, 0, 0, 31 * 64},           // u = v = 0: first column of the last row in memory
        {64, 32, 0xFFFF, 0xFFFF, 64 + 62}, // the first row and the last column are never sampled
        {64, 32, 0x8000, 0x4000, 1567},
        {64, 32, 0x10000, 0, 31 * 64},     // only the fraction counts
        {64, 32, -0x4000, 0, 31 * 64 + 47}, {64, 32, 0xC000, 0, 31 * 64 + 47},
        {1, 1, 0x7FFF, 0x7FFF, 0},         {2, 1, 0xFFFF, 0, 0},
        {1, 2, 0, 0xFFFF, 1},              {1, 2, 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> texels = IndexTexture(c.width, c.height);
        swr::PixelTarget t;
        t.SetTexture(texels.data(), c.width, c.height);
        EXPECT_EQ(swr::FetchTexel(t, c.u, c.v), c.index) << c.width << "x" << c.height << " " << c.u << "," << c.v;
    }
    // Taller than 65536 rows: (height - 1) x v wraps in 32 bits, as the rule
    // says, and the row stays below 65536.
    const std::uint32_t w = 2, h = 70001;
    std::vector<std::uint16_t> tall(static_cast<std::size_t>(w) * h);
    // Adding i >> 16 makes texels whose indices differ by 65536 hold different values, so an
    // address truncated to 16 bits would be caught.
    for (std::size_t i = 0; i < tall.size(); ++i) tall[i] = static_cast<std::uint16_t>(i * 7 + (i >> 16));
    swr::PixelTarget t;
    t.SetTexture(tall.data(), w, h);
    for (std::uint32_t v : {0u, 1u, 0x8000u, 0xEA5Fu, 0xEA60u, 0xFFFFu}) {
        // The expected row is recomputed in the same 32-bit unsigned arithmetic, so the wrap is
        // part of the expected value.
        const std::uint32_t row = ((h - 1) * v) >> 16;
        EXPECT_EQ(swr::FetchTexel(t, 0xFFFF, static_cast<std::int32_t>(v)), tall[(h - 1 - row) * w + ((w - 1) * 0xFFFFu >> 16)])
            << v;
    }
}

// Every variant on one pixel through its point routine.
class PointVariants : public ::testing::Test {
protected:
    // Selects the variant on the fixture's shared rasterizer and draws a single point through it.
    void Draw(swr::ShaderIndex index, const swr::ClipVertex& v) {
        swrtest::Rasterizer().SelectShader(index);
        swrtest::Rasterizer().DrawPoint(&v);
    }
    RasterTarget target{8, 8};
    // Memory rows {0x1234, 0xF810} and {0xFFFF, 0x0841}.
    std::vector<std::uint16_t> texture{0x1234, 0xF810, 0xFFFF, 0x0841};  // 2 x 2
};

TEST_F(PointVariants, EachVariantWritesItsColour) {
    swr::SetTexture(texture.data(), 2, 2);
    // u = v = 0 reads the last row's first texel, 0xFFFF.
    const std::int32_t full = 0x10000, light255 = 255 << 16;
    struct Case {
        swr::ShaderIndex index;
        std::vector<std::int32_t> varyings;
        std::uint16_t colour;
    } cases[] = {
        {0, {}, 0xFFFF},
        {2, {light255}, 0xFFFF},
        {4, {full, 0, 0}, 0xF800},
        {6, {0x8000, 0x8000, 0x8000, light255}, 0x7BEF},
        {8, {0, 0}, 0xFFFF},
        {10, {0, 0, 0}, 0xFFFF},  // the light does not enter the pixel
        {12, {0, 0, 0x8000, 0x8000, 0x8000}, 0x7BEF},
        {14, {0, 0, full, full, full, light255}, 0xF7DE},
    };
    for (const Case& c : cases) {
        for (swr::ShaderIndex depthBit = 0; depthBit < 2; ++depthBit) {
            target.Clear(0x0000, 0xFFFF);
            // x = 3 x 16 + 5 and y = 2 x 16 + 15 in 28.4 both fall in pixel (3, 2). Only the top
            // 16 bits of z (0x1234) are stored, and only by the depth variants.
            swr::ClipVertex v = V(3 * 16 + 5, 2 * 16 + 15, {}, 0x12340000);
            for (size_t i = 0; i < c.varyings.size(); ++i) v.varyings[i] = c.varyings[i];
            Draw(c.index + depthBit, v);
            EXPECT_EQ(target.At(3, 2), c.colour) << "variant " << c.index + depthBit;
            EXPECT_EQ(target.DepthAt(3, 2), depthBit ? 0x1234 : 0xFFFF) << "variant " << c.index + depthBit;
            EXPECT_EQ(target.CountNot(0x0000), 1);
        }
    }
}

// The incoming depth is the top 16 bits of 0x12345678, which is 0x1234. A stored depth equal to it
// or greater passes, and a smaller one blocks both the colour and the depth write.
TEST_F(PointVariants, DepthTestPassesOnEqualAndFailsOnNearerStoredDepth) {
    struct Case {
        std::uint16_t stored;
        bool drawn;
    } cases[] = {{0xFFFF, true}, {0x1234, true}, {0x1233, false}, {0x0000, false}};
    for (const Case& c : cases) {
        target.Clear(0x0000, c.stored);
        Draw(5, V(16, 16, {0x10000, 0, 0}, 0x12345678));
        EXPECT_EQ(target.At(1, 1), c.drawn ? 0xF800 : 0x0000) << std::hex << c.stored;
        EXPECT_EQ(target.DepthAt(1, 1), c.drawn ? 0x1234 : c.stored);
    }
}

TEST_F(PointVariants, KeyedTexelKeepsTheColourButWritesTheDepth) {
    std::uint16_t keyTexel = 0xF810;
    swr::SetTexture(&keyTexel, 1, 1);
    for (swr::ShaderIndex index : {8, 9, 12, 13}) {
        target.Clear(0x0000, 0xFFFF);
        swr::SetColorKey(0xF810, 1);
        // Full white colour varyings, so modulation leaves the texel 0xF810 unchanged once the key
        // is off.
        Draw(index, V(16, 16, {0, 0, 0x10000, 0x10000, 0x10000}, 0x22220000));
        EXPECT_EQ(target.At(1, 1), 0x0000) << index;
        EXPECT_EQ(target.DepthAt(1, 1), (index & 1) ? 0x2222 : 0xFFFF) << index;
        swr::SetColorKey(0xF810, 0);
        Draw(index, V(16, 16, {0, 0, 0x10000, 0x10000, 0x10000}, 0x22220000));
        EXPECT_EQ(target.At(1, 1), 0xF810) << index;
    }
}

TEST_F(PointVariants, PointsOutsideTheClipRectangleOrFailingTheRowTestDrawNothing) {
    // Rejected: x below 0, x at pixel 8, y one subpixel above row 0, and y at row 8.
    Draw(0, V(-16, 0));
    Draw(0, V(8 * 16, 0));
    Draw(0, V(0, -1));
    Draw(0, V(0, 8 * 16));
    EXPECT_EQ(target.CountNot(0x0000), 0);
    // With rowMask 1, row 1 (y 16) is dropped and row 2 (y 32) is drawn. The mask is reset
    // afterwards because the rasterizer is shared between tests.
    swrtest::Rasterizer().rowMask = 1;
    Draw(0, V(0, 16));
    EXPECT_EQ(target.CountNot(0x0000), 0);
    Draw(0, V(0, 32));
    EXPECT_EQ(target.At(0, 2), 0xFFFF);
    swrtest::Rasterizer().rowMask = 0;
}

TEST_F(PointVariants, ATextureSmallerThanOneTexelCountsAsNone) {
    // A width of 0 or a height of -1 counts as no texture, and variant 8 then writes no pixel.
    swr::SetTexture(texture.data(), 0, 2);
    Draw(8, V(16, 16));
    swr::SetTexture(texture.data(), 2, -1);
    Draw(8, V(16, 16));
    EXPECT_EQ(target.CountNot(0x0000), 0);
}

}  // namespace
