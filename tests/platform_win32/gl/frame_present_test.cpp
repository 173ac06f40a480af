// The desktop's present and frame limiter on a pinned clock: deadlines on the
// frame period's grid, skipped frames after an overrun, at least 1.0 returned,
// and the frame read back as it was shown.
#include <gtest/gtest.h>

#include "host/win32/desktop_window.h"
#include "runtime/engine_clock.h"
#include "tests/platform_win32/desktop_test_support.h"

namespace {

class FramePresent : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetClockSource(&clock_);
        StartFrameClock();
        OpenGLRevovavi& c = desktoptest::Context();
        c.SetFrameRateLimit(60);
        c.clockBase = c.ClockNow();
    }
    void TearDown() override {
        // The context is the process's one: the other tests see start-up's rate.
        desktoptest::Context().SetFrameRateLimit(60);
        SetClockSource(previous_);
    }

    PinnedClock clock_{5000.0};
    ClockSource* previous_ = nullptr;
};

TEST_F(FramePresent, DeadlinesFollowTheGridAndAnOverrunWaitsForTheNextPoint) {
    OpenGLRevovavi& c = desktoptest::Context();
    const double period = 1000.0 / 60.0;
    const double start = c.clockBase;

    // On time: waits to the deadline, then the next one is a period later.
    double waited = c.PresentFrame();
    EXPECT_GE(waited, 1.0);
    EXPECT_NEAR(ClockMs(), start, 0.01);
    EXPECT_DOUBLE_EQ(c.clockBase, start + period);

    // Ten frames: the rate is exact on average.
    for (int i = 0; i < 10; ++i) c.PresentFrame();
    EXPECT_NEAR(c.clockBase, start + 11 * period, 1e-6);

    // A frame that ends 40 ms after its deadline does not wait, and the next
    // waits only to the next point of the grid: about 10 ms.
    const double deadline = c.clockBase;
    clock_.Set(clock_.NowMs() + (deadline - ClockMs()) + 40.0);
    EXPECT_DOUBLE_EQ(c.PresentFrame(), 1.0);
    EXPECT_NEAR(c.clockBase, deadline + 3 * period, 1e-6) << "the missed frames are skipped";
    const double before = ClockMs();
    waited = c.PresentFrame();
    EXPECT_NEAR(ClockMs() - before, 3 * period - 40.0, 0.01);
    EXPECT_NEAR(waited, 3 * period - 40.0 + 1.0, 0.01);

    // Exactly at a deadline the wait still passes it; a rate of 0 or less
    // waits 2 ms periods.
    c.SetFrameRateLimit(0);
    const double base = c.clockBase;
    clock_.Set(clock_.NowMs() + (base - ClockMs()));
    EXPECT_GE(c.PresentFrame(), 1.0);
    EXPECT_GT(ClockMs(), base);
    EXPECT_DOUBLE_EQ(c.clockBase, base + 2.0);
}

TEST_F(FramePresent, TheShownFrameIsReadBackBeforeTheNextIsCleared) {
    OpenGLRevovavi& c = desktoptest::Context();
    win32host::KeepShownFrames(true);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    const long before = win32host::FramesShown();
    c.PresentFrame();
    EXPECT_EQ(win32host::FramesShown(), before + 1);
    int w = 0, h = 0;
    const std::vector<std::uint8_t>& frame = win32host::LastShownFrame(w, h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[1], 255);
    EXPECT_EQ(frame[2], 0);
    // The present cleared the next frame to black.
    c.PresentFrame();
    EXPECT_EQ(win32host::LastShownFrame(w, h)[1], 0);
    win32host::KeepShownFrames(false);
}

}  // namespace
