// The desktop's window and GL context: one context for the process, modes that
// never release a texture, full screen headless as a recorded mode, and the
// multisample choice made before the first window.
#include <gtest/gtest.h>

#include "host/common/message_queue.h"
#include "host/win32/desktop_window.h"
#include "tests/platform_win32/desktop_test_support.h"

// Declared by hand so the test can call it. It takes a requested sample count and returns the
// count it settles on, with 0 for none.
int ChooseMultisampleFormat(int samples);

namespace {

// Checks the values start-up opens with: an 800x600 visible window, a ready context, a
// 60-per-second frame period, and 8 alpha, 24 depth and 8 stencil bits.
TEST(DesktopWindow, TheWindowAndContextAsStartUpOpensThem) {
    OpenGLRevovavi& c = desktoptest::Context();
    ASSERT_NE(c.window, 0u);
    EXPECT_EQ(c.glReady, 1);
    EXPECT_NE(c.glContext, 0u);
    EXPECT_EQ(c.screenWidth, 800);
    EXPECT_EQ(c.screenHeight, 600);
    EXPECT_EQ(c.colourBits, 32) << "depth 0 takes the desktop's";
    EXPECT_DOUBLE_EQ(c.framePeriod, 1000.0 / 60.0);
    EXPECT_EQ(hostcommon::Messages().ClassName(c.window), "Quarvel");
    EXPECT_TRUE(hostcommon::Messages().IsVisible(c.window));
    GLint alpha = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(alpha, 8);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
}

TEST(DesktopWindow, ModeChangesKeepTexturesAndTheFramePeriod) {
    OpenGLRevovavi& c = desktoptest::Context();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Binding once makes the name a texture object, so glIsTexture can later tell whether a mode
    // change deleted it.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Zero size and depth with the full-screen flag set must succeed and keep the frame period.
    EXPECT_EQ(c.ChangeScreenMode(0, 0, 0, 1), 1);
    EXPECT_EQ(c.fullscreen, 1);
    EXPECT_TRUE(win32host::InDisplayMode()) << "headless the mode is only recorded";
    EXPECT_DOUBLE_EQ(c.framePeriod, 1000.0 / 60.0);
    EXPECT_EQ(c.LeaveFullscreen(), 1);
    EXPECT_EQ(c.fullscreen, 0);
    EXPECT_FALSE(win32host::InDisplayMode());
    EXPECT_FALSE(hostcommon::Messages().IsVisible(c.window)) << "leaving full screen hides the window";
    EXPECT_EQ(c.ChangeScreenMode(640, 480, 0, 0), 1);
    EXPECT_EQ(c.screenWidth, 640);
    // The GL viewport follows the new window size.
    EXPECT_EQ(desktoptest::CurrentViewport(), (desktoptest::Viewport{0, 0, 640, 480}));
    EXPECT_TRUE(hostcommon::Messages().IsVisible(c.window));
    EXPECT_EQ(c.ChangeScreenMode(800, 600, 0, 0), 1);
    EXPECT_EQ(c.ChangeScreenMode(0, 0, 0, 0), 1) << "four zeros re-apply window mode";
    EXPECT_EQ(c.screenWidth, 800);
    EXPECT_TRUE(glIsTexture(texture)) << "no mode change releases a texture";
    glDeleteTextures(1, &texture);
}

TEST(DesktopWindow, TheFramePeriodFromTheRate) {
    OpenGLRevovavi& c = desktoptest::Context();
    struct Case {
        int fps;
        double period;
    };
    // The period is 1000 / fps: 15 gives about 66.7 ms and 1000 gives 1 ms, while a rate of 0 or
    // less gives 2 ms.
    for (const Case& k : {Case{60, 1000.0 / 60.0}, Case{15, 1000.0 / 15.0}, Case{0, 2.0}, Case{-5, 2.0},
                          Case{1000, 1.0}}) {
        c.SetFrameRateLimit(k.fps);
        EXPECT_DOUBLE_EQ(c.framePeriod, k.period) << k.fps;
    }
    // The context is shared across tests, so the start-up rate is restored.
    c.SetFrameRateLimit(60);
}

TEST(DesktopWindow, MultisampleFormatsHalveUntilOneIsOffered) {
    desktoptest::Context();
    // 4 must be kept when the host offers it; otherwise only the halvings 2 or 1, or 0 for none,
    // are accepted.
    const int chosen = ChooseMultisampleFormat(4);
    if (win32host::MultisampleFormatOffered(4))
        EXPECT_EQ(chosen, 4);
    else
        EXPECT_TRUE(chosen == 0 || chosen == 2 || chosen == 1);
    // A zero or negative request chooses no multisampling.
    EXPECT_EQ(ChooseMultisampleFormat(0), 0);
    EXPECT_EQ(ChooseMultisampleFormat(-3), 0);
}

}  // namespace
