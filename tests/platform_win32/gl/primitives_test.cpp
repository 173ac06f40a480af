// Pixels, lines, rectangles, read-back, the quantised key and the captures of
// the desktop's OpenGL context, read back from the back buffer.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "platform/win32/gl/texture_upload.h"
#include "tests/platform_win32/gl/gl_test_support.h"

namespace {

using gltest::ScreenRgb;

class Primitives : public ::testing::Test {
protected:
    void SetUp() override {
        g = &desktoptest::Context();
        g->SetViewport(0, 0, 0, 0);
        ApplyBlendFactor(0.0f);
        g->spriteKey = OpenGLRevovavi::kDefaultSpriteKey;
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        SetMaxTextureSizeCap(0);
        g->ReleaseAllSprites();
        g->spriteKey = OpenGLRevovavi::kDefaultSpriteKey;
    }
    // How many pixels of the rectangle [x0, x1) x [y0, y1) are not black.
    int Lit(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += ScreenRgb(x, y) != 0;
        return n;
    }
    OpenGLRevovavi* g = nullptr;
};

TEST_F(Primitives, FillRectWithNegativeSizesExtendsLeftAndUp) {
    g->FillRect(10, 10, -5, -5, 0x00FF00);
    EXPECT_EQ(Lit(0, 0, 20, 20), 25);
    EXPECT_EQ(ScreenRgb(6, 6), 0x00FF00u);
    EXPECT_EQ(ScreenRgb(10, 10), 0x00FF00u);
    EXPECT_EQ(ScreenRgb(5, 10), 0u);
    EXPECT_EQ(ScreenRgb(11, 10), 0u);
}

TEST_F(Primitives, FillRectInAnOffsetViewportAndColourOrder) {
    g->SetViewport(100, 50, 40, 30);
    g->FillRect(0, 0, 4, 2, 0x123456);  // 0xBBGGRR
    g->SetViewport(0, 0, 0, 0);
    EXPECT_EQ(ScreenRgb(100, 50), 0x563412u);
    EXPECT_EQ(Lit(90, 40, 110, 60), 8);
}

TEST_F(Primitives, LinesIncludeBothEndsAndPixelsReadBack) {
    g->PlotLine(0, 0, 3, 0, 0xFFFFFF);
    EXPECT_EQ(Lit(0, 0, 8, 2), 4);
    g->PlotPixel(20, 30, 0x0000FF);
    EXPECT_EQ(g->ReadPixel(20, 30), 0x0000FFu);
    for (auto p : {std::pair{-1, 0}, {0, -1}, {800, 0}, {0, 600}, {INT32_MIN, INT32_MAX}})
        EXPECT_EQ(g->ReadPixel(p.first, p.second), 0u);
}

TEST_F(Primitives, KeyColourGetsAlphaZeroAndDrawsOnlyWithoutBlending) {
    ApplyBlendFactor(-1.0f);
    g->FillRect(0, 0, 4, 4, g->spriteKey);
    EXPECT_EQ(Lit(0, 0, 4, 4), 0);
    ApplyBlendFactor(0.0f);
    g->FillRect(0, 0, 4, 4, g->spriteKey);
    EXPECT_EQ(Lit(0, 0, 4, 4), 16);
}

TEST_F(Primitives, QuantizedKeyIsWorkedOutWithoutDrawing) {
    g->PlotPixel(4, 4, 0x00FF00);
    const std::uint32_t before = g->ReadPixel(4, 4);
    g->spriteKey = 0;
    EXPECT_EQ(g->QuantizedColourKey(), 0u);
    g->spriteKey = 0x8000FF;
    EXPECT_EQ(g->QuantizedColourKey(), 0xFF008000u);  // R, G, B from the top byte
    g->SetViewport(10, 10, 100, 100);  // an offset viewport and a blend mode
    ApplyBlendFactor(0.5f);
    EXPECT_EQ(g->QuantizedColourKey(), 0xFF008000u);
    g->SetViewport(0, 0, 0, 0);
    ApplyBlendFactor(0.0f);
    EXPECT_EQ(g->ReadPixel(4, 4), before);
}

TEST_F(Primitives, CaptureSizesAndTextureReuse) {
    struct Case {
        int x, y, w, h;
        int width, height, texWidth, texHeight;
    } cases[] = {
        {0, 0, 160, 120, 160, 120, 256, 128},
        {5, 5, 1, 1, 1, 1, 32, 32},
        {-10, -20, 20, 30, 10, 10, 32, 32},               // clipped to the screen
        {790, 590, 1000, 1000, 10, 10, 32, 32},
        {-100, -100, INT32_MAX, INT32_MAX, 800, 600, 1024, 1024},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g->CaptureSprite(9, c.x, c.y, c.w, c.h), 1) << c.x;
        const SpriteInfo& r = *g->Info(9);
        EXPECT_EQ(r.width, c.width) << c.x;
        EXPECT_EQ(r.height, c.height) << c.x;
        EXPECT_EQ(r.texWidth, c.texWidth) << c.x;
        EXPECT_EQ(r.texHeight, c.texHeight) << c.x;
    }
    ASSERT_EQ(g->CaptureSprite(0, 0, 0, 160, 120), 1);
    const std::uint32_t name = g->Info(0)->texture;
    ASSERT_EQ(g->CaptureSprite(0, 10, 10, 160, 120), 1);
    EXPECT_EQ(g->Info(0)->texture, name);
}

TEST_F(Primitives, EmptyCapturesChangeNothing) {
    ASSERT_EQ(g->CaptureSprite(3, 0, 0, 16, 16), 1);
    g->FetchSpriteAlpha(3);
    for (const auto& r : {std::array<int, 4>{0, 0, 0, 10}, {0, 0, 10, -5}, {800, 0, 10, 10}, {-50, 0, 50, 10},
                          {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}}) {
        EXPECT_EQ(g->CaptureSprite(3, r[0], r[1], r[2], r[3]), 0);
        EXPECT_EQ(g->Info(3)->width, 16);
    }
    EXPECT_NE(g->masks[3], nullptr);
    EXPECT_EQ(g->CaptureSprite(-1, 0, 0, 16, 16), 0);
    EXPECT_EQ(g->CaptureSprite(65536, 0, 0, 16, 16), 0);
}

TEST_F(Primitives, CaptureFreesTheSpritesMask) {
    g->FillRect(0, 0, 16, 16, 0xFFFFFF);
    ASSERT_EQ(g->CaptureSprite(3, 0, 0, 16, 16), 1);
    g->FetchSpriteAlpha(3);
    ASSERT_NE(g->masks[3], nullptr);
    ASSERT_EQ(g->CaptureSprite(3, 0, 0, 40, 40), 1);
    EXPECT_EQ(g->masks[3], nullptr);
}

TEST_F(Primitives, CapturedPixelsLandBottomRowFirst) {
    g->FillRect(0, 0, 2, 1, 0x0000FF);  // red top row
    g->FillRect(0, 1, 2, 1, 0x00FF00);  // green bottom row
    ASSERT_EQ(g->CaptureSprite(4, 0, 0, 2, 2), 1);
    const auto t = gltest::ReadTexture(g->Info(4)->texture);
    EXPECT_EQ(t.Rgba(1, 0) >> 8, 0x00FF00u);
    EXPECT_EQ(t.Rgba(1, 1) >> 8, 0xFF0000u);
}

TEST_F(Primitives, BackgroundCaptureTiles) {
    struct Case {
        int cap, tile, columns, rows, lastW, lastH;
    } cases[] = {{1024, 1024, 1, 1, 800, 600}, {512, 512, 2, 2, 288, 88}, {64, 64, 8, 8, 64, 64}};
    for (const Case& c : cases) {
        SetMaxTextureSizeCap(c.cap);
        g->CaptureBackground(5);
        const BackgroundSlot& b = g->backgrounds[5];
        EXPECT_EQ(b.columns, c.columns) << c.cap;
        EXPECT_EQ(b.rows, c.rows) << c.cap;
        EXPECT_EQ(b.texWidths[0][0], c.tile) << c.cap;
        EXPECT_EQ(b.tileWidths[c.columns - 1][c.rows - 1], c.lastW) << c.cap;
        EXPECT_EQ(b.tileHeights[c.columns - 1][c.rows - 1], c.lastH) << c.cap;
    }
    g->ReleaseBackground(5);
}

}  // namespace
