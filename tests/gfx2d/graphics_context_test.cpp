#include "gfx2d/opengl_revovavi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gfx2d/commands2d.h"
#include "gfx2d/image_files.h"
#include "host/gp2x/gp2x_machine.h"
#include "platform/gp2x/upper_memory.h"
#include "runtime/frame_flip.h"
#include "softrender/render_context.h"
#include "tests/gfx2d/gfx2d_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_values.h"

namespace {

using gfxtest::CountColour;
using gfxtest::FillScreen;
using gfxtest::MakeImage;
using gfxtest::ScreenAt;

using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kKey;
using testsupport::kRed;

class ContextTest : public gfxtest::ContextTest {
protected:
    // A BMP of w x h from colour(x, y) (0xBBGGRR), written into the test's folder.
    std::string Picture(const std::string& name, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
        gfxtest::WriteBmpPicture(name, w, h, colour);
        return folder_ / name;
    }
};

TEST_F(ContextTest, AFreshContext) {
    OpenGLRevovavi fresh;
    for (int n : {0, 1, 4096, 65503, 65535}) {
        const SpriteInfo& r = *fresh.Info(n);
        EXPECT_EQ(r.width, 0);
        EXPECT_EQ(r.height, 0);
        EXPECT_EQ(r.textureWidth, -1);
        EXPECT_EQ(r.textureHeight, -1);
        EXPECT_EQ(r.frameWidth, 0);
        EXPECT_EQ(r.texture, 0u);
        int w = 1, h = 1;
        fresh.QuerySpriteSize(n, w, h);
        EXPECT_EQ(w + h, 0);
    }
    EXPECT_EQ(fresh.spriteColourKey, 0x8000FFu);
    EXPECT_EQ(fresh.fontColourKey, 0u);
    EXPECT_EQ(fresh.currentTarget, -1);
    EXPECT_EQ(fresh.alpha, 0.0f);
    for (const OffscreenTarget& t : fresh.targets) EXPECT_EQ(t.sprite, 0);
}

TEST_F(ContextTest, NumbersOutsideTheTablesAreIgnored) {
    const std::string pic = Picture("p.bmp", 4, 4, [](int, int) { return 0xFF; });
    FillScreen(kBlue);
    for (int n : {-1, 65536, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(g().LoadSpriteImage(n, pic.c_str(), 0x8000FF), 0);
        EXPECT_EQ(g().CaptureSprite(n, 0, 0, 10, 10), 0);
        g().BlitSprite(n, 0, 0);
        g().BlitSpriteScaled(n, 0, 0, 10, 10);
        g().BlitSpriteRotZoom(n, 0, 0, 10, 2);
        g().BlitAnimFrame(n, 0, 0, 0);
        g().SetAnimFrameSize(n, 4, 4);
        g().ReleaseSprite(n);
        EXPECT_EQ(g().TestSpriteCollision(n, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(g().TestAnimCollision(0, 0, 0, 0, n, 0, 0, 0), 0);
        EXPECT_EQ(g().LoadBackgroundImage(n, pic.c_str()), 0);
        g().BlitBackground(n);
        g().CaptureBackground(n);
        g().ReleaseBackground(n);
        EXPECT_EQ(g().LoadFontImage(n, pic.c_str()), 0);
        g().LoadBuiltinFont(n);
        g().PrintText(n, "x", 0, 0);
        EXPECT_EQ(g().SaveSpriteImage(n, (folder_ / "s.png").c_str()), 0);
        int w = 7, h = 7;
        g().QuerySpriteSize(n, w, h);
        EXPECT_EQ(w + h, 0);
        g().QueryFontSize(n, w, h);
        EXPECT_EQ(w + h, 0);
        g().CreateOffscreenTarget(0, n, 10, 10);
        EXPECT_EQ(CmdQuerySpriteHandle(n), 0u);
    }
    for (int slot : {8, 100}) EXPECT_EQ(g().LoadBackgroundImage(slot, pic.c_str()), 0);
    for (std::uint32_t target : {32u, 0xFFFFFFFFu}) {
        g().CreateOffscreenTarget(target, 1, 10, 10);
        g().SelectOffscreenTarget(target);
        EXPECT_EQ(g().currentTarget, -1);
    }
    EXPECT_EQ(CountColour(kBlue), 320 * 240);
}

TEST_F(ContextTest, Viewport) {
    struct Case {
        int x, y, w, h;
        int originX, originY, clipW, clipH;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 320, 240},          {10, 20, 30, 40, 10, 20, 30, 40},
        {20, 30, 0, 10, 20, 30, 300, 210},     {-10, -10, 100, 100, 0, 0, 100, 100},
        {300, 200, 100, 100, 300, 200, 20, 40}, {400, 0, 10, 10, 400, 0, -80, 10},
        {5, 5, -3, 50, 5, 5, 315, 235},
    };
    for (const Case& c : cases) {
        g().SetViewport(c.x, c.y, c.w, c.h);
        EXPECT_EQ(gDisplay.originX, c.originX) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(gDisplay.originY, c.originY);
        EXPECT_EQ(gDisplay.clipWidth, c.clipW);
        EXPECT_EQ(gDisplay.clipHeight, c.clipH);
        EXPECT_EQ(g().viewportX, c.x);
        EXPECT_EQ(g().viewportW, c.w < 1 || c.h < 1 ? 320 : c.w);
    }
    // A viewport past the screen draws nothing.
    FillScreen(kBlue);
    g().SetViewport(400, 0, 10, 10);
    g().FillRect(0, 0, 10, 10, 0xFF);
    EXPECT_EQ(CountColour(kBlue), 320 * 240);
}

// The handheld's screen is 320 x 240 whatever size the program asks for, and
// everything the program learns of the screen says so: a program that lays its
// picture out by the size it is told fills exactly the screen.
TEST_F(ContextTest, TheScreenIsTheHandheldsWhateverSizeIsAsked) {
    // Left half red, right half green, a blue bottom row.
    const std::string pic = Picture("half.bmp", 16, 12, [](int x, int y) {
        return y == 11 ? 0xFF0000u : x < 8 ? 0xFFu : 0xFF00u;
    });
    ASSERT_EQ(g().LoadSpriteImage(1, pic.c_str(), 0x8000FF), 1);
    FillScreen(0);
    CmdBlitSpriteScaled(1, 0, 0, 320, 240);
    const std::vector<std::uint16_t> stretched(gDisplay.backBuffer, gDisplay.backBuffer + 320 * 240);
    ASSERT_EQ(CountColour(0), 0);

    const std::pair<int, int> asked[] = {{640, 480}, {400, 200}, {800, 600}, {200, 100},
                                         {319, 241}, {0, 0},     {-320, -240}, {320, 240}};
    for (auto [w, h] : asked) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ASSERT_EQ(g().InitScreen(nullptr, w, h, 0, 60, 0, 1), 1);
        BasicNumber sx = 0, sy = 0;
        CmdQueryScreenSize(sx, sy);
        EXPECT_EQ(sx, 320);
        EXPECT_EQ(sy, 240);
        EXPECT_EQ(g().screenWidth, 320);
        EXPECT_EQ(g().screenHeight, 240);
        EXPECT_EQ(gDisplay.width, 320);
        EXPECT_EQ(gDisplay.height, 240);
        // The whole-screen viewport, for 2D and for the renderer.
        EXPECT_EQ(g().viewportW, 320);
        EXPECT_EQ(g().viewportH, 240);
        EXPECT_EQ(gDisplay.clipWidth, 320);
        EXPECT_EQ(gDisplay.clipHeight, 240);
        EXPECT_EQ(swr::gRenderContext.pitch, 320);
        EXPECT_EQ(swr::gRenderContext.rasterizer.bufferHeight, 240);

        // A full-screen rectangle by the size told, and its last corner.
        FillScreen(0);
        CmdFillRect(0, 0, sx, sy, 0xFF0000);
        EXPECT_EQ(CountColour(kBlue), 320 * 240);
        CmdFillRect(sx - 4, sy - 3, 4, 3, 0xFF);
        EXPECT_EQ(CountColour(kRed, 316, 237, 320, 240), 12);
        EXPECT_EQ(CountColour(kRed), 12);
        // Pixels and lines drawn in software and fills by the blitter lie in
        // the same rows.
        g().PlotPixel(static_cast<float>(sx / 2), static_cast<float>(sy / 2), 0xFF00);
        CmdFillRect(sx / 2, sy / 2 + 1, 1, 1, 0xFF00);
        EXPECT_EQ(ScreenAt(160, 120), kGreen);
        EXPECT_EQ(ScreenAt(160, 121), kGreen);
        EXPECT_EQ(CountColour(kGreen), 2);
        // A picture stretched over the screen by the size told.
        FillScreen(0);
        CmdBlitSpriteScaled(1, 0, 0, sx, sy);
        EXPECT_TRUE(std::equal(stretched.begin(), stretched.end(), gDisplay.backBuffer));

        // The viewport goes back to the whole screen at the frame's end and
        // when an off-screen target (here one never made) is left.
        g().SetViewport(10, 10, 20, 20);
        CmdFlipFrame();
        EXPECT_EQ(g().viewportW, 320);
        EXPECT_EQ(g().viewportH, 240);
        EXPECT_EQ(gDisplay.clipHeight, 240);
        EXPECT_EQ(std::count(gDisplay.depthBuffer, gDisplay.depthBuffer + 320 * 240, 0xFFFF), 320 * 240);
        g().SelectOffscreenTarget(30);
        EXPECT_EQ(g().viewportW, 320);
        g().ReleaseOffscreenTarget();
        EXPECT_EQ(g().viewportH, 240);
        EXPECT_EQ(gDisplay.clipWidth, 320);
    }
}

TEST_F(ContextTest, BlendRule) {
    struct Case {
        float factor;
        int blendValue;
        float alpha;
    };
    const Case cases[] = {
        {0.5f, 127, 0.5f},   {-0.5f, -127, 0.5f}, {0.001f, 1, 0.001f}, {-0.001f, -1, 0.001f},
        {2.0f, 255, 1.0f},   {0.0f, 0, 1.0f},     {-3.0f, -255, 1.0f},
        // Large factors are clamped before they are stored, so they keep their sign.
        {128.5f, 255, 1.0f}, {-1000.0f, -255, 1.0f}, {1e30f, 255, 1.0f}, {NAN, 0, 1.0f},
    };
    for (const Case& c : cases) {
        g().alpha = -1;
        CmdSetBlendMode(c.factor);
        EXPECT_EQ(gDisplay.blendValue, c.blendValue) << c.factor;
        EXPECT_FLOAT_EQ(g().alpha, c.alpha) << c.factor;
    }
    CmdSetBlendMode(0);
}

TEST_F(ContextTest, PixelsLinesAndRectangles) {
    FillScreen(0);
    g().SetViewport(100, 100, 10, 10);
    // Pixels and lines follow the origin but only the screen limits them.
    g().PlotPixel(50.9f, 0, 0xFFFFFF);
    EXPECT_EQ(ScreenAt(150, 100), 0xFFFF);
    EXPECT_EQ(g().ReadPixel(50, 0), 0xF8FCF8u);  // white as the screen stores it
    g().PlotPixel(-0.9f, -0.9f, 0xFF);           // truncated toward zero: (0, 0)
    EXPECT_EQ(ScreenAt(100, 100), kRed);
    g().PlotPixel(1000, 0, 0xFF);
    EXPECT_EQ(g().ReadPixel(1000, 0), 0u);
    EXPECT_EQ(g().ReadPixel(-101, 0), 0u);
    g().PlotLine(0, 20, 3, 23, 0xFF00);  // y-major on the tie: four pixels
    EXPECT_EQ(CountColour(kGreen), 4);
    EXPECT_EQ(ScreenAt(103, 123), kGreen);
    // Lines between extreme coordinates finish and draw what lies on screen.
    g().PlotLine(-3e9f, 5, 3e9f, 5, 0xFF0000);
    EXPECT_EQ(CountColour(kBlue, 0, 105, 320, 106), 320);

    // Rectangles are clipped to the clip rectangle; negative sizes mirror.
    g().SetViewport(0, 0, 0, 0);
    FillScreen(0);
    g().FillRect(10, 10, -3, 2, 0xFF);  // columns 8, 9, 10
    EXPECT_EQ(CountColour(kRed), 6);
    EXPECT_EQ(ScreenAt(8, 10), kRed);
    EXPECT_EQ(ScreenAt(10, 11), kRed);
    FillScreen(0);
    g().FillRect(20, 20, 3, -2, 0xFF);  // rows 19, 20
    EXPECT_EQ(ScreenAt(20, 19), kRed);
    EXPECT_EQ(CountColour(kRed), 6);
    g().SetViewport(0, 0, 100, 50);
    FillScreen(0);
    g().FillRect(90, 40, 50, 50, 0xFF);
    EXPECT_EQ(CountColour(kRed), 100);
    g().FillRect(-1e9f, -1e9f, 2e9f, 2e9f, 0xFF00);
    EXPECT_EQ(CountColour(kGreen), 100 * 50);
    FillScreen(0);
    g().FillRect(-3e9f, -3e9f, 6e9f, 6e9f, 0xFF00);  // both saturate: ends at -1
    EXPECT_EQ(CountColour(0), 320 * 240);
    g().FillRect(3e9f, 3e9f, 3e9f, 3e9f, 0xFF);
    EXPECT_EQ(CountColour(0), 320 * 240);
}

TEST_F(ContextTest, AScreenThatCannotBeOpenedIsReportedAsSuch) {
    // A handheld whose memory cannot be mapped has no frame buffers.
    testsupport::ChildResult r = testsupport::RunInChild([] {
        gDisplay.Shutdown();
        ReleaseUpperMemory();
        gp2xhost::MachineSetup setup;
        setup.memoryDevice = false;
        gp2xhost::ResetMachine(setup);
        auto* context = new OpenGLRevovavi();
        std::_Exit(context->InitScreen(nullptr, 320, 240, 0, 60, 0, 1) == 0 ? 0 : 1);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << "InitScreen answered 1 without a screen";
}

TEST_F(ContextTest, QuantizedColourKeyIsTheRgb565RoundTrip) {
    EXPECT_EQ(g().QuantizedColourKey(), 0xF8008000u);
    g().SetColourKey(0x0F0F0F);
    EXPECT_EQ(g().QuantizedColourKey(), 0x080C0800u);
    g().SetColourKey(0);
    EXPECT_EQ(g().QuantizedColourKey(), 0u);
    // The screen is not touched, whatever the blend mode.
    FillScreen(kBlue);
    CmdSetBlendMode(0.5);
    g().SetColourKey(0xFFFFFF);
    EXPECT_EQ(g().QuantizedColourKey(), 0xF8FCF800u);
    EXPECT_EQ(CountColour(kBlue), 320 * 240);
    CmdSetBlendMode(0);
}

TEST_F(ContextTest, FrameLimiter) {
    // Rates and periods.
    for (auto [rate, period] : {std::pair{0, 2.0}, {-5, 2.0}, {60, 1000.0 / 60.0}, {15, 1000.0 / 15.0}}) {
        g().SetFrameRateLimit(rate);
        EXPECT_DOUBLE_EQ(g().framePeriod, period);
    }
    g().SetFrameRateLimit(10);  // 100 ms
    clock_.Set(1000);
    g().frameDeadline = 1000;
    // On time: waits until just past the deadline; returns the wait plus 1.
    double r = g().PresentFrame();
    EXPECT_NEAR(r, 1.0, 0.01);
    EXPECT_DOUBLE_EQ(g().frameDeadline, 1100);
    clock_.Set(1050);
    r = g().PresentFrame();
    EXPECT_NEAR(r, 51.0, 0.01);
    EXPECT_DOUBLE_EQ(g().frameDeadline, 1200);
    // A frame that took three and a half periods: one clock reading, the next
    // deadline four periods past the old one.
    clock_.Set(1200 + 350);
    r = g().PresentFrame();
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(g().frameDeadline, 1600);
    // Never below 1.0.
    for (int i = 0; i < 5; ++i) EXPECT_GE(g().PresentFrame(), 1.0);
}

TEST_F(ContextTest, EveryFrameStartsFromBackgroundSlotZero) {
    FillScreen(kRed);
    g().PresentFrame();
    EXPECT_EQ(CountColour(0), 320 * 240);  // empty slot 0: black
    const std::string bg = Picture("bg.bmp", 320, 240, [](int x, int) { return x < 160 ? 0xFF0000u : 0x00FF00u; });
    ASSERT_EQ(g().LoadBackgroundImage(0, bg.c_str()), 1);
    FillScreen(kRed);
    g().SetViewport(50, 50, 10, 10);  // the copy ignores the viewport
    for (int frame = 0; frame < 2; ++frame) {
        g().PresentFrame();
        EXPECT_EQ(CountColour(kBlue), 160 * 240);
        EXPECT_EQ(CountColour(kGreen), 160 * 240);
        EXPECT_EQ(gDisplay.depthBuffer[0], 0xFFFF);
        EXPECT_EQ(gDisplay.depthBuffer[320 * 240 - 1], 0xFFFF);
    }
    // A failed background load keeps the old picture.
    EXPECT_EQ(g().LoadBackgroundImage(0, (folder_ / "missing.bmp").c_str()), 0);
    g().PresentFrame();
    EXPECT_EQ(CountColour(kBlue), 160 * 240);
    // A background captured wholly off the clip rectangle has no pixels: black.
    g().SetViewport(400, 0, 10, 10);
    g().CaptureBackground(0);
    g().PresentFrame();
    EXPECT_EQ(CountColour(0), 320 * 240);
    // Screen mode and full-screen calls change nothing else.
    g().ChangeScreenMode(640, 480, 16, 1);
    EXPECT_EQ(g().EnterFullscreen(), 1);
    EXPECT_EQ(g().fullscreen, 1);
    EXPECT_EQ(g().LeaveFullscreen(), 1);
    EXPECT_EQ(g().screenWidth, 320);
    EXPECT_EQ(gDisplay.clipWidth, 320);
    EXPECT_EQ(g().PumpMessages(), 1);
}

TEST_F(ContextTest, SpriteLoadsAndRecords) {
    const std::string pic = Picture("s.bmp", 6, 4, [](int x, int y) { return x == 0 && y == 0 ? 0x8000FFu : 0x00FF00u; });
    g().SetAnimFrameSize(3, 2, 2);
    ASSERT_EQ(g().LoadSpriteImage(3, pic.c_str(), 0x8000FF), 1);
    const SpriteInfo& r = *g().Info(3);
    EXPECT_EQ(r.width, 6);
    EXPECT_EQ(r.textureWidth, 6);
    EXPECT_EQ(r.height, 4);
    EXPECT_EQ(r.frameWidth, 2);  // the frame size survives a load
    EXPECT_EQ(g().sprites[3].keyUsed, 1);
    // A failed load leaves the sprite empty, frame size kept.
    EXPECT_EQ(g().LoadSpriteImage(3, (folder_ / "none.bmp").c_str(), 0x8000FF), 0);
    EXPECT_FALSE(g().sprites[3].HasPixels());
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.textureWidth, -1);
    EXPECT_EQ(r.frameWidth, 2);
    ASSERT_EQ(g().LoadSpriteImage(3, pic.c_str(), 0x8000FF), 1);
    g().ReleaseSprite(3);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.frameHeight, 2);

    // Captures: key-coloured screen pixels become transparent.
    FillScreen(kGreen);
    ScreenAt(12, 12) = kKey;
    ASSERT_EQ(g().CaptureSprite(5, 10, 10, 40, 30), 1);
    int w, h;
    g().QuerySpriteSize(5, w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(g().Info(5)->textureWidth, 40);
    EXPECT_EQ(g().sprites[5].keyUsed, 1);
    FillScreen(kBlue);
    g().BlitSprite(5, 0, 0);
    EXPECT_EQ(ScreenAt(2, 2), kBlue);
    EXPECT_EQ(ScreenAt(3, 2), kGreen);
    EXPECT_EQ(CountColour(kGreen), 40 * 30 - 1);
}

TEST_F(ContextTest, AnimationFrames) {
    // A 96 x 64 strip of 32 x 32 frames, each frame its own colour.
    const std::string strip = Picture("strip.bmp", 96, 64, [](int x, int y) {
        return static_cast<std::uint32_t>((y / 32) * 3 + x / 32 + 1) * 0x20;  // red levels
    });
    FillScreen(0);
    g().LoadSpriteImage(1, strip.c_str(), 0x8000FF);
    g().BlitAnimFrame(1, 0, 0, 0);  // no frame size yet: nothing
    EXPECT_EQ(CountColour(0), 320 * 240);
    g().SetAnimFrameSize(1, 32, 32);
    g().BlitAnimFrame(1, 4, 10.7f, 20.2f);  // second frame of the second row
    EXPECT_EQ(ScreenAt(10, 20), ColourTo565(5 * 0x20));
    EXPECT_EQ(ScreenAt(41, 51), ColourTo565(5 * 0x20));
    EXPECT_EQ(CountColour(0), 320 * 240 - 32 * 32);
    // Frames outside the strip draw only what of them lies in the picture.
    FillScreen(0);
    g().BlitAnimFrame(1, 6, 0, 0);
    g().BlitAnimFrame(1, -1, 0, 0);
    g().BlitAnimFrame(1, INT32_MIN, 0, 0);
    EXPECT_EQ(CountColour(0), 320 * 240);
    // A frame wider than the picture: no frames in a row, nothing drawn and no
    // overlap reported.
    g().SetAnimFrameSize(1, 100, 32);
    g().BlitAnimFrame(1, 0, 0, 0);
    EXPECT_EQ(CountColour(0), 320 * 240);
    EXPECT_EQ(g().TestAnimCollision(1, 0, 0, 0, 1, 0, 0, 0), 0);

    // Collision of frames: sprite 2 without a frame size uses its whole picture.
    g().SetAnimFrameSize(1, 32, 32);
    g().LoadSpriteImage(2, Picture("dot.bmp", 4, 4, [](int, int) { return 0xFFu; }).c_str(), 0x8000FF);
    EXPECT_EQ(g().TestAnimCollision(1, 4, 100, 100, 2, 9, 131, 131), 1);
    EXPECT_EQ(g().TestAnimCollision(1, 4, 100, 100, 2, 9, 133, 133), 0);
    EXPECT_EQ(CmdTestAnimCollision(1, 4, 100, 100, 2, 9, 131, 131), 1);
    EXPECT_EQ(CmdTestSpriteCollision(1, 0, 0, 2, 95, 63), 1);
    EXPECT_EQ(CmdTestSpriteCollision(1, 0, 0, 2, 97, 0), 0);
}

TEST_F(ContextTest, ScaledRotatedAndZoomedSprites) {
    const std::string pic = Picture("r.bmp", 20, 10, [](int x, int) { return x < 10 ? 0xFFu : 0xFF00u; });
    g().LoadSpriteImage(7, pic.c_str(), 0x8000FF);
    FillScreen(0);
    g().BlitSpriteScaled(7, 10.5f, 10.5f, 40.6f, 20.6f);  // corners (10, 10) and (51, 31)
    EXPECT_EQ(CountColour(0), 320 * 240 - 41 * 21);
    EXPECT_EQ(ScreenAt(10, 10), kRed);
    EXPECT_EQ(ScreenAt(50, 30), kGreen);

    // Angle 0, zoom 1: the rotated picture centred on the sprite's centre.
    FillScreen(0);
    g().BlitSpriteRotZoom(7, 100, 100, 0, 1);
    Surface565 turned;
    g().sprites[7].RotateInto(0, turned);
    const int offset = (turned.width - 20) / 2, offsetY = (turned.height - 10) / 2;
    EXPECT_EQ(ScreenAt(100, 100), turned.pixels[offsetY * turned.width + offset]);
    EXPECT_EQ(ScreenAt(100, 100), kRed);
    EXPECT_EQ(ScreenAt(119, 109), kGreen);
    EXPECT_EQ(CountColour(kRed) + CountColour(kGreen), 200);

    // A negative zoom draws the same as its size.
    FillScreen(0);
    g().BlitSpriteRotZoom(7, 100, 100, 30, 2);
    std::vector<std::uint16_t> positive(gDisplay.backBuffer, gDisplay.backBuffer + 320 * 240);
    FillScreen(0);
    g().BlitSpriteRotZoom(7, 100, 100, 30, -2);
    EXPECT_TRUE(std::equal(positive.begin(), positive.end(), gDisplay.backBuffer));
    EXPECT_GT(CountColour(kRed), 300);

    // Zoomed through the command: 20 x 10 at (100, 50) with zooms 2 and 3 is
    // 40 x 30 at (90, 40).
    FillScreen(0);
    CmdBlitSpriteZoomed(7, 100, 50, 2, 3);
    EXPECT_EQ(CountColour(0), 320 * 240 - 40 * 30);
    EXPECT_EQ(ScreenAt(90, 40), kRed);
    EXPECT_EQ(ScreenAt(129, 69), kGreen);
}


TEST_F(ContextTest, ExtremeFramesAndPositionsDrawNothing) {
    const std::string pic = Picture("e.bmp", 20, 10, [](int, int) { return 0xFFu; });
    ASSERT_EQ(g().LoadSpriteImage(7, pic.c_str(), 0x8000FF), 1);
    FillScreen(0);
    // A negative frame width leaves -1 frames per row; the lowest frame number
    // divided by it does not fit an int.
    g().SetAnimFrameSize(7, -20, 10);
    g().BlitAnimFrame(7, INT32_MIN, 0, 0);
    EXPECT_EQ(g().TestAnimCollision(7, INT32_MIN, 0, 0, 7, INT32_MIN, 0, 0), 0);
    // Centring a turned picture at the most negative position.
    g().BlitSpriteRotZoom(7, -1e10f, -1e10f, 0, 1);
    g().BlitSpriteRotZoom(7, -1e10f, -1e10f, 45, 1);
    EXPECT_EQ(CountColour(0), 320 * 240);
}
TEST_F(ContextTest, OffscreenTargets) {
    g().CreateOffscreenTarget(3, 10, 100, 50);
    const SpriteInfo& r = *g().Info(10);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 50);
    EXPECT_EQ(r.textureWidth, 128);
    EXPECT_EQ(r.textureHeight, 64);
    int w, h;
    g().QuerySpriteSize(10, w, h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(g().sprites[10].keyUsed, 1);
    EXPECT_EQ(g().currentTarget, -1);  // creating does not select

    FillScreen(kBlue);
    ScreenAt(5, 5) = kKey;   // a key-coloured pixel in the corner comes back black
    ScreenAt(200, 5) = kRed;
    g().SelectOffscreenTarget(3);
    EXPECT_EQ(g().currentTarget, 3);
    EXPECT_EQ(gDisplay.clipWidth, 100);
    EXPECT_EQ(CountColour(kKey, 0, 0, 100, 50), 100 * 50);  // the corner shows the empty target
    g().FillRect(0, 0, 1000, 1000, 0xFF00);                // clipped to the corner
    g().PlotPixel(200, 6, 0xFF00);                         // pixels are not clipped
    g().ReleaseOffscreenTarget();
    EXPECT_EQ(g().currentTarget, -1);
    EXPECT_EQ(gDisplay.clipWidth, 320);
    EXPECT_EQ(CountColour(kBlue, 0, 0, 100, 50), 100 * 50 - 1);
    EXPECT_EQ(ScreenAt(5, 5), 0);
    EXPECT_EQ(ScreenAt(200, 5), kRed);
    EXPECT_EQ(ScreenAt(200, 6), kGreen);
    g().QuerySpriteSize(10, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(r.textureWidth, 100);
    // The target's sprite keeps the drawing.
    FillScreen(0);
    g().BlitSprite(10, 0, 0);
    EXPECT_EQ(CountColour(kGreen), 100 * 50);

    // Sizes of 1 or less give 2; selecting 2 while 1 is selected stores 1 first.
    g().CreateOffscreenTarget(1, 20, 1, -5);
    EXPECT_EQ(g().Info(20)->textureWidth, 2);
    EXPECT_EQ(g().Info(20)->textureHeight, 2);
    g().CreateOffscreenTarget(2, 21, 8, 8);
    FillScreen(0);
    g().SelectOffscreenTarget(1);
    g().FillRect(0, 0, 1, 1, 0xFF);
    g().SelectOffscreenTarget(2);
    EXPECT_EQ(g().currentTarget, 2);
    EXPECT_EQ(g().sprites[20].pixels[0], kRed);
    EXPECT_EQ(ScreenAt(0, 0), kKey);  // target 2's empty picture now in the corner
    // The frame's end releases the target, as does CmdSelectOffscreen below 0.
    g().PresentFrame();
    EXPECT_EQ(g().currentTarget, -1);
    g().SelectOffscreenTarget(2);
    CmdSelectOffscreen(-0.5);
    EXPECT_EQ(g().currentTarget, -1);
    CmdSelectOffscreen(-1);  // nothing selected: still resets the viewport
    EXPECT_EQ(gDisplay.clipWidth, 320);
    CmdSelectOffscreen(0.5);
    EXPECT_EQ(g().currentTarget, 0);
    CmdSelectOffscreen(-1);
    // A target that was never created: the whole screen and an empty corner.
    g().SelectOffscreenTarget(30);
    EXPECT_EQ(gDisplay.clipWidth, 320);
    g().ReleaseOffscreenTarget();
    // Sizes the engine cannot hold leave the target's sprite empty.
    g().CreateOffscreenTarget(4, 22, INT32_MAX, 5);
    EXPECT_FALSE(g().sprites[22].HasPixels());
}

TEST_F(ContextTest, DeletingTheContextGivesBackTheScreenCorner) {
    g().CreateOffscreenTarget(0, 9, 16, 16);
    FillScreen(kBlue);
    g().SelectOffscreenTarget(0);
    g().FillRect(0, 0, 4, 4, 0xFF);
    const int before = CountColour(kBlue);
    delete gGraphics;
    gGraphics = new OpenGLRevovavi();  // for TearDown
    EXPECT_LT(before, 320 * 240);
    EXPECT_EQ(CountColour(kBlue), 320 * 240);
}

TEST_F(ContextTest, CommandConversions) {
    FillScreen(kBlue);
    CmdPlotPixel(1, 1, -1);  // negative colour: 0
    EXPECT_EQ(ScreenAt(1, 1), 0);
    CmdPlotPixel(2, 1, 255);
    EXPECT_EQ(ScreenAt(2, 1), kRed);
    CmdPlotPixel(3, 1, 1e12);  // saturates to 0xFFFFFFFF: white
    EXPECT_EQ(ScreenAt(3, 1), 0xFFFF);
    CmdPlotPixel(2, 1, 0xFFFFFF);
    EXPECT_EQ(CmdReadPixel(2, 1), 0xF8FCF8);
    CmdFillRect(10, 10, 2, 2, 0xFF00);
    EXPECT_EQ(CountColour(kGreen), 4);
    CmdPlotLine(0, 100, 9, 100, 0xFF);
    EXPECT_EQ(CountColour(kRed), 10);
    BasicNumber w, h;
    CmdQueryScreenSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    CmdSetViewport(10, 10, 20, 20);
    EXPECT_EQ(gDisplay.originX, 10);
    CmdSetViewport(0, 0, 0, 0);
    // Smooth filtering changes nothing that can be seen.
    std::vector<std::uint16_t> before(gDisplay.backBuffer, gDisplay.backBuffer + 320 * 240);
    CmdSetSmoothFiltering(1);
    CmdSetSmoothFiltering(0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), gDisplay.backBuffer));
    CmdSetColourKey(0x123456);
    EXPECT_EQ(g().spriteColourKey, 0x123456u);
    EXPECT_EQ(g().fontColourKey, 0x123456u);
    CmdSetColourKey(-5);
    EXPECT_EQ(g().spriteColourKey, 0u);
    CmdSetFrameRateLimit(15.9);
    EXPECT_DOUBLE_EQ(g().framePeriod, 1000.0 / 15.0);
    CmdCaptureSprite(4, 0, 0, 8, 8);
    CmdQuerySpriteSize(4, w, h);
    EXPECT_EQ(w, 8);
    CmdBlitSprite(4, 100, 100);
    CmdBlitSpriteScaled(4, 200, 200, 16, 16);
    EXPECT_EQ(ScreenAt(102, 101), 0xFFFF);  // the white pixel at (2, 1)
    EXPECT_EQ(ScreenAt(101, 101), kBlue);   // black was the key when captured
    EXPECT_EQ(ScreenAt(205, 203), 0xFFFF);
    CmdClearBackground();
    EXPECT_EQ(CountColour(0), 320 * 240);

    // Without a context the commands do nothing and answer 0.
    OpenGLRevovavi* saved = gGraphics;
    gGraphics = nullptr;
    CmdFillRect(0, 0, 10, 10, 0xFF);
    CmdQueryScreenSize(w, h);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(CmdReadPixel(0, 0), 0);
    CmdPrintText(BasicString("x"), 0, 0);
    gGraphics = saved;
    EXPECT_EQ(CountColour(0), 320 * 240);
}

}  // namespace
