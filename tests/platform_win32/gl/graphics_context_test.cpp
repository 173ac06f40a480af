// The desktop graphics context: its defaults, the viewport with its fixed 2D
// state, the size queries, and the release of sprites and backgrounds.
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform_win32/desktop_test_support.h"

namespace {

using desktoptest::CurrentViewport;
using desktoptest::Viewport;

TEST(DesktopContext, ANewContextHasItsDefaults) {
    desktoptest::Context();
    // Not opened: no window, nothing of GL touched.
    const auto made = std::make_unique<OpenGLRevovavi>();
    OpenGLRevovavi& fresh = *made;
    EXPECT_EQ(fresh.spriteKey, 0x8000FFu);
    EXPECT_EQ(fresh.fontKey, 0u);
    EXPECT_EQ(fresh.currentTarget, -1);
    EXPECT_EQ(fresh.alpha, 0.0f);
    EXPECT_EQ(fresh.smoothFiltering, 1);
    EXPECT_EQ(fresh.glReady, 0);
    EXPECT_EQ(fresh.window, 0u);
    EXPECT_EQ(fresh.hasCounter, 1);
    // The indices reach up to 65535. A never-loaded slot reports a 0x0 size and keeps texWidth at
    // -1, which marks it unloaded.
    for (int n : {0, 1, 65503, 65535}) {
        int w = -1, h = -1;
        fresh.QuerySpriteSize(n, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(fresh.sprites[n].texWidth, -1);
    }
    EXPECT_EQ(fresh.vertices.growStep, 128);
    EXPECT_EQ(fresh.vertices.minCapacity, 512);
    for (const BackgroundSlot& b : fresh.backgrounds) EXPECT_EQ(b.columns, 0);
}

TEST(DesktopContext, TheViewportCountsRowsFromTheTopAndTakesTheScreenForNoSize) {
    OpenGLRevovavi& c = desktoptest::Context();
    struct Case {
        int x, y, w, h;
        Viewport gl;
        int viewWidth, viewHeight;
    };
    // GL counts rows from the bottom, so its y is screenHeight - y - height. For 320x240 at the
    // origin that is 600 - 0 - 240 = 360. With a width or height of 0 or less the screen's 800x600
    // is used, so y 20 gives 600 - 20 - 600 = -20.
    const Case cases[] = {
        {0, 0, 0, 0, {0, 0, 800, 600}, 800, 600},
        {10, 20, 0, 0, {10, -20, 800, 600}, 800, 600},
        {0, 0, 320, 240, {0, 360, 320, 240}, 320, 240},
        {5, 7, 100, -1, {5, -7, 800, 600}, 800, 600},
    };
    for (const Case& k : cases) {
        c.SetViewport(k.x, k.y, k.w, k.h);
        EXPECT_EQ(CurrentViewport(), k.gl) << k.x << " " << k.y << " " << k.w << " " << k.h;
        EXPECT_EQ(c.viewX, k.x);
        EXPECT_EQ(c.viewY, k.y);
        EXPECT_EQ(c.viewWidth, k.viewWidth);
        EXPECT_EQ(c.viewHeight, k.viewHeight);
    }
    // One unit is one pixel with y growing down from the viewport's top left.
    c.SetViewport(0, 0, 320, 240);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // An orthographic projection of 2/320 in x and -2/240 in y. The negative scale turns y
    // downward.
    EXPECT_FLOAT_EQ(static_cast<float>(projection[0]), 2.0f / 320.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(projection[5]), -2.0f / 240.0f);
    // Texturing is switched on with the 2D state, then off again by the
    // viewport's unbinding of every sprite.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // -1 means no sprite is bound.
    EXPECT_EQ(c.boundSprite, -1);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    c.SetViewport(0, 0, 0, 0);
}

TEST(DesktopContext, AViewportChangeTurnsSmoothingBackOn) {
    OpenGLRevovavi& c = desktoptest::Context();
    // Smoothing stays off only until the next SetViewport, which sets it back to 1.
    c.SetSmoothFiltering(0);
    EXPECT_EQ(c.smoothFiltering, 0);
    c.SetViewport(0, 0, 0, 0);
    EXPECT_EQ(c.smoothFiltering, 1);
    EXPECT_EQ(c.boundSprite, -1) << "no texture bound";
}

TEST(DesktopContext, FontSizesFromTheFontsSprite) {
    OpenGLRevovavi& c = desktoptest::Context();
    struct Case {
        int width, height, glyphWidth, glyphHeight;
    };
    // In each case the glyph width is one sixteenth of the font sprite's width, and a 0x0 sprite
    // gives 0x0.
    const Case cases[] = {{256, 128, 16, 16}, {128, 256, 8, 16}, {128, 64, 8, 8}, {0, 0, 0, 0}};
    for (const Case& k : cases) {
        // Font n lives in sprite kFirstFontSprite + n; the test sets only its width and height.
        SpriteInfo* font = c.Info(OpenGLRevovavi::kFirstFontSprite + 3);
        font->width = static_cast<std::int16_t>(k.width);
        font->height = static_cast<std::int16_t>(k.height);
        int w = -1, h = -1;
        c.QueryFontSize(3, w, h);
        EXPECT_EQ(w, k.glyphWidth) << k.width << "x" << k.height;
        EXPECT_EQ(h, k.glyphHeight) << k.width << "x" << k.height;
    }
    int w = -1, h = -1;
    // Font slots 32 and -1 and sprite 70000 are out of range and answer 0.
    c.QueryFontSize(32, w, h);
    EXPECT_EQ(w, 0) << "no font slot 32";
    c.QueryFontSize(-1, w, h);
    EXPECT_EQ(h, 0);
    c.QuerySpriteSize(70000, w, h);
    EXPECT_EQ(w, 0);
}

TEST(DesktopContext, ReleasingASpriteDeletesItsTexturesAndKeepsItsFrameSize) {
    OpenGLRevovavi& c = desktoptest::Context();
    SpriteInfo& r = c.sprites[42];
    GLuint names[2];
    glGenTextures(2, names);
    // Binding makes both names texture objects, so glIsTexture can show that the release deleted
    // both.
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glBindTexture(GL_TEXTURE_2D, names[1]);
    glBindTexture(GL_TEXTURE_2D, 0);
    r = SpriteInfo{names[0], names[1], 64, 32, 50, 20, 10, 5};
    // A mask allocated with new[], which the release must free and set to null.
    c.masks[42] = new std::uint8_t[4];
    c.ReleaseSprite(42);
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_FALSE(glIsTexture(names[1]));
    EXPECT_EQ(r.texture, 0u);
    EXPECT_EQ(r.texWidth, -1);
    EXPECT_EQ(r.width, 0);
    // The frame size survives the release while the texture name, texture width and size are
    // reset.
    EXPECT_EQ(r.frameWidth, 10);
    EXPECT_EQ(c.masks[42], nullptr);

    BackgroundSlot& b = c.backgrounds[2];
    GLuint tile;
    glGenTextures(1, &tile);
    glBindTexture(GL_TEXTURE_2D, tile);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Only the tile at [1][0] holds a texture in a 2-by-1 grid; the release must delete it and
    // zero the column count.
    b.tileTextures[1][0] = static_cast<std::int32_t>(tile);
    b.columns = 2;
    b.rows = 1;
    c.ReleaseBackground(2);
    EXPECT_FALSE(glIsTexture(tile));
    EXPECT_EQ(b.columns, 0);
    c.ReleaseBackground(8);  // no such slot: nothing
    // Like background slot 8, a sprite index of -1 is out of range and must be ignored.
    c.ReleaseSprite(-1);
}

}  // namespace
