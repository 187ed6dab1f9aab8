/*
 * Checks that the process-wide clock can be switched to a virtual one, where sleeping or advancing
 * only moves the reading, and back to the real one. Elapsed time is taken as the difference of two
 * ClockNow readings, and the fixture switches back after each virtual test so that later tests
 * wait for real.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

class VirtualClock : public ::testing::Test {
  protected:
    void TearDown() override { ClockSetVirtual(false); }
};

TEST_F(VirtualClock, SleepAndAdvanceMoveOnlyTheVirtualTime) {
    ClockSetVirtual(true);
    ASSERT_TRUE(ClockIsVirtual());
    const double start = ClockNow();
    const auto realStart = std::chrono::steady_clock::now();
    ClockSleep(3600.0);  // an hour of time-outs
    EXPECT_DOUBLE_EQ(ClockNow() - start, 3600.0);
    ClockAdvance(0.5);
    ClockSleep(-1.0);  // a negative pause waits nothing
    EXPECT_DOUBLE_EQ(ClockNow() - start, 3600.5);
    // The bound is generous for a slow machine, yet far below the 3600 s a real sleep would take.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(60));
}

TEST_F(VirtualClock, StartsAtTheRealReadingAndGoesBack) {
    const double before = ClockNow();
    ClockSetVirtual(true);
    EXPECT_GE(ClockNow(), before);
    ClockSleep(1000.0);
    ClockSetVirtual(false);
    EXPECT_FALSE(ClockIsVirtual());
    EXPECT_LT(ClockNow(), before + 1000.0);  // the real clock never saw the virtual hour
    ClockAdvance(5000.0);                    // no effect on the real clock
    EXPECT_LT(ClockNow(), before + 1000.0);
}

TEST_F(VirtualClock, PausesFromManyThreadsAllCount) {
    ClockSetVirtual(true);
    const double start = ClockNow();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; i++) ClockSleep(0.25);
        });
    for (auto& t : threads) t.join();
    // 0.25 has an exact binary form, so the sum is 2000 s in whatever order the threads add; a
    // lost update would show as a smaller value.
    EXPECT_DOUBLE_EQ(ClockNow() - start, 8 * 1000 * 0.25);
}

TEST(RealClock, SleepWaitsAtLeastThePause) {
    ASSERT_FALSE(ClockIsVirtual());
    const double start = ClockNow();
    ClockSleep(0.02);
    EXPECT_GE(ClockNow() - start, 0.02);
}

}  // namespace
