// Tr offset on the real page against the simulated module (register 206 = raw Tr + the signed
// offset of 153, without noise): reading, a typed offset with its pending bit, the automatic
// adjustment and its convergence, the mode switch and the saved ambient temperature.
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/other_fixture.h"

namespace {

class TrTest : public OtherTest {
  protected:
    void SetUp() override {
        OtherTest::SetUp();
        if (HasFatalFailure()) return;
        pvReading(true);
    }
    void automaticMode() {
        click(OTHER_TR_MODE);
        ASSERT_EQ(value(OTHER_TR_MODE), 1);
    }
    // Writes to the offset register since the last call.
    std::vector<int> offsetWrites() {
        std::vector<int> out;
        for (auto [reg, v] : newWrites())
            if (reg == 153) out.push_back(static_cast<int16_t>(v));
        return out;
    }
};

TEST_F(TrTest, ReadTimerShowsTrAndItsSignedOffsetAndKeepsTicking) {
    module_->setRawTr(258);
    module_->setReg(153, 0xFFFB);
    click(OTHER_TR_READ);
    EXPECT_FALSE(pvTimer());
    ASSERT_TRUE(tick(OTHER_TR_TIMER));
    EXPECT_EQ(shown(OTHER_TR), "25.3");
    EXPECT_EQ(shown(OTHER_TR_OFFSET), "-0.5");
    EXPECT_EQ(status(), "OK");
    EXPECT_EQ(statusColour(), VAL_DK_GREEN);
    EXPECT_TRUE(pvTimer());

    for (int reg : {206, 153}) {
        SCOPED_TRACE(reg);
        silence({reg});
        ASSERT_TRUE(tick(OTHER_TR_TIMER));
        EXPECT_EQ(status(), "NG");
        EXPECT_EQ(statusColour(), VAL_RED);
    }
    silence({});
    module_->setRawTr(300);
    ASSERT_TRUE(tick(OTHER_TR_TIMER));  // still running: the module is picked up again
    EXPECT_EQ(shown(OTHER_TR), "29.5");
    EXPECT_EQ(status(), "OK");
}

TEST_F(TrTest, TypedOffsetIsWrittenAtOnceOrByTheNextReadTick) {
    type(OTHER_TR_NEW, "1.5");
    EXPECT_EQ(offsetWrites(), (std::vector<int>{15}));
    EXPECT_EQ(status(), "OK");

    click(OTHER_TR_READ);
    type(OTHER_TR_NEW, "-1.2");
    EXPECT_EQ(status(), "Writing");
    EXPECT_EQ(statusColour(), VAL_BLUE);
    EXPECT_TRUE(offsetWrites().empty());
    EXPECT_EQ(Tr & 1, 1);
    ASSERT_TRUE(tick(OTHER_TR_TIMER));
    EXPECT_EQ(offsetWrites(), (std::vector<int>{-12}));
    EXPECT_EQ(module_->reg(153), 0xFFF4);
    EXPECT_EQ(Tr & 1, 0);
    EXPECT_EQ(status(), "OK");
    ASSERT_TRUE(tick(OTHER_TR_TIMER));
    EXPECT_TRUE(offsetWrites().empty());  // written once
}

// The offset indicator shows a written offset at once, before any read of register 153,
// whichever path wrote it; a refused write leaves the value read last.
TEST_F(TrTest, WrittenOffsetShowsAtOnce) {
    module_->setReg(153, 3);
    click(OTHER_TR_READ);
    ASSERT_TRUE(tick(OTHER_TR_TIMER));
    ASSERT_EQ(shown(OTHER_TR_OFFSET), "0.3");
    type(OTHER_TR_NEW, "-1.2");
    ASSERT_TRUE(tick(OTHER_TR_TIMER));  // reads 0.3, then writes
    EXPECT_EQ(shown(OTHER_TR_OFFSET), "-1.2");
    click(OTHER_TR_READ);  // off: the next one is written at once
    type(OTHER_TR_NEW, "1.5");
    EXPECT_EQ(shown(OTHER_TR_OFFSET), "1.5");
    module_->addFault(zklsim::FailWrite(153));
    type(OTHER_TR_NEW, "2.5");
    EXPECT_EQ(status(), "NG");
    EXPECT_EQ(shown(OTHER_TR_OFFSET), "1.5");

    module_->setFaults(zklsim::Faults());
    automaticMode();
    module_->setRawTr(230);
    module_->setReg(153, 5);
    type(OTHER_AMBIENT, "25.0");
    click(OTHER_TR_AUTO);
    ASSERT_TRUE(tick(OTHER_TR_AUTO_TIMER));
    EXPECT_EQ(shown(OTHER_TR_OFFSET), "2.0");
}

// Writes to 153 refused while its reads answer: the typed value stays pending until the
// module takes it.
TEST_F(TrTest, RefusedOffsetWriteStaysPending) {
    module_->setRawTr(250);
    module_->addFault(zklsim::FailWrite(153));
    type(OTHER_TR_NEW, "0.7");  // timer off: written at once
    EXPECT_EQ(status(), "NG");
    click(OTHER_TR_READ);
    type(OTHER_TR_NEW, "2.0");
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(tick(OTHER_TR_TIMER));
        EXPECT_EQ(status(), "NG");
        EXPECT_EQ(shown(OTHER_TR), "25.0");  // the reads went through
        EXPECT_EQ(Tr & 1, 1);
        EXPECT_FALSE(pvTimer());
    }
    module_->setFaults(zklsim::Faults());
    ASSERT_TRUE(tick(OTHER_TR_TIMER));
    EXPECT_EQ(status(), "OK");
    EXPECT_EQ(module_->reg(153), 20);
    EXPECT_EQ(Tr & 1, 0);
    ASSERT_TRUE(tick(OTHER_TR_TIMER));
    EXPECT_EQ(shown(OTHER_TR), "27.0");
    const std::vector<zklsim::Write> w = module_->writesTo(153);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].value, 20);
}

struct AutoCase {
    int raw;     // raw Tr, tenths
    int offset;  // offset at the start, tenths
    const char* ambient;
    int written;  // the one offset written
};

const AutoCase kAutoCases[] = {
    {230, 5, "25.0", 20},  // Tr 23.5 against 25.0
    {100, 0, "10.2", 2},   // single precision would write 1 at every tick
    {499, 0, "10.0", -399},
    {250, -30, "20.5", -45},  // Tr 22.0
};

TEST_F(TrTest, AutomaticAdjustmentWritesOnceAndThenOnlyReads) {
    automaticMode();
    for (const AutoCase& c : kAutoCases) {
        SCOPED_TRACE(c.ambient);
        module_->setRawTr(c.raw);
        module_->setReg(153, static_cast<uint16_t>(c.offset));
        type(OTHER_AMBIENT, c.ambient);
        click(OTHER_TR_AUTO);
        EXPECT_FALSE(pvTimer());
        newWrites();
        for (int t = 0; t < 4; ++t) {
            ASSERT_TRUE(tick(OTHER_TR_AUTO_TIMER));
            EXPECT_EQ(status(), "OK");
            EXPECT_TRUE(pvTimer());
        }
        EXPECT_EQ(offsetWrites(), (std::vector<int>{c.written}));
        EXPECT_EQ(shown(OTHER_TR), c.ambient);
        click(OTHER_TR_AUTO);  // off
        EXPECT_FALSE(enabled(gvOther, OTHER_TR_AUTO_TIMER));
    }
}

TEST_F(TrTest, AutomaticAdjustmentFailuresSayNgAndTheTimerGoesOn) {
    automaticMode();
    module_->setRawTr(230);
    type(OTHER_AMBIENT, "25.0");
    click(OTHER_TR_AUTO);
    module_->addFault(zklsim::FailWrite(153));
    ASSERT_TRUE(tick(OTHER_TR_AUTO_TIMER));
    EXPECT_EQ(status(), "NG");
    silence({206});
    module_->setFaults(zklsim::Faults());
    ASSERT_TRUE(tick(OTHER_TR_AUTO_TIMER));
    EXPECT_EQ(status(), "NG");
    silence({});
    ASSERT_TRUE(tick(OTHER_TR_AUTO_TIMER));
    EXPECT_EQ(status(), "OK");
    EXPECT_EQ(module_->reg(153), 20);
}

// Every raw Tr against every ambient temperature, both in tenths from 10.0 to 50.0, starting
// from a zero offset: one write puts Tr on the ambient temperature (none when they agree from the
// start), and nothing more is written.
// Run against a module that adds the offset it was given, as register 206 does.
TEST(AutoTrConvergence, EveryPairOnTheGridSettlesWithOneWrite) {
    int failures = 0;
    for (int raw = 100; raw <= 500; ++raw) {
        for (int amb = 100; amb <= 500; ++amb) {
            const double ambient = static_cast<float>(amb) / 10.0f;  // as the field hands it over
            int offset = 0, writes = 0;
            for (int tick = 0; tick < 3; ++tick) {
                int wanted = 0;
                if (Auto_Tr_New_Offset(raw + offset, offset, ambient, &wanted)) {
                    offset = wanted;
                    ++writes;
                }
            }
            if (writes != (raw != amb ? 1 : 0) || raw + offset != amb) {
                if (++failures <= 5)
                    ADD_FAILURE() << "raw " << raw << " ambient " << amb << ": " << writes
                                  << " writes, Tr ends at " << raw + offset;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// The same through the page and the module, on a coarser grid: raw Tr from 10.0 to 50.0 by 1.3,
// ambient by 0.7.
TEST_F(TrTest, AutomaticAdjustmentConvergesOnTheModule) {
    automaticMode();
    click(OTHER_TR_AUTO);
    for (int raw = 100; raw <= 500; raw += 13) {
        for (int amb = 100; amb <= 500; amb += 7) {
            module_->setRawTr(raw);
            module_->setReg(153, 0);
            SetCtrlVal(gvOther, OTHER_AMBIENT, amb / 10.0);
            newWrites();
            for (int t = 0; t < 3; ++t) ASSERT_TRUE(tick(OTHER_TR_AUTO_TIMER));
            ASSERT_EQ(offsetWrites().size(), raw == amb ? 0u : 1u) << raw << " " << amb;
            ASSERT_EQ(module_->reg(206), amb) << raw << " " << amb;
        }
    }
}

TEST_F(TrTest, ModeSwitchShowsItsModeAndStopsWhicheverTimerRan) {
    EXPECT_TRUE(visible(OTHER_TR_NEW));
    EXPECT_TRUE(visible(OTHER_TR_READ));
    EXPECT_FALSE(visible(OTHER_AMBIENT));
    EXPECT_FALSE(visible(OTHER_TR_AUTO));
    click(OTHER_TR_READ);
    EXPECT_FALSE(pvTimer());
    click(OTHER_TR_MODE);  // automatic
    EXPECT_FALSE(visible(OTHER_TR_NEW));
    EXPECT_FALSE(visible(OTHER_TR_READ));
    EXPECT_TRUE(visible(OTHER_AMBIENT));
    EXPECT_TRUE(visible(OTHER_TR_AUTO));
    EXPECT_EQ(value(OTHER_TR_READ), 0);
    EXPECT_FALSE(enabled(gvOther, OTHER_TR_TIMER));
    EXPECT_TRUE(pvTimer());  // PV polling paused by the Tr switch runs again

    click(OTHER_TR_AUTO);
    EXPECT_TRUE(enabled(gvOther, OTHER_TR_AUTO_TIMER));
    click(OTHER_TR_MODE);  // manual
    EXPECT_EQ(value(OTHER_TR_AUTO), 0);
    EXPECT_FALSE(enabled(gvOther, OTHER_TR_AUTO_TIMER));
    EXPECT_TRUE(visible(OTHER_TR_READ));
    EXPECT_TRUE(pvTimer());
}

// A Tr switch turned off before any good tick used to leave PV polling off.
TEST_F(TrTest, TurningATrSwitchOffResumesPvPolling) {
    click(OTHER_TR_READ);
    EXPECT_FALSE(pvTimer());
    click(OTHER_TR_READ);
    EXPECT_FALSE(enabled(gvOther, OTHER_TR_TIMER));
    EXPECT_TRUE(pvTimer());

    automaticMode();
    click(OTHER_TR_AUTO);
    EXPECT_FALSE(pvTimer());
    click(OTHER_TR_AUTO);
    EXPECT_TRUE(pvTimer());

    pvReading(false);  // the panel is not reading: nothing to resume
    click(OTHER_TR_AUTO);
    click(OTHER_TR_AUTO);
    EXPECT_FALSE(pvTimer());
}

// A click on another tab stops the Tr timers; the Test & Setting tab itself leaves them.
TEST_F(TrTest, LeavingThePageStopsTheTrTimers) {
    auto* tabs = qobject_cast<QTabWidget*>(UiControlObject(gvZKL_CFG, CFG_TAB));
    ASSERT_NE(tabs, nullptr);
    automaticMode();
    click(OTHER_TR_AUTO);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    EXPECT_TRUE(enabled(gvOther, OTHER_TR_AUTO_TIMER));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    EXPECT_FALSE(enabled(gvOther, OTHER_TR_AUTO_TIMER));
    EXPECT_EQ(value(OTHER_TR_AUTO), 0);
}

}  // namespace
