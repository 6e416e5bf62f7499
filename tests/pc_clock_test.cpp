// The clock of the software PC: BIOS timer ticks of host time, counted from the first call.
#include "pc/machine.h"

#include <gtest/gtest.h>

namespace {

class Clock : public ::testing::Test {
  protected:
    void SetUp() override { pc_reset(); }
};

// One tick is 65536 / 1193180 s, 54925.4 us.
TEST_F(Clock, StepsOfFiveAtEachTimerTick) {
    const struct {
        uint64_t elapsed_us;
        int32_t clock;
    } cases[] = {
        {0, 0},       {54925, 0},   {54926, 5},    {109850, 5},      {109851, 10},
        {164776, 10}, {164777, 15}, {1000000, 90}, {60000000, 5460}, {86400000000, 7865200},
    };
    for (const auto& c : cases) {
        pc_reset();
        EXPECT_EQ(dos::clock(), 0);
        pc_advance_time_us(c.elapsed_us);
        EXPECT_EQ(dos::clock(), c.clock) << c.elapsed_us << " us";
    }
}

TEST_F(Clock, CountsFromItsFirstCall) {
    pc_advance_time_us(10000000);
    EXPECT_EQ(pc_time_us(), 10000000u);
    EXPECT_EQ(dos::clock(), 0);
    pc_advance_time_us(54926);
    EXPECT_EQ(dos::clock(), 5);
    EXPECT_EQ(pc_time_us(), 10054926u);
}

// Three ticks after the first call is the first reading above 11.
TEST_F(Clock, MoreThanElevenUnitsAfterThreeTicks) {
    EXPECT_EQ(dos::clock(), 0);
    int32_t value = 0;
    int ticks = 0;
    while (value <= 11) {
        pc_advance_time_us(54926);
        value = dos::clock();
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(value, 15);
}

// Time the host lets pass in the clock's poll counts for this very reading, except in
// the first call, which starts the count.
TEST_F(Clock, PollsBeforeReading) {
    int polls = 0;
    pc_set_poll_hook(
        [](void* context, PollPoint point) {
            EXPECT_EQ(point, PollPoint::Clock);
            ++*static_cast<int*>(context);
            pc_advance_time_us(54926);
        },
        &polls);
    EXPECT_EQ(dos::clock(), 0);
    EXPECT_EQ(dos::clock(), 5);
    EXPECT_EQ(dos::clock(), 10);
    EXPECT_EQ(polls, 3);
}

} // namespace
