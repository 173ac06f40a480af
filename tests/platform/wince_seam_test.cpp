// The shared subsystems compiled with the pocket device's constants, linked
// whole with the pocket device's bodies of the platform roles: every shared
// unit links against those roles alone (one that reached for the handheld
// would not link), and draws through them: a screen in memory turned onto the
// device's panel, surfaces on the C heap.
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx2d/commands2d.h"
#include "gfx2d/opengl_revovavi.h"
#include "host/wince/wince_panel.h"
#include "platform/platform_roles.h"
#include "platform/screen_device.h"
#include "platform/wince/wince_display.h"
#include "runtime/call_by_name.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_singletons.h"
#include "tests/support/wince_device.h"

const CallTable gProgramCallTable = {nullptr, 0};

namespace {

class WinceSeam : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock_ = SetClockSource(&clock_);
        gWinCeDisplay.Open(0, 320, 240, 1);
        ASSERT_TRUE(gWinCeDisplay.HasBuffers());
        gGraphics = new OpenGLRevovavi();
        ASSERT_EQ(gGraphics->InitScreen(nullptr, 320, 240, 16, 60, 0, 1), 1);
        // The display is the program's one: a blend mode set by a test before
        // would outlive it.
        Screen().SetBlendMode(0);
    }
    void TearDown() override {
        delete gGraphics;
        gGraphics = nullptr;
        gWinCeDisplay.ReleaseBuffers();
        SetClockSource(previousClock_);
    }
    static std::uint16_t At(int x, int y) { return Screen().backBuffer[y * 320 + x]; }

    testsupport::FreshDevice device_;
    PinnedClock clock_{5000.0};
    ClockSource* previousClock_ = nullptr;
};

TEST_F(WinceSeam, DrawsThroughRowCopiesAndHeapSurfaces) {
    EXPECT_EQ(&Screen(), &gWinCeDisplay);
    EXPECT_EQ(Screen().width, 320);
    EXPECT_EQ(Screen().clipHeight, 240);
    // A red square on a key-coloured ground, captured into a sprite whose key
    // pixels are transparent, then blitted elsewhere: only the square lands.
    gGraphics->FillRect(8, 8, 8, 8, OpenGLRevovavi::kDefaultSpriteKey);
    gGraphics->FillRect(10, 10, 4, 4, 0x0000FF);
    EXPECT_EQ(At(10, 10), 0xF800);
    EXPECT_EQ(gGraphics->CaptureSprite(1, 8, 8, 8, 8), 1);
    gGraphics->BlitSprite(1, 100.0f, 50.0f);
    int red = 0, other = 0;
    for (int y = 50; y < 58; ++y)
        for (int x = 100; x < 108; ++x) (At(x, y) == 0xF800 ? red : other) += At(x, y) != 0;
    EXPECT_EQ(red, 16);
    EXPECT_EQ(other, 0) << "the key pixels stayed out";

    // Blended drawing goes through the writer, which reads this screen's value.
    CmdSetBlendMode(0.5f);
    EXPECT_EQ(Screen().blendValue, 127);
    gGraphics->FillRect(200, 0, 1, 1, 0xFFFFFF);
    EXPECT_EQ(At(200, 0), AddPixel565(0xFFFF, 0, 127));
}

TEST_F(WinceSeam, PresentingCopiesToThePanelClearsAndResetsDepth) {
    gGraphics->FillRect(0, 0, 320, 240, 0x00FF00);
    gGraphics->FillRect(0, 0, 1, 1, 0x0000FF);
    std::fill(Screen().depthBuffer, Screen().depthBuffer + 320 * 240, 0);
    const long frames = wcehost::LastFrameNumber();
    gGraphics->PresentFrame();
    EXPECT_EQ(wcehost::LastFrameNumber(), frames + 1) << "the copy showed a frame";
    std::vector<std::uint16_t> held;
    int w = 0, h = 0;
    wcehost::HeldPicture(held, w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    EXPECT_EQ(held[0], 0xF800) << "the game's top left, upright as held";
    EXPECT_EQ(held[1], 0x07E0);
    for (int i = 0; i < 320 * 240; ++i) {
        ASSERT_EQ(Screen().backBuffer[i], 0) << i;
        ASSERT_EQ(Screen().depthBuffer[i], 0xFFFF) << i;
    }
}

}  // namespace
