#include "runtime/engine_clock.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(SystemClock, SleepingLetsTheTimePass) {
    double a = SystemClock().NowMs();
    SystemClock().Sleep(3.0);
    EXPECT_GE(SystemClock().NowMs() - a, 3.0);
    SystemClock().Sleep(-1.0);  // nothing to sleep
}

// A clock that moves a little at each reading, as time passes while a wait
// spins, and by the slept time (and what the sleep oversleeps) at each sleep.
class SleepingClock final : public ClockSource {
public:
    double NowMs() override {
        ++readings;
        now += readStep;
        return now;
    }
    void Sleep(double ms) override {
        sleeps.push_back(ms);
        now += ms * sleepShare + overshoot;
    }
    double now = 0.0;
    double readStep = 0.01;
    double sleepShare = 1.0;  // below 1: sleeps are cut short
    double overshoot = 0.0;
    std::vector<double> sleeps;
    int readings = 0;
};

class LimiterWait : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetClockSource(&clock_); }
    void TearDown() override { SetClockSource(previous_); }
    SleepingClock clock_;
    ClockSource* previous_ = nullptr;
};

TEST_F(LimiterWait, SleepsUntilTwoMillisecondsAreLeftThenSpinsPastTheDeadline) {
    double now = WaitUntilAfter(100.0);
    ASSERT_EQ(clock_.sleeps.size(), 1u);
    EXPECT_NEAR(clock_.sleeps[0], 98.0, 0.02);
    // The rest is spun: the wait ends at the first reading past the deadline.
    EXPECT_GT(now, 100.0);
    EXPECT_LE(now, 100.0 + clock_.readStep + 1e-9);
    EXPECT_GT(clock_.readings, 150) << "the last 2 ms are spun, reading the clock";
}

int g_waitSteps = 0;
void CountWaitStep() { ++g_waitSteps; }

TEST_F(LimiterWait, AWaitStepRunsBetweenSleepsOfAtMostTheSlice) {
    g_waitSteps = 0;
    const double now = WaitUntilAfter(20.0, &CountWaitStep);
    EXPECT_GT(now, 20.0);
    EXPECT_LE(now, 20.0 + clock_.readStep + 1e-9);
    ASSERT_GE(clock_.sleeps.size(), 9u);
    for (double ms : clock_.sleeps) EXPECT_LE(ms, kWaitStepSliceMs);
    EXPECT_GT(g_waitSteps, static_cast<int>(clock_.sleeps.size())) << "also on every pass of the spin";
}

TEST_F(LimiterWait, ShortOrPassedWaitsOnlySpin) {
    clock_.now = 50.0;
    EXPECT_GT(WaitUntilAfter(51.5), 51.5);
    EXPECT_TRUE(clock_.sleeps.empty());
    const int before = clock_.readings;
    const double now = WaitUntilAfter(10.0);
    EXPECT_GT(now, 51.5);
    EXPECT_EQ(clock_.readings - before, 2) << "a passed deadline costs a reading and the spin's one";
    EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(LimiterWait, CutShortOrOversleptSleepsStillEndPastTheDeadline) {
    clock_.sleepShare = 0.5;  // interrupted sleeps: sleep again for what is left
    double now = WaitUntilAfter(100.0);
    EXPECT_GT(now, 100.0);
    EXPECT_LE(now, 100.0 + clock_.readStep + 1e-9);
    EXPECT_GT(clock_.sleeps.size(), 3u);
    for (double ms : clock_.sleeps) EXPECT_GT(ms, 0.0);

    clock_.sleeps.clear();
    clock_.sleepShare = 1.0;
    clock_.overshoot = 5.0;  // the sleep ends late: the wait ends at once
    now = WaitUntilAfter(200.0);
    EXPECT_EQ(clock_.sleeps.size(), 1u);
    EXPECT_GT(now, 200.0);
    EXPECT_LT(now, 204.0);
}

TEST_F(PinnedClockTest, TheLimiterWaitIsTheBusyWait) {
    // A pinned clock does not move while sleeping: the wait spins it past the
    // deadline exactly as the busy wait does.
    PinnedClock other(1000.0);
    SetClockSource(&other);
    const double spun = SpinUntilAfter(1066.5);
    SetClockSource(&clock_);
    EXPECT_EQ(WaitUntilAfter(1066.5), spun);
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
