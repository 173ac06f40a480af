// Pixels, lines, rectangles, read-back, the quantised key and the captures of
// the desktop's OpenGL context, read back from the back buffer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>

#include "gfx2d/commands2d.h"
#include "host/win32/desktop_window.h"
#include "platform/platform_roles.h"
#include "platform/win32/gl/texture_upload.h"
#include "runtime/engine_clock.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/platform_win32/gl/gl_test_support.h"

namespace {

using gltest::ScreenRgb;

class Primitives : public ::testing::Test {
protected:
    // Full-screen viewport, no blending (factor 0), the default key and a black screen, so Lit
    // counts only what the test draws.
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
    // From (10, 10) with -5 in each direction the rectangle covers columns and rows 6..10: 5 x 5 =
    // 25 pixels, with 5 and 11 left unlit.
    g->FillRect(10, 10, -5, -5, 0x00FF00);
    EXPECT_EQ(Lit(0, 0, 20, 20), 25);
    EXPECT_EQ(ScreenRgb(6, 6), 0x00FF00u);
    EXPECT_EQ(ScreenRgb(10, 10), 0x00FF00u);
    EXPECT_EQ(ScreenRgb(5, 10), 0u);
    EXPECT_EQ(ScreenRgb(11, 10), 0u);
}

TEST_F(Primitives, FillRectInAnOffsetViewportAndColourOrder) {
    g->SetViewport(100, 50, 40, 30);
    // In a viewport at (100, 50), the point (0, 0) lands on screen pixel (100, 50); the 4 x 2
    // rectangle lights 8 pixels.
    g->FillRect(0, 0, 4, 2, 0x123456);  // 0xBBGGRR
    g->SetViewport(0, 0, 0, 0);
    // 0x123456 given as BBGGRR reads back as 0x563412, so ScreenRgb returns RRGGBB.
    EXPECT_EQ(ScreenRgb(100, 50), 0x563412u);
    EXPECT_EQ(Lit(90, 40, 110, 60), 8);
}

TEST_F(Primitives, LinesIncludeBothEndsAndPixelsReadBack) {
    g->PlotLine(0, 0, 3, 0, 0xFFFFFF);
    // Both ends are drawn: x = 0..3 gives 4 pixels.
    EXPECT_EQ(Lit(0, 0, 8, 2), 4);
    g->PlotPixel(20, 30, 0x0000FF);
    EXPECT_EQ(g->ReadPixel(20, 30), 0x0000FFu);
    // Outside the 800 x 600 screen, and at the int extremes, ReadPixel returns 0.
    for (auto p : {std::pair{-1, 0}, {0, -1}, {800, 0}, {0, 600}, {INT32_MIN, INT32_MAX}})
        EXPECT_EQ(g->ReadPixel(p.first, p.second), 0u);
}

TEST_F(Primitives, KeyColourGetsAlphaZeroAndDrawsOnlyWithoutBlending) {
    // With blending on, the key colour carries alpha 0 and leaves the black screen as it was; with
    // blending off (factor 0) all 16 pixels are drawn.
    ApplyBlendFactor(-1.0f);
    g->FillRect(0, 0, 4, 4, g->spriteKey);
    EXPECT_EQ(Lit(0, 0, 4, 4), 0);
    ApplyBlendFactor(0.0f);
    g->FillRect(0, 0, 4, 4, g->spriteKey);
    EXPECT_EQ(Lit(0, 0, 4, 4), 16);
}

// The quantised key must come out the same whatever the viewport or blend mode, and pixel (4, 4)
// must be untouched afterwards, which shows no drawing was used to work it out.
TEST_F(Primitives, QuantizedKeyIsWorkedOutWithoutDrawing) {
    g->PlotPixel(4, 4, 0x00FF00);
    const std::uint32_t before = g->ReadPixel(4, 4);
    g->spriteKey = 0;
    // A key of 0 gives 0.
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

// Widths and heights are clipped to the screen: -10 + 20 reaches x = 10 and -20 + 30 reaches y =
// 10; 790 + 1000 is cut at 800. Texture sizes are the next power of two with 32 as the least seen
// (1 -> 32, 160 -> 256, 120 -> 128, 600 -> 1024). The extreme case expects the whole 800 x 600
// screen.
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
    // A second capture of the same size into slot 0 keeps the same texture name.
    ASSERT_EQ(g->CaptureSprite(0, 10, 10, 160, 120), 1);
    EXPECT_EQ(g->Info(0)->texture, name);
}

TEST_F(Primitives, EmptyCapturesChangeNothing) {
    ASSERT_EQ(g->CaptureSprite(3, 0, 0, 16, 16), 1);
    g->FetchSpriteAlpha(3);
    // Each rectangle is empty after clipping: zero or negative size, starting at x = 800, or -50 +
    // 50 ending at x = 0; the extreme values must not wrap into a valid area.
    for (const auto& r : {std::array<int, 4>{0, 0, 0, 10}, {0, 0, 10, -5}, {800, 0, 10, 10}, {-50, 0, 50, 10},
                          {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}}) {
        EXPECT_EQ(g->CaptureSprite(3, r[0], r[1], r[2], r[3]), 0);
        EXPECT_EQ(g->Info(3)->width, 16);
    }
    // The failed captures also leave sprite 3's mask in place.
    EXPECT_NE(g->masks[3], nullptr);
    // -1 and 65536 lie outside the sprite table.
    EXPECT_EQ(g->CaptureSprite(-1, 0, 0, 16, 16), 0);
    EXPECT_EQ(g->CaptureSprite(65536, 0, 0, 16, 16), 0);
}

TEST_F(Primitives, CaptureFreesTheSpritesMask) {
    g->FillRect(0, 0, 16, 16, 0xFFFFFF);
    ASSERT_EQ(g->CaptureSprite(3, 0, 0, 16, 16), 1);
    g->FetchSpriteAlpha(3);
    ASSERT_NE(g->masks[3], nullptr);
    // A successful capture over an occupied slot frees its mask, here with the size changing from
    // 16 to 40.
    ASSERT_EQ(g->CaptureSprite(3, 0, 0, 40, 40), 1);
    EXPECT_EQ(g->masks[3], nullptr);
}

TEST_F(Primitives, CapturedPixelsLandBottomRowFirst) {
    g->FillRect(0, 0, 2, 1, 0x0000FF);  // red top row
    g->FillRect(0, 1, 2, 1, 0x00FF00);  // green bottom row
    ASSERT_EQ(g->CaptureSprite(4, 0, 0, 2, 2), 1);
    const auto t = gltest::ReadTexture(g->Info(4)->texture);
    // Texture row 0 holds the screen's bottom row; shifting right by 8 drops alpha and leaves RGB.
    EXPECT_EQ(t.Rgba(1, 0) >> 8, 0x00FF00u);
    EXPECT_EQ(t.Rgba(1, 1) >> 8, 0xFF0000u);
}

// The 800 x 600 screen is captured: under a cap of 1024, one tile; under 512, 2 x 2 tiles with the
// last one 288 x 88 (800 - 512 by 600 - 512); under 64, 8 x 8 full tiles, which cover only 512 x
// 512.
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

TEST_F(Primitives, BlendModesLastUntilTheFlip) {
    struct Case {
        double factor;
        bool blend;
        GLint destination;
        float alpha;
    } cases[] = {{0, false, 0, 1.0f},
                 {0.5, true, GL_ONE, 0.5f},
                 {-0.5, true, GL_ONE_MINUS_SRC_ALPHA, 0.5f},
                 {-3, true, GL_ONE_MINUS_SRC_ALPHA, 1.0f},
                 {NAN, false, 0, 1.0f}};
    for (const Case& c : cases) {
        CmdSetBlendMode(c.factor);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend) << c.factor;
        EXPECT_FLOAT_EQ(g->alpha, c.alpha) << c.factor;
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[3], c.alpha) << c.factor;
        if (c.blend) {
            GLint destination = 0;
            glGetIntegerv(GL_BLEND_DST, &destination);
            EXPECT_EQ(destination, c.destination) << c.factor;
        }
    }
    // A pinned clock lets the flip run without waiting on real time; the previous source is put
    // back at the end.
    PinnedClock clock(5000.0);
    ClockSource* previous = SetClockSource(&clock);
    CmdSetBlendMode(-0.5);
    // The flip ends the blend mode: blending off and alpha back to 1.
    CmdFlipFrame();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FLOAT_EQ(g->alpha, 1.0f);
    SetClockSource(previous);
}

TEST_F(Primitives, ClearAndTheFadeToABackground) {
    PinnedClock clock(5000.0);
    ClockSource* previous = SetClockSource(&clock);
    g->clockBase = g->ClockNow();  // frame deadlines on this clock
    testsupport::TempDir dir;
    const std::string picture = dir / "back.bmp";
    ASSERT_TRUE(gfxtest::WriteBmpFile(picture, 64, 48, [](int, int) { return 0x00FF00u; }));
    g->FillRect(0, 0, 10, 10, 0xFFFFFF);
    ASSERT_EQ(g->LoadBackgroundImage(0, picture.c_str()), 1);
    // Clearing both empties background 0 (no columns) and blacks out the white square drawn above.
    CmdClearBackground();
    EXPECT_EQ(g->backgrounds[0].columns, 0);
    EXPECT_EQ(ScreenRgb(5, 5), 0u);
    // A missing picture returns at once: no frame is shown.
    const long before = win32host::FramesShown();
    CmdFadeToBackground(BasicString((dir / "missing.bmp").c_str()));
    EXPECT_EQ(win32host::FramesShown(), before);
    // About 1.5 seconds of frames, whatever the rate: 22 or so at 15 a second,
    // and the frame that shows the new picture.
    g->SetFrameRateLimit(15);
    // At 15 frames a second, 1.5 s is 22.5 frames; 22..25 allows for rounding plus the frame that
    // shows the new picture.
    CmdFadeToBackground(BasicString(picture.c_str()));
    const long shown = win32host::FramesShown() - before;
    EXPECT_GE(shown, 22);
    EXPECT_LE(shown, 25);
    EXPECT_EQ(g->backgrounds[0].columns, 1) << "the picture is the new background";
    EXPECT_EQ(g->backgrounds[1].columns, 0);
    EXPECT_EQ(g->backgrounds[2].columns, 0);
    // The frame rate, background 0 and clock source are restored for later tests.
    g->SetFrameRateLimit(60);
    g->ReleaseBackground(0);
    SetClockSource(previous);
}

}  // namespace
