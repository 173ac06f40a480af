// Texture upload: texture sizes, where the picture's rows land, the edge fill,
// the normal map, the mipmap chain and the largest-texture cut.
#include "platform/win32/gl/texture_upload.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/platform_win32/gl/gl_test_support.h"

namespace {

using gltest::FillPicture;
using gltest::ReadTexture;

// Fixture for tests that upload real textures. SetUp makes the shared GL context current, and
// TearDown deletes whatever names the test left in texture and mip.
class TextureUpload : public ::testing::Test {
protected:
    void SetUp() override { desktoptest::Context(); }
    void TearDown() override {
        // Resets the largest-texture cap so that the 64 set by one test cannot cut a later test's
        // uploads.
        SetMaxTextureSizeCap(0);
        if (texture) glDeleteTextures(1, &texture);
        if (mip) glDeleteTextures(1, &mip);
    }
    // Names written by UploadTexture. Zero means nothing to delete, so a test that parks a
    // non-name here must zero it before TearDown runs.
    std::uint32_t texture = 0, mip = 0;
};

// The side is the smallest power of two that is at least size and at least smallest. For example,
// 65 with smallest 2 gives 128, and 160 with smallest 32 gives 256. Zero and negative sizes give
// smallest, and INT64_MAX stops at 1 << 30.
TEST(TextureSides, PowersOfTwoFromTheSmallest) {
    struct Case {
        std::int64_t size;
        int smallest, side;
    } cases[] = {{1, 2, 2},     {2, 2, 2},     {3, 2, 4},     {64, 2, 64},        {65, 2, 128},
                 {0, 2, 2},     {-5, 2, 2},    {1, 32, 32},   {160, 32, 256},     {120, 32, 128},
                 {800, 128, 1024}, {4096, 512, 4096}, {INT64_MAX, 2, 1 << 30}};
    for (const Case& c : cases) EXPECT_EQ(PowerOfTwoSide(c.size, c.smallest), c.side) << c.size;
}

// The tile grows from 512 until eight tiles cover the picture, and never exceeds maxTex. For 4097
// x 100, 512-pixel tiles need 9 across, so the tile becomes 1024. For 8192 x 1024 with maxTex 512,
// the tile stays 512 however many tiles that takes.
TEST(TextureSides, BackgroundTilesCoverAnyPictureInEightTiles) {
    struct Case {
        int w, h, maxTex, tile;
    } cases[] = {{800, 600, 16384, 512}, {4096, 100, 16384, 512}, {4097, 100, 16384, 1024},
                 {100, 8192, 16384, 1024}, {8192, 1024, 512, 512},  {800, 600, 256, 256}};
    for (const Case& c : cases) EXPECT_EQ(BackgroundTileSize(c.w, c.h, c.maxTex), c.tile) << c.w << "x" << c.h;
}

// A 100 x 50 picture pads to 128 x 64 with rows flipped. Picture row 49 lands on texture row 0, so
// Rgba(99, 0) reads x 0x63 and y 0x31.
TEST_F(TextureUpload, PictureSitsInTheLowerLeftCornerBottomRowFirst) {
    RgbaImage picture;
    // Each pixel carries its own position.
    FillPicture(picture, 100, 50, [](int x, int y) { return std::uint32_t(x) << 24 | std::uint32_t(y) << 16 | 0xFF; });
    UploadedTexture up;
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, nullptr, false, true, &up));
    EXPECT_EQ(up.width, 100);
    EXPECT_EQ(up.height, 50);
    EXPECT_EQ(up.texWidth, 128);
    EXPECT_EQ(up.texHeight, 64);
    const auto t = ReadTexture(texture);
    ASSERT_EQ(t.width, 128);
    ASSERT_EQ(t.height, 64);
    EXPECT_EQ(t.Rgba(0, 49), 0x000000FFu);       // the picture's top row
    EXPECT_EQ(t.Rgba(0, 0), 0x00310000u | 0xFF);  // its bottom row (y 49)
    EXPECT_EQ(t.Rgba(99, 0), 0x63310000u | 0xFF);
    EXPECT_EQ(t.Rgba(100, 0), 0u);  // padding stays transparent black
    EXPECT_EQ(t.Rgba(0, 50), 0u);
}

// Width and height 0 mean up to the picture's far edge, so the rectangle from (10, 5) is 30 x 15
// and pads to 32 x 16. Its top row lands on texture row 14.
TEST_F(TextureUpload, RectangleToTheBottomRightCorner) {
    RgbaImage picture;
    FillPicture(picture, 40, 20, [](int x, int y) { return std::uint32_t(x) << 24 | std::uint32_t(y) << 16 | 0xFF; });
    UploadedTexture up;
    ASSERT_TRUE(UploadTexture(picture, 10, 5, 0, 0, &texture, nullptr, false, true, &up));
    EXPECT_EQ(up.width, 30);
    EXPECT_EQ(up.height, 15);
    const auto t = ReadTexture(texture);
    EXPECT_EQ(t.width, 32);
    EXPECT_EQ(t.height, 16);
    EXPECT_EQ(t.Rgba(0, 14), 0x0A0500FFu);  // picture (10, 5)
    EXPECT_EQ(t.Rgba(29, 0), 0x271300FFu);  // picture (39, 19)
}

// Cases covered: a start at the right edge, a start at the bottom edge, a negative width, and a
// start past the picture. Each is refused before the name is touched.
TEST_F(TextureUpload, EmptyRectanglesTouchNothing) {
    RgbaImage picture;
    FillPicture(picture, 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    texture = 12345;  // not a name: it must not be deleted or replaced
    for (const auto& r : {std::array<int, 4>{4, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, -1, 2}, {10, 10, 0, 0}})
        EXPECT_FALSE(UploadTexture(picture, r[0], r[1], r[2], r[3], &texture, nullptr, false, false));
    EXPECT_EQ(texture, 12345u);
    // Clears the non-name so TearDown does not delete it.
    texture = 0;
}

// Sides never drop below 2, so one pixel gives a 2 x 2 texture. The fill reads only texels
// strictly inside the texture, so the three padding texels stay zero.
TEST_F(TextureUpload, OnePixelGivesTwoByTwoWithoutFill) {
    RgbaImage picture;
    FillPicture(picture, 1, 1, [](int, int) { return 0x102030FFu; });
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, nullptr, false, false));
    const auto t = ReadTexture(texture);
    ASSERT_EQ(t.width, 2);
    EXPECT_EQ(t.Rgba(0, 0), 0x102030FFu);
    // No neighbour lies strictly inside a 2 x 2 block.
    EXPECT_EQ(t.Rgba(1, 0), 0u);
    EXPECT_EQ(t.Rgba(0, 1), 0u);
    EXPECT_EQ(t.Rgba(1, 1), 0u);
}

// Picture (5, 5) lands on texture row 10 after the flip. Texel (12, 10) borders red column 11,
// while (14, 10) borders only transparent texels.
TEST_F(TextureUpload, TransparentTexelsTakeTheirNeighboursColourOnlyWithLinearFiltering) {
    RgbaImage picture;
    // Red and opaque, but the middle pixel keyed out; an isolated hole at
    // the right holds no opaque neighbour inside.
    FillPicture(picture, 16, 16, [](int x, int y) {
        if (x == 5 && y == 5) return 0x00000000u;
        if (x >= 12) return 0x00000000u;
        return 0xFF0000FFu;
    });
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, nullptr, false, false));
    auto t = ReadTexture(texture);
    EXPECT_EQ(t.Rgba(5, 10), 0xFF000000u);  // picture (5, 5): red, still transparent
    EXPECT_EQ(t.Rgba(14, 10), 0u);           // far from any opaque texel
    EXPECT_EQ(t.Rgba(12, 10), 0xFF000000u);  // next to the red part
    // With the last argument true, no fill runs and keyed texels stay all zero.
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, nullptr, false, true));
    t = ReadTexture(texture);
    EXPECT_EQ(t.Rgba(5, 10), 0u);
    EXPECT_EQ(t.Rgba(12, 10), 0u);
}

// Every transparent texel takes the truncated average colour of its non-transparent neighbours
// that lie strictly inside. Alpha 1 already counts as non-transparent. Texel (1, 0) sees both
// inner texels, giving (10 + 21) / 2 = 15, while (0, 1) sees only (1, 1).
TEST(TextureFill, AveragesTruncateAndIgnoreTheOuterRing) {
    // 4 x 3 texels: only (1, 1) and (2, 1) lie strictly inside.
    std::uint8_t t[4 * 3 * 4] = {};
    auto px = [&](int c, int r) { return t + (r * 4 + c) * 4; };
    px(1, 1)[0] = 10, px(1, 1)[3] = 255;
    px(2, 1)[0] = 21, px(2, 1)[3] = 1;
    px(0, 0)[0] = 200, px(0, 0)[3] = 255;  // on the rim: never counts
    FillTransparentEdges(t, 4, 3);
    EXPECT_EQ(px(1, 0)[0], 15);  // (10 + 21) / 2
    EXPECT_EQ(px(3, 2)[0], 21);
    EXPECT_EQ(px(0, 1)[0], 10);
    EXPECT_EQ(px(0, 0)[0], 200);  // opaque: unchanged
}

// Each call halves both sides in place, never below 1. The new texels are packed from the start of
// the buffer, so t[4] is the red of new texel (1, 0).
TEST(TextureMipmaps, DownsamplingWeightsAndLevelSizes) {
    // The 4 x 4 example: 90 at (0, 0), 9 at (0, 2), zeros elsewhere that count.
    std::uint8_t t[4 * 4 * 4] = {};
    t[(0 * 4 + 0) * 4] = 90;
    t[(2 * 4 + 0) * 4] = 9;
    t[(0 * 4 + 2) * 4] = 30;  // (2, 0): the right neighbour of new texel (1, 0)
    int w = 4, h = 4;
    DownsampleMipLevel(t, w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(t[0], 41);      // (4 x 90 + 9) / 9
    EXPECT_EQ(t[4], 20);      // (2 x 30 + P(2, 2) = 0) / 3
    // The chain runs 8 x 2 to 4 x 1 to 2 x 1 to 1 x 1: the height stops at 1 while the width keeps
    // halving.
    int sizes[][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    w = 8, h = 2;
    std::uint8_t chain[8 * 2 * 4] = {};
    for (int i = 1; i < 4; ++i) {
        DownsampleMipLevel(chain, w, h);
        EXPECT_EQ(w, sizes[i][0]);
        EXPECT_EQ(h, sizes[i][1]);
    }
}

// The red texel at picture (0, 3) lands on texture (0, 0) after the flip. It downsamples to (4 x
// 90) / 9 = 40 on level 1 and carries unchanged to the 1 x 1 level 2.
TEST_F(TextureUpload, MipmappedTextureHasTheWholeChain) {
    RgbaImage picture;
    FillPicture(picture, 4, 4, [](int x, int y) { return x == 0 && y == 3 ? 0x5A0000FFu : 0x000000FFu; });
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, &mip, false, true));
    ASSERT_NE(mip, 0u);
    ASSERT_NE(mip, texture);
    const auto l1 = ReadTexture(mip, 1), l2 = ReadTexture(mip, 2);
    EXPECT_EQ(l1.width, 2);
    EXPECT_EQ(l2.width, 1);
    EXPECT_EQ(l1.At(0, 0)[0], 40);  // (4 x 90) / 9
    EXPECT_EQ(l2.At(0, 0)[0], l1.At(0, 0)[0]);
    GLint minFilter = 0;
    glBindTexture(GL_TEXTURE_2D, mip);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
}

// A flat picture has no slope, so every normal is (0, 0, 1), encoded as 7F 7F FF. The mip texture
// holds the same map.
TEST_F(TextureUpload, NormalMapOfAFlatPictureFacesTheViewer) {
    RgbaImage picture;
    FillPicture(picture, 8, 8, [](int, int) { return 0x808080C0u; });
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, &mip, true, false));
    const auto t = ReadTexture(texture);
    EXPECT_EQ(t.Rgba(3, 3), 0x7F7FFFC0u);  // alpha kept
    EXPECT_EQ(ReadTexture(mip).Rgba(7, 7), 0x7F7FFFC0u);
}

// The blue byte grows by 60 per column, so only the x component leans. Green stays at the middle
// value because no row differs from the next.
TEST(TextureNormalMap, SlopeAlongXTurnsTheNormal) {
    RgbaImage picture;
    // Blue rises to the right: the normal leans left (R below the middle).
    gltest::FillPicture(picture, 4, 4, [](int x, int) { return std::uint32_t(x * 60) << 8 | 0xFF; });
    BuildNormalMap(picture);
    EXPECT_LT(picture.Pixel(1, 1)[0], 127);
    EXPECT_EQ(picture.Pixel(1, 1)[1], 127);
    EXPECT_LT(picture.Pixel(1, 1)[2], 255);
}

// Under a 64 cap, a 100 x 70 picture keeps its left 64 columns and top 64 rows. Picture (63, 0)
// therefore lands on texel (63, 63), and picture (0, 63) on texel (0, 0).
TEST_F(TextureUpload, RectanglesPastTheLargestTextureAreCut) {
    SetMaxTextureSizeCap(64);
    EXPECT_EQ(MaxTextureSize(), 64);
    RgbaImage picture;
    FillPicture(picture, 100, 70, [](int x, int y) { return std::uint32_t(x) << 24 | std::uint32_t(y) << 16 | 0xFF; });
    UploadedTexture up;
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, nullptr, false, true, &up));
    EXPECT_EQ(up.width, 64);
    EXPECT_EQ(up.height, 64);
    EXPECT_EQ(up.texWidth, 64);
    const auto t = ReadTexture(texture);
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(t.Rgba(63, 63), 0x3F0000FFu);  // the left and top part is kept
    EXPECT_EQ(t.Rgba(0, 0), 0x003F00FFu);
}

// Reusing the same pointer replaces the name. The old one either is no longer a texture or was
// handed out again as the new name.
TEST_F(TextureUpload, ASecondUploadDeletesTheFirstName) {
    RgbaImage picture;
    FillPicture(picture, 2, 2, [](int, int) { return 0xFFFFFFFFu; });
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, nullptr, false, false));
    const std::uint32_t first = texture;
    ASSERT_TRUE(UploadTexture(picture, 0, 0, 0, 0, &texture, nullptr, false, false));
    EXPECT_FALSE(glIsTexture(first) && first != texture);
}

}  // namespace
