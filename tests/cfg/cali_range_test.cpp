// Range values and the input type on the real page against the simulated module: a committed
// range field, Set all range to the ticked channels, the set-type button.
#include <QTest>
#include <string>

#include "cfg/ZKL_CFG_panel.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/cali_fixture.h"

namespace {

using zklsim::FailWrite;

class CaliRangeTest : public CaliTest {
  protected:
    int refCtrl(int point) const {
        int ctrl[2] = {0, 0};
        search_Handle_Ctrl(ID_CALI_REF(point), ctrl);
        return ctrl[1];
    }
};

TEST_F(CaliRangeTest, ACommittedRangeFieldIsWrittenOnTheNextTick) {
    struct Case {
        int channel, point;
        const char* typed;
        int reg;
        int raw;
    };
    const Case cases[] = {
        {1, 4, "50", 131, 5000},        {1, 1, "-0.5", 128, 0xFFCE},  {3, 6, "0.53", 145, 53},
        {4, 2, "-327.68", 147, 0x8000}, {2, 3, "327.67", 136, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        chooseChannel(c.channel);
        mark();
        typeInto(refCtrl(c.point), c.typed);
        EXPECT_TRUE(running(CALI_RANGE_W_TIMER));
        EXPECT_FALSE(pvRunning());
        EXPECT_TRUE(heard().empty());
        ASSERT_TRUE(tick(CALI_RANGE_W_TIMER));
        ASSERT_EQ(written().size(), 1u);
        EXPECT_EQ(written()[0].address, c.reg);
        EXPECT_EQ(written()[0].value, c.raw);
        EXPECT_EQ(status(), "OK");
        EXPECT_EQ(statusColour(), VAL_DK_GREEN);
        EXPECT_TRUE(pvRunning());
    }
}

// "999" became 99.00 and was written: a range the signed hundredths register cannot hold is
// refused, by Enter and by Set all range, and the module keeps its ranges; a written field
// shows what went out.
TEST_F(CaliRangeTest, ARangeOutsideTheRegisterIsRefusedAndAWrittenOneShowsWhatWentOut) {
    chooseChannel(1);
    for (const char* typed : {"999", "327.68", "-400"}) {
        SCOPED_TRACE(typed);
        mark();
        typeInto(refCtrl(4), typed);
        EXPECT_FALSE(running(CALI_RANGE_W_TIMER));
        EXPECT_NE(status().find("\u2212327.68 \u2026 327.67"), std::string::npos) << status();
        EXPECT_EQ(statusColour(), VAL_RED);
        clickButton(CALI_SET_ALL);
        EXPECT_FALSE(running(CALI_RANGE_W_TIMER));
        EXPECT_TRUE(heard().empty());
    }
    typeInto(refCtrl(4), "1.234");
    ASSERT_TRUE(tick(CALI_RANGE_W_TIMER));
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(written()[0].value, 123);
    EXPECT_DOUBLE_EQ(number(refCtrl(4)), 1.23);
}

TEST_F(CaliRangeTest, AFailedRangeWriteSaysSoAndKeepsTheField) {
    chooseChannel(2);
    module_->addFault(FailWrite(REG_RANGE(2, 4)));
    typeInto(refCtrl(5), "12.5");
    ASSERT_TRUE(tick(CALI_RANGE_W_TIMER));
    EXPECT_EQ(status(), "Error");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_DOUBLE_EQ(Get_double_Value(ID_CALI_REF(5)), 12.5);
    EXPECT_NE(module_->reg(REG_RANGE(2, 4)), 1250);
    EXPECT_TRUE(pvRunning());
}

// Set all range writes the six fields to each ticked channel, goes on past a failed write and
// then says "Error"; with no failure "OK", with no channel ticked nothing is written and "OK".
TEST_F(CaliRangeTest, SetAllRangeWritesEveryTickedChannel) {
    chooseChannel(1);
    const char* typed[] = {"4", "20", "0", "50", "-0.5", "10"};
    const int raw[] = {400, 2000, 0, 5000, 0xFFCE, 1000};
    for (int p = 1; p <= 6; ++p) {
        typeInto(refCtrl(p), typed[p - 1]);
        ASSERT_TRUE(tick(CALI_RANGE_W_TIMER));
    }
    for (int ch = 1; ch <= 4; ++ch)
        for (int k = 0; k < 6; ++k) module_->setReg(REG_RANGE(ch, k), 0x1111);

    struct Case {
        bool boxes[4];
        int failing;  // register whose write fails, 0 none
        const char* status;
        int colour;
    };
    const Case cases[] = {
        {{true, false, true, false}, REG_RANGE(3, 2), "Error", VAL_RED},
        {{true, false, true, false}, 0, "OK", VAL_DK_GREEN},
        {{false, false, false, false}, 0, "OK", VAL_DK_GREEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        module_->setFaults({});
        if (c.failing) module_->addFault(FailWrite(c.failing).onlyNth(1));
        for (int ch = 1; ch <= 4; ++ch) {
            for (int k = 0; k < 6; ++k) module_->setReg(REG_RANGE(ch, k), 0x1111);
            Set_int_Value(ID_CALI_CH_BOX(ch), c.boxes[ch - 1]);
        }
        mark();
        clickButton(CALI_SET_ALL);
        EXPECT_FALSE(pvRunning());
        ASSERT_TRUE(tick(CALI_RANGE_W_TIMER));
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(statusColour(), c.colour);
        EXPECT_TRUE(pvRunning());
        size_t expected = 0;
        for (int ch = 1; ch <= 4; ++ch) {
            for (int k = 0; k < 6; ++k) {
                const int reg = REG_RANGE(ch, k);
                const bool wanted = c.boxes[ch - 1] && reg != c.failing;
                EXPECT_EQ(module_->reg(reg), wanted ? raw[k] : 0x1111) << "register " << reg;
                if (c.boxes[ch - 1]) ++expected;
            }
        }
        // Every write once, the failed one too; the reads before them are the undo snapshot's.
        size_t writes_heard = 0;
        for (const zklsim::Request& r : heard()) writes_heard += r.function == 6 ? 1 : 0;
        EXPECT_EQ(writes_heard, expected);
    }
}

// A range command while a point is being read stops the readings until the write is done.
TEST_F(CaliRangeTest, ReadingsPauseForARangeWrite) {
    chooseChannel(2);
    clickPoint(5);
    ASSERT_TRUE(running(CALI_AD_TIMER));
    typeInto(refCtrl(2), "19.5");
    EXPECT_FALSE(running(CALI_AD_TIMER));
    clickButton(CALI_SET_ALL);  // replaces the single write; the readings stay paused
    EXPECT_FALSE(running(CALI_AD_TIMER));
    mark();
    ASSERT_TRUE(tick(CALI_RANGE_W_TIMER));
    EXPECT_EQ(written().size(), 6u);
    EXPECT_TRUE(running(CALI_AD_TIMER));

    // A channel pick and a range write both pending: the readings wait for the later of them.
    clickChannel(1);
    typeInto(refCtrl(1), "4.5");
    ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
    EXPECT_FALSE(running(CALI_AD_TIMER));
    ASSERT_TRUE(tick(CALI_RANGE_W_TIMER));
    EXPECT_TRUE(running(CALI_AD_TIMER));
}

TEST_F(CaliRangeTest, SetTypeWritesTheRingsCode) {
    chooseChannel(4);
    SetCtrlVal(gvCali, CALI_STATUS, "earlier");
    // The technician picks code 6 in the ring, then presses the button.
    QWidget* ring = qobject_cast<QWidget*>(UiControlObject(gvCali, CALI_TYPE));
    SetCtrlVal(gvCali, CALI_TYPE, 5);
    ring->setFocus();
    QTest::keyClick(ring, Qt::Key_Down);
    EXPECT_EQ(value(CALI_TYPE), 6);
    mark();
    clickButton(CALI_SET_TYPE);
    EXPECT_FALSE(pvRunning());
    ASSERT_TRUE(tick(CALI_TYPE_TIMER));
    EXPECT_FALSE(running(CALI_TYPE_TIMER));
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(written()[0].address, REG_TYPE(4));
    EXPECT_EQ(written()[0].value, 6);
    EXPECT_EQ(status(), "earlier");  // a good write leaves the status alone
    EXPECT_TRUE(pvRunning());

    // A failed one says so, and the live view still goes on.
    module_->addFault(FailWrite(REG_TYPE(4)));
    clickButton(CALI_SET_TYPE);
    ASSERT_TRUE(tick(CALI_TYPE_TIMER));
    EXPECT_EQ(status(), "Error");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_TRUE(pvRunning());
}

}  // namespace
