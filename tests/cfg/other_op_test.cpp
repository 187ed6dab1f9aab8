// Output test on the real page against the simulated module: clicks on the channel cells, the
// automatic run over the four channels, failures, and a tick with nothing to write.
#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/other_fixture.h"

namespace {

constexpr int kMarked = 0xFFCC00;
constexpr int kUnmarked = 0xECE9D8;

using OutputTest = OtherTest;

TEST_F(OutputTest, ClickPutsTheChannelIntoTheTestAndASecondClickTakesItOut) {
    pvReading(true);
    clickCell(2);
    EXPECT_EQ(cellColour(2), kMarked);
    EXPECT_TRUE(pvTimer());            // a click leaves PV polling alone
    EXPECT_TRUE(newWrites().empty());  // the timer writes, not the click
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_EQ(newWrites(), (Writes{{38, 4}, {37, 1000}}));
    EXPECT_EQ(status(), "OK");
    EXPECT_EQ(statusColour(), VAL_DK_GREEN);
    EXPECT_FALSE(tick(OTHER_OP_TIMER));  // one tick writes and stops

    clickCell(2);
    EXPECT_EQ(cellColour(2), kUnmarked);
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_EQ(newWrites(), (Writes{{38, 0}, {37, 0}}));
    EXPECT_FALSE(tick(OTHER_OP_TIMER));
    EXPECT_EQ(module_->reg(38), 0);
    EXPECT_EQ(module_->reg(37), 0);
}

TEST_F(OutputTest, AutomaticRunIsNineTicksOverTheFourChannels) {
    pvReading(true);
    type(OTHER_OP_INTERVAL, "2.0");
    click(OTHER_OP_AUTO);
    EXPECT_TRUE(dimmed(OTHER_OP_INTERVAL));
    EXPECT_FALSE(pvTimer());
    double interval = 0;
    GetCtrlAttribute(gvOther, OTHER_OP_TIMER, ATTR_INTERVAL, &interval);
    EXPECT_DOUBLE_EQ(interval, 2.0);

    const Writes expected[] = {
        {{6, 4}, {5, 1000}},   {{6, 0}, {5, 0}},   {{38, 4}, {37, 1000}},   {{38, 0}, {37, 0}},
        {{70, 4}, {69, 1000}}, {{70, 0}, {69, 0}}, {{102, 4}, {101, 1000}}, {{102, 0}, {101, 0}}};
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(tick(OTHER_OP_TIMER));
        EXPECT_EQ(newWrites(), expected[step - 1]);
        const int ch = (step + 1) / 2;
        EXPECT_EQ(cellColour(ch), step % 2 ? kMarked : kUnmarked);
        EXPECT_EQ(status(), "OK");
        EXPECT_TRUE(pvTimer());  // polling goes on between the steps
        EXPECT_EQ(value(OTHER_OP_AUTO), step < 8 ? 1 : 0);
        EXPECT_EQ(dimmed(OTHER_OP_INTERVAL), step < 8);
    }
    // The closing tick writes channel 4's pair once more and stops.
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_EQ(newWrites(), (Writes{{102, 0}, {101, 0}}));
    EXPECT_FALSE(tick(OTHER_OP_TIMER));
    for (int ch = 1; ch <= 4; ++ch) EXPECT_EQ(cellColour(ch), kUnmarked);
}

// RUN of channel 3 refused mid-run: "NG", no HOP, the run stops where it was (the interval stays
// dimmed) and PV polling goes on.
TEST_F(OutputTest, AFailedWriteStopsTheRunAndPollingGoesOn) {
    pvReading(true);
    module_->addFault(zklsim::FailWrite(70));
    click(OTHER_OP_AUTO);
    for (int step = 1; step <= 4; ++step) ASSERT_TRUE(tick(OTHER_OP_TIMER));
    newWrites();
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_TRUE(newWrites().empty());
    EXPECT_EQ(status(), "NG");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_FALSE(enabled(gvOther, OTHER_OP_TIMER));
    EXPECT_TRUE(dimmed(OTHER_OP_INTERVAL));
    EXPECT_TRUE(pvTimer());
    std::vector<zklsim::Request> log = module_->requests();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().address, 70);  // HOP (69) never asked for

    // A new start begins again at channel 1.
    module_->setFaults(zklsim::Faults());
    click(OTHER_OP_AUTO);  // off: the next tick writes the failed pair once more
    click(OTHER_OP_AUTO);  // on again: a new run
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_EQ(newWrites(), (Writes{{6, 4}, {5, 1000}}));
}

// The switch turned on and off before its first tick: the tick has nothing to write (it used to
// write the start values, 0 into register 0, channel 1's SV).
TEST_F(OutputTest, ATickWithNothingPendingWritesNothing) {
    module_->setReg(0, 850);
    pvReading(true);
    click(OTHER_OP_AUTO);
    click(OTHER_OP_AUTO);
    EXPECT_FALSE(pvTimer());
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_TRUE(newWrites().empty());
    EXPECT_EQ(module_->reg(0), 850);
    EXPECT_FALSE(enabled(gvOther, OTHER_OP_TIMER));
    EXPECT_TRUE(pvTimer());

    // Once a click's pair is written, it is not written again.
    clickCell(1);
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_EQ(newWrites(), (Writes{{6, 4}, {5, 1000}}));
    click(OTHER_OP_AUTO);
    click(OTHER_OP_AUTO);
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_TRUE(newWrites().empty());
}

// Switching the auto test off mid-run ends it at the next tick, which writes that step's pair
// once more.
TEST_F(OutputTest, SwitchingOffMidRunRepeatsTheCurrentPairOnce) {
    click(OTHER_OP_AUTO);
    for (int step = 1; step <= 3; ++step) ASSERT_TRUE(tick(OTHER_OP_TIMER));
    newWrites();
    click(OTHER_OP_AUTO);
    ASSERT_TRUE(tick(OTHER_OP_TIMER));
    EXPECT_EQ(newWrites(), (Writes{{38, 4}, {37, 1000}}));
    EXPECT_FALSE(tick(OTHER_OP_TIMER));
    EXPECT_TRUE(dimmed(OTHER_OP_INTERVAL));
}

}  // namespace
