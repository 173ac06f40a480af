// Text from font sprites: glyph cells, advance, rounding of the start, bytes
// above 127, tall fonts; and text and sprites placed in the 3D scene.
#include <gtest/gtest.h>

#include "tests/gfx2d/picture_writer.h"
#include "tests/platform_win32/gl/gl_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        g = &desktoptest::Context();
        g->SetViewport(0, 0, 0, 0);
    }
    void TearDown() override { g->ReleaseAllSprites(); }
    void LoadFont(int slot, int w, int h) {
        const std::string path = dir / "font.bmp";
        ASSERT_TRUE(gfxtest::WriteBmpFile(path, w, h, [](int, int) { return 0xFFFFFFu; }));
        ASSERT_EQ(g->LoadFontImage(slot, path.c_str()), 1);
    }
    const TexVertex& V(int i) const { return g->vertices.items[i]; }
    OpenGLRevovavi* g = nullptr;
    testsupport::TempDir dir;
};

TEST_F(TextDrawing, GlyphCellsAndAdvance) {
    LoadFont(1, 256, 128);
    g->PrintText(1, "AB", 10.2f, 5.0f);
    ASSERT_EQ(g->vertices.count, 8);
    // 'A' (65) is column 1, row 4 from the top: 16 x 16 pixels.
    EXPECT_FLOAT_EQ(V(0).x, 11.0f);
    EXPECT_FLOAT_EQ(V(0).y, 21.0f);
    EXPECT_FLOAT_EQ(V(2).x, 27.0f);
    EXPECT_FLOAT_EQ(V(2).y, 5.0f);
    EXPECT_FLOAT_EQ(V(0).u, 1 * 0.0625f);
    EXPECT_FLOAT_EQ(V(0).v, 3 * 0.125f);
    EXPECT_FLOAT_EQ(V(2).v, 4 * 0.125f);
    EXPECT_FLOAT_EQ(V(4).x, 27.0f);  // the next glyph 16 pixels on
    EXPECT_FLOAT_EQ(V(4).u, 2 * 0.0625f);
    EXPECT_EQ(g->boundSprite, OpenGLRevovavi::kFirstFontSprite + 1);
}

TEST_F(TextDrawing, BytesAboveTheGlyphCountWrap) {
    struct Case {
        int w, h;
        const char* text;
        float u, v;  // of the first vertex
    } cases[] = {
        {256, 128, "\xC1", 1 * 0.0625f, 3 * 0.125f},       // 193 mod 128 = 65
        {128, 256, "\xC1", 1 * 0.0625f, 3 * 0.0625f},      // a tall font has 256: row 12 of 16
        {128, 256, "A", 1 * 0.0625f, 11 * 0.0625f},
    };
    for (const Case& c : cases) {
        LoadFont(2, c.w, c.h);
        g->PrintText(2, c.text, 0, 0);
        ASSERT_EQ(g->vertices.count, 4);
        EXPECT_FLOAT_EQ(V(0).u, c.u) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(V(0).v, c.v) << c.w << "x" << c.h;
    }
}

TEST_F(TextDrawing, EmptyTextsAndFontsOutsideTheTableChangeNothing) {
    LoadFont(1, 256, 128);
    g->BindSpriteTexture(7, -1, 0);
    g->PrintText(1, "", 0, 0);
    g->PrintText(1, nullptr, 0, 0);
    g->PrintText(-1, "x", 0, 0);
    g->PrintText(32, "x", 0, 0);
    g->PrintText3D(40, "x", 0, 0, 0, 1);
    EXPECT_EQ(g->boundSprite, 7);
}

TEST_F(TextDrawing, SpritesInTheSceneStandOnTheirPoint) {
    const std::string path = dir / "s.bmp";
    ASSERT_TRUE(gfxtest::WriteBmpFile(path, 64, 32, [](int, int) { return 0xFFFFFFu; }));
    ASSERT_EQ(g->LoadSpriteImage(3, path.c_str(), g->spriteKey), 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    g->BlitSprite3D(3, 100, 50, -2, 1);
    ASSERT_EQ(g->vertices.count, 4);
    EXPECT_FLOAT_EQ(V(0).x, 84.0f);
    EXPECT_FLOAT_EQ(V(1).x, 116.0f);
    EXPECT_FLOAT_EQ(V(0).y, 50.0f);
    EXPECT_FLOAT_EQ(V(2).y, 66.0f);
    EXPECT_FLOAT_EQ(V(2).z, -2.0f);
    // A 16-bit sprite number turned negative is outside the table.
    g->vertices.count = 0;
    g->BlitSprite3D(static_cast<std::int16_t>(40000), 0, 0, 0, 1);
    EXPECT_EQ(g->vertices.count, 0);
}

TEST_F(TextDrawing, TextInTheSceneAndTheStateItLeaves) {
    g->LoadBuiltinFont(0);  // 8-pixel glyphs
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (bool on : {true, false}) {
        on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        on ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        g->PrintText3D(0, "abc", 10, 20, 0, 2);
        ASSERT_EQ(g->vertices.count, 12);
        EXPECT_FLOAT_EQ(V(0).x, 10.0f - 24.0f);  // 3 squares of 16, centred
        EXPECT_FLOAT_EQ(V(9).x, 10.0f + 24.0f);
        EXPECT_FLOAT_EQ(V(2).y, 36.0f);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), on);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), on);
    }
    // Flat text: a point straight ahead is centred on the viewport's middle.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    g->PrintText3D(0, "abcd", 0, 0, 0, 0);
    ASSERT_EQ(g->vertices.count, 16);
    EXPECT_FLOAT_EQ(V(3).x, 400.0f - 16.0f);
    EXPECT_FLOAT_EQ(V(3).y, 300.0f - 8.0f);
    // A point that projects with w = 0 draws nothing and restores the state.
    GLfloat zero[16] = {};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(zero);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_CULL_FACE);
    g->vertices.count = 0;
    g->PrintText3D(0, "x", 0, 0, 0, 0);
    EXPECT_EQ(g->vertices.count, 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    g->SetViewport(0, 0, 0, 0);
}

}  // namespace
