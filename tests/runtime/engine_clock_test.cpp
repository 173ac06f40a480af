#include "runtime/engine_clock.h"

#include <gtest/gtest.h>

namespace {

class PinnedClockTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetClockSource(&clock_); }
    void TearDown() override { SetClockSource(previous_); }
    PinnedClock clock_{1000.0};
    ClockSource* previous_ = nullptr;
};

TEST_F(PinnedClockTest, StandsStillUntilAWait) {
    EXPECT_EQ(ClockMs(), 1000.0);
    EXPECT_EQ(ClockMs(), 1000.0);
    double now = SpinUntilAfter(1016.5);
    EXPECT_GT(now, 1016.5);
    EXPECT_LT(now, 1016.51);
    EXPECT_EQ(ClockMs(), now);
}

TEST_F(PinnedClockTest, PassedDeadlinesCostOneReading) {
    clock_.Set(2000.0);
    EXPECT_EQ(SpinUntilAfter(1500.0), 2000.0);
    EXPECT_EQ(SpinUntilReached(2000.0), 2000.0);
    EXPECT_EQ(ClockMs(), 2000.0);
}

TEST_F(PinnedClockTest, ReachingATarget) {
    double now = SpinUntilReached(1100.0);
    EXPECT_GE(now, 1100.0);
    EXPECT_LT(now, 1100.01);
}

TEST_F(PinnedClockTest, FarFromTheOriginAWaitStillEnds) {
    clock_.Set(1e15);
    double now = SpinUntilAfter(1e15 + 3);
    EXPECT_GT(now, 1e15 + 3);
}

TEST_F(PinnedClockTest, TickCountIsTheWholeMilliseconds) {
    clock_.Set(123456.75);
    EXPECT_EQ(ClockTickCount(), 123456u);
    clock_.Set(4294967296.0 + 5.0);
    EXPECT_EQ(ClockTickCount(), 5u);
}

TEST(SystemClock, MovesForward) {
    double a = SystemClock().NowMs();
    double b = SystemClock().NowMs();
    EXPECT_GE(b, a);
    EXPECT_GT(a, 0.0);
}

TEST(FrameDeadline, MovesOnByWholePeriodsAndNeverHangs) {
    const double p = 1000.0 / 60.0;
    struct Case {
        double deadline, period, now, next;
    };
    const Case cases[] = {
        {100.0, p, 90.0, 100.0 + p},         // on time
        {100.0, p, 100.0 + p, 100.0 + p},    // ending exactly on the next one
        {100.0, p, 140.0, 100.0 + 3 * p},    // 40 ms late: two frames skipped
        {100.0, 2.0, 100.5, 102.0},
        {1e300, p, 1e300 + 1e290, 1e300 + 1e290},  // too large to move by a period
        {100.0, 0.0, 150.0, 150.0},
        {100.0, -1.0, 150.0, 150.0},
        {0.0, p, 1e9, 0.0},                  // a long pause: to the grid point after it
    };
    for (const Case& c : cases) {
        const double next = NextFrameDeadline(c.deadline, c.period, c.now);
        if (c.deadline == 0.0 && c.now == 1e9) {
            EXPECT_GE(next, c.now);
            EXPECT_LT(next, c.now + p);
        } else {
            EXPECT_DOUBLE_EQ(next, c.next) << c.deadline << " " << c.now;
        }
    }
}

}  // namespace
