// Sprite, font and background slots: what a load records and uploads, the
// tiles of backgrounds up to the readers' limit, failures that empty or keep a
// slot, and numbers outside the tables.
#include <gtest/gtest.h>

#include "platform/win32/gl/texture_upload.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/platform_win32/gl/gl_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using gltest::ReadTexture;

// Fixture: each test gets the shared desktop context and its own temporary directory for the
// pictures it writes.
class PictureSlots : public ::testing::Test {
protected:
    void SetUp() override { g = &desktoptest::Context(); }
    // Sets the texture size cap back to 0, the value the cases below use when they do not lower
    // it, so a cap from one test cannot shrink textures in the next; then empties every sprite
    // slot, since the context is shared.
    void TearDown() override {
        SetMaxTextureSizeCap(0);
        g->ReleaseAllSprites();
    }
    // Writes a one-colour w x h BMP into the temporary directory and returns its path; a failed
    // write is only a non-fatal expectation, so the test goes on with a path that may name no
    // file.
    std::string Bmp(const std::string& name, int w, int h, std::uint32_t colour = 0x00FF00) {
        const std::string path = dir / name;
        EXPECT_TRUE(gfxtest::WriteBmpFile(path, w, h, [&](int, int) { return colour; }));
        return path;
    }
    OpenGLRevovavi* g = nullptr;
    testsupport::TempDir dir;
};

TEST_F(PictureSlots, SpriteRecordsItsTexturesAndSizes) {
    // A 100 x 30 picture gives textures padded to powers of two (100 -> 128, 30 -> 32), while
    // width and height keep the picture's own size; a sprite gets both a plain and a mip texture.
    ASSERT_EQ(g->LoadSpriteImage(5, Bmp("a.bmp", 100, 30).c_str(), g->spriteKey), 1);
    const SpriteInfo& r = *g->Info(5);
    EXPECT_EQ(r.texWidth, 128);
    EXPECT_EQ(r.texHeight, 32);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 30);
    EXPECT_NE(r.texture, 0u);
    EXPECT_NE(r.mipTexture, 0u);
    int w = 0, h = 0;
    // The size query reports the picture's size, not the padded texture's.
    g->QuerySpriteSize(5, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 30);
}

TEST_F(PictureSlots, FontsHaveOneNearestTexture) {
    ASSERT_EQ(g->LoadFontImage(2, Bmp("f.bmp", 100, 30).c_str()), 1);
    // Font slots sit in the sprite table from kFirstFontSprite on, so font 2 is read back as that
    // index plus 2.
    const SpriteInfo& r = *g->Info(OpenGLRevovavi::kFirstFontSprite + 2);
    EXPECT_NE(r.texture, 0u);
    EXPECT_EQ(r.mipTexture, 0u);
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, r.texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
}

TEST_F(PictureSlots, BuiltinFontAndFontSizes) {
    g->LoadBuiltinFont(3);
    int w = 0, h = 0;
    g->QueryFontSize(3, w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    struct Case {
        int w, h, glyphW, glyphH;
    } cases[] = {{256, 128, 16, 16}, {128, 256, 8, 16}, {100, 30, 6, 3}, {15, 7, 0, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(g->LoadFontImage(4, Bmp("g.bmp", c.w, c.h).c_str()), 1);
        g->QueryFontSize(4, w, h);
        EXPECT_EQ(w, c.glyphW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.glyphH) << c.w << "x" << c.h;
    }
}

TEST_F(PictureSlots, FailedLoadLeavesTheSpriteEmpty) {
    ASSERT_EQ(g->LoadSpriteImage(7, Bmp("a.bmp", 10, 10).c_str(), g->spriteKey), 1);
    // Builds the mask for slot 7 so the test can check that the failed load below frees it.
    g->FetchSpriteAlpha(7);
    ASSERT_NE(g->masks[7], nullptr);
    // Kept so the test can check that the GL texture is deleted, not just forgotten.
    const std::uint32_t old = g->Info(7)->texture;
    // A failed load on an occupied slot empties it: width 0, texWidth -1, no texture and no mask.
    EXPECT_EQ(g->LoadSpriteImage(7, (dir / "missing.bmp").c_str(), g->spriteKey), 0);
    const SpriteInfo& r = *g->Info(7);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.texWidth, -1);
    EXPECT_EQ(r.texture, 0u);
    EXPECT_EQ(g->masks[7], nullptr);
    EXPECT_FALSE(glIsTexture(old));
}

// Traced: 800 x 600 takes 2 x 2 tiles of 512, covering 1024 x 1024; 512 wide fits one tile and 513
// needs a second; 8000 wide takes 8 tiles of 1024 (8192). Under a cap of 512, 8 tiles cover only
// 4096 columns.
TEST_F(PictureSlots, BackgroundTiles) {
    struct Case {
        int w, h, cap, columns, rows, lastTileW, lastTileH;
    } cases[] = {
        {800, 600, 0, 2, 2, 512, 512},     // tiles are whole, padded past the picture
        {512, 40, 0, 1, 1, 512, 512},
        {513, 40, 0, 2, 1, 512, 512},
        {8000, 16, 0, 8, 1, 1024, 1024},   // up to the readers' limit in 8 tiles
        {8192, 3, 0, 8, 1, 1024, 1024},
        {8000, 16, 512, 8, 1, 512, 512},   // under a small limit the rest is left out
    };
    for (const Case& c : cases) {
        SetMaxTextureSizeCap(c.cap);
        ASSERT_EQ(g->LoadBackgroundImage(1, Bmp("b.bmp", c.w, c.h).c_str()), 1) << c.w;
        const BackgroundSlot& b = g->backgrounds[1];
        EXPECT_EQ(b.columns, c.columns) << c.w;
        EXPECT_EQ(b.rows, c.rows) << c.w;
        // Tables are indexed [column][row]; the last tile's recorded width and texture height are
        // the full tile size, padding included.
        EXPECT_EQ(b.tileWidths[c.columns - 1][c.rows - 1], c.lastTileW) << c.w;
        EXPECT_EQ(b.texHeights[c.columns - 1][c.rows - 1], c.lastTileH) << c.w;
    }
}

TEST_F(PictureSlots, BackgroundTileHoldsItsPartOfThePicture) {
    const std::string path = dir / "p.bmp";
    // One colour fills the block from (512, 512) to the corner and another the rest, so tile
    // [1][1] should hold only the block, 288 x 88 (800 - 512 by 600 - 512).
    ASSERT_TRUE(gfxtest::WriteBmpFile(path, 800, 600, [](int x, int y) { return x >= 512 && y >= 512 ? 0x0000FFu : 0xFF0000u; }));
    ASSERT_EQ(g->LoadBackgroundImage(0, path.c_str()), 1);
    const auto t = ReadTexture(static_cast<GLuint>(g->backgrounds[0].tileTextures[1][1]));
    // Picture rows 512..599 are texel rows 511 down to 424; the rest is padding.
    EXPECT_EQ(t.Rgba(0, 511), 0xFF0000FFu);
    // Row 424 is 511 - 87, the last of the 88 picture rows; column 287 is the last of 288.
    EXPECT_EQ(t.Rgba(287, 424), 0xFF0000FFu);
    // The low byte is alpha in this read-back, so padding texels are expected to be transparent.
    EXPECT_EQ(t.Rgba(288, 511) & 0xFF, 0u);
    EXPECT_EQ(t.Rgba(0, 423) & 0xFF, 0u);
    // Backgrounds are not freed by the fixture's TearDown, so the test frees its own.
    g->ReleaseBackground(0);
}

TEST_F(PictureSlots, SpritesPastTheLargestTextureRecordThePartKept) {
    SetMaxTextureSizeCap(64);
    // Under a cap of 64, a 100 x 70 picture keeps a 64 x 64 part, and width and height record that
    // part rather than the file's size.
    ASSERT_EQ(g->LoadSpriteImage(8, Bmp("big.bmp", 100, 70).c_str(), g->spriteKey), 1);
    const SpriteInfo& r = *g->Info(8);
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 64);
    EXPECT_EQ(r.texWidth, 64);
    EXPECT_EQ(r.texHeight, 64);
    // Drawing, collision and saving stay within what was uploaded.
    g->SetViewport(0, 0, 0, 0);
    g->BlitSprite(8, 0, 0);
    EXPECT_EQ(g->TestSpriteCollision(8, 8, 0, 0, 63, 63), 1);
    EXPECT_EQ(g->SaveSpriteImage(8, (dir / "big_out.png").c_str()), 1);
    // Fonts of odd sizes draw without a fault.
    ASSERT_EQ(g->LoadFontImage(6, Bmp("odd.bmp", 15, 7).c_str()), 1);
    g->PrintText(6, "odd font", 3, 3);
    // By the glyph rule traced above, the 15 x 7 and 1 x 1 pictures give glyphs of zero size;
    // printing with them, bytes above 0x7F included, must still return.
    ASSERT_EQ(g->LoadFontImage(6, Bmp("odd.bmp", 1, 1).c_str()), 1);
    g->PrintText(6, "\xff\x80 tiny", 3, 3);
    g->PrintText3D(6, "tiny", 0, 0, 0, 3);
}

TEST_F(PictureSlots, UnreadableBackgroundKeepsTheSlot) {
    ASSERT_EQ(g->LoadBackgroundImage(2, Bmp("b.bmp", 64, 64).c_str()), 1);
    const std::int32_t tile = g->backgrounds[2].tileTextures[0][0];
    // Unlike a sprite, a background whose new picture cannot be read keeps its old tiles.
    EXPECT_EQ(g->LoadBackgroundImage(2, (dir / "none.png").c_str()), 0);
    EXPECT_EQ(g->backgrounds[2].columns, 1);
    EXPECT_EQ(g->backgrounds[2].tileTextures[0][0], tile);
}

TEST_F(PictureSlots, NumbersOutsideTheTablesDoNothing) {
    const std::string path = Bmp("a.bmp", 4, 4);
    // 65536 is rejected as a sprite number, as are negative numbers and the int extremes.
    for (int n : {-1, 65536, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(g->LoadSpriteImage(n, path.c_str(), 0), 0);
        g->ReleaseSprite(n);
        int w = 1, h = 1;
        g->QuerySpriteSize(n, w, h);
        // w and h start at 1, so a query that left them as they were would fail this check.
        EXPECT_EQ(w + h, 0);
    }
    // 32 is rejected as a font number, and 8 below as a background number.
    for (int n : {-1, 32, INT32_MAX}) {
        EXPECT_EQ(g->LoadFontImage(n, path.c_str()), 0);
        g->LoadBuiltinFont(n);
        int w = 1, h = 1;
        g->QueryFontSize(n, w, h);
        EXPECT_EQ(w + h, 0);
    }
    for (int n : {-1, 8, INT32_MIN}) {
        EXPECT_EQ(g->LoadBackgroundImage(n, path.c_str()), 0);
        g->ReleaseBackground(n);
        g->BlitBackground(n);
        g->CaptureBackground(n);
    }
}

}  // namespace
