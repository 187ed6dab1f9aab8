// The configuration panel's live view (PV timer) and the digital-output tester.
#include <string>
#include <vector>

#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/params_fixture.h"

namespace {

const int kDpField = 17;
const int kStatusLamp[4] = {24, 23, 22, 21};  // bits 0..3 of register 196
const int kDoLamp[4] = {19, 17, 15, 13};      // DO1..DO4

using Writes = std::vector<std::pair<int, int>>;
using Ints = std::vector<int>;

class LiveTest : public ParamsTest {
  protected:
    Ints lamps(const int* controls) const {
        Ints v;
        for (int i = 0; i < 4; ++i) v.push_back(value(gvZKL_CFG, controls[i]));
        return v;
    }
    int pv_timer() const { return enabled(gvZKL_CFG, CFG_PVTIMER); }
    int do_timer() const { return enabled(gvZKL_CFG, CFG_DO_TIMER); }
    bool do_controls_dimmed(int expected) const {
        bool all = true;
        for (int n = 0; n < 4; ++n) all = all && dimmed(gvZKL_CFG, CFG_DO_SW1 + n) == expected;
        return all && dimmed(gvZKL_CFG, CFG_DO_STEP) == expected;
    }
    void pv_switch_on() {
        click(gvZKL_CFG, CFG_PV_SWITCH);
        ASSERT_EQ(value(gvZKL_CFG, CFG_PV_SWITCH), 1);
    }
};

struct PvCase {
    int raw;
    int dp;  // the DP field's value
    const char* text;
};

TEST_F(LiveTest, PvTextFollowsTheRegisterAndTheDpField) {
    for (const PvCase& c :
         {PvCase{0x7FFF, 1, "OPEN"}, PvCase{0x7FFF, 3, "OPEN"}, PvCase{0xFF38, 1, "-20.0"},
          PvCase{0xFF38, 0, "-200"}, PvCase{5, 0, "   5"}, PvCase{1234, 2, "12.34"},
          PvCase{1234, 3, "1.234"}, PvCase{1234, 7, "1234"}}) {
        SCOPED_TRACE(c.raw);
        gvChan = 2;
        module_->setReg(166, static_cast<uint16_t>(c.raw));
        SetCtrlVal(gvCFG, kDpField, c.dp);
        tick_pv();
        EXPECT_EQ(text(gvZKL_CFG, CFG_PV), c.text) << "dp " << c.dp;
    }
}

// One good cycle: PV, AD count on the Calibration page, aux value, status and DO lamps.
TEST_F(LiveTest, GoodCycleShowsEverythingAndKeepsTheFastInterval) {
    gvChan = 3;
    module_->setReg(176, 253);
    module_->setReg(184, 0xFFFE);  // AD count -2
    module_->setReg(177, 65535);   // aux, unsigned tenths
    module_->setReg(196, 0x000A);
    module_->setReg(152, 0x0005);
    SetCtrlVal(gvCFG, kDpField, 1);
    mark();
    tick_pv();
    EXPECT_EQ(reads(), (Ints{176, 184, 177, 196, 152}));
    EXPECT_EQ(text(gvZKL_CFG, CFG_PV), "25.3");
    EXPECT_EQ(value(gvCali, CALI_LIVE), -2);
    double aux = 0;
    GetCtrlVal(gvZKL_CFG, CFG_AUX, &aux);
    EXPECT_DOUBLE_EQ(aux, 6553.5);
    EXPECT_EQ(lamps(kStatusLamp), (Ints{0, 1, 0, 1}));
    EXPECT_EQ(lamps(kDoLamp), (Ints{1, 0, 1, 0}));
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "OK");
    EXPECT_EQ(colour(gvZKL_CFG, CFG_STATUS), VAL_DK_GREEN);
    EXPECT_DOUBLE_EQ(interval(gvZKL_CFG, CFG_PVTIMER), 1.0);
}

// A failed read stops the cycle there: "NG", one try every 3 s, until a whole cycle succeeds.
TEST_F(LiveTest, FailedReadSlowsPollingUntilAWholeCycleSucceeds) {
    gvChan = 1;
    module_->setReg(156, 100);
    module_->setReg(196, 0x000F);
    SetCtrlVal(gvCFG, kDpField, 0);
    silence({196});
    tick_pv();
    EXPECT_EQ(text(gvZKL_CFG, CFG_PV), " 100");  // shown before the failure
    EXPECT_EQ(lamps(kStatusLamp), (Ints{0, 0, 0, 0}));
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "NG");
    EXPECT_EQ(colour(gvZKL_CFG, CFG_STATUS), VAL_RED);
    EXPECT_DOUBLE_EQ(interval(gvZKL_CFG, CFG_PVTIMER), 3.0);
    silence({});
    tick_pv();
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "OK");
    EXPECT_EQ(lamps(kStatusLamp), (Ints{1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(interval(gvZKL_CFG, CFG_PVTIMER), 1.0);
}

TEST_F(LiveTest, PvReadSwitchRunsTheTimerAndMovesTheMenuMark) {
    auto checked = [](int id) {
        int item[2], v = -1;
        search_Handle_Ctrl(id, item);
        GetMenuBarAttribute(item[0], item[1], ATTR_CHECKED, &v);
        return v;
    };
    pv_switch_on();
    EXPECT_EQ(pv_timer(), 1);
    EXPECT_EQ(checked(ID_MENU_CFG_READ_START), 1);
    EXPECT_EQ(checked(ID_MENU_CFG_READ_STOP), 0);
    SetCtrlVal(gvZKL_CFG, CFG_STATUS, "OK");
    click(gvZKL_CFG, CFG_PV_SWITCH);
    EXPECT_EQ(pv_timer(), 0);
    EXPECT_EQ(checked(ID_MENU_CFG_READ_START), 0);
    EXPECT_EQ(checked(ID_MENU_CFG_READ_STOP), 1);
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "---");
    EXPECT_EQ(colour(gvZKL_CFG, CFG_STATUS), VAL_BLACK);
}

// Five writes (1, 2, 4, 8, 0) one output lit at a time, then a closing tick that gives the
// controls back and resumes the PV reading.
TEST_F(LiveTest, AutomaticDoRunWritesOneOutputAfterTheOther) {
    pv_switch_on();
    SetCtrlVal(gvZKL_CFG, CFG_DO_STEP, 2.5);
    mark();
    click(gvZKL_CFG, CFG_DO_AUTO);
    EXPECT_EQ(pv_timer(), 0);
    EXPECT_EQ(do_timer(), 1);
    EXPECT_DOUBLE_EQ(interval(gvZKL_CFG, CFG_DO_TIMER), 2.5);
    EXPECT_TRUE(do_controls_dimmed(1));

    const Ints lit[5] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    for (int step = 0; step < 5; ++step) {
        tick_do();
        EXPECT_EQ(lamps(kDoLamp), lit[step]) << "step " << step;
        EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "OK");
        EXPECT_EQ(do_timer(), 1);
        EXPECT_EQ(pv_timer(), 0);
    }
    EXPECT_EQ(writes(), (Writes{{152, 1}, {152, 2}, {152, 4}, {152, 8}, {152, 0}}));
    tick_do();  // closing tick
    EXPECT_EQ(writes().size(), 5u);
    EXPECT_EQ(do_timer(), 0);
    EXPECT_EQ(value(gvZKL_CFG, CFG_DO_AUTO), 0);
    EXPECT_TRUE(do_controls_dimmed(0));
    EXPECT_EQ(pv_timer(), 1);
}

TEST_F(LiveTest, DoSetWritesTheSwitchesOnce) {
    pv_switch_on();
    click(gvZKL_CFG, CFG_DO_SW1);
    click(gvZKL_CFG, CFG_DO_SW3);
    mark();
    click(gvZKL_CFG, CFG_DO_SET);
    EXPECT_EQ(pv_timer(), 0);
    EXPECT_EQ(do_timer(), 1);
    tick_do();
    EXPECT_EQ(writes(), (Writes{{152, 5}}));
    EXPECT_EQ(lamps(kDoLamp), (Ints{1, 0, 1, 0}));
    EXPECT_EQ(do_timer(), 0);
    EXPECT_EQ(pv_timer(), 1);
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "OK");
}

// A failed DO write stops the DO timer; the PV reading resumes, since its switch still says
// it reads.
TEST_F(LiveTest, FailedDoWriteResumesThePvReading) {
    pv_switch_on();
    silence({152});
    click(gvZKL_CFG, CFG_DO_SET);
    tick_do();
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "NG");
    EXPECT_EQ(colour(gvZKL_CFG, CFG_STATUS), VAL_RED);
    EXPECT_EQ(do_timer(), 0);
    EXPECT_EQ(pv_timer(), 1);

    click(gvZKL_CFG, CFG_DO_AUTO);
    tick_do();
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "NG");
    EXPECT_EQ(do_timer(), 0);
    EXPECT_EQ(pv_timer(), 1);
    EXPECT_EQ(value(gvZKL_CFG, CFG_DO_AUTO), 1);  // the run stopped where it was

    // Switched off, the PV reading stays off.
    click(gvZKL_CFG, CFG_PV_SWITCH);
    click(gvZKL_CFG, CFG_DO_SET);
    tick_do();
    EXPECT_EQ(pv_timer(), 0);
}

// Turning the auto switch off during a run: the next tick writes the switches once and ends
// the run; the switches and the step interval stay dimmed until an automatic run ends, and a
// "Set DO" in between leaves them dimmed too.
TEST_F(LiveTest, AutoSwitchedOffMidRunStaysDimmedUntilAnAutomaticRunEnds) {
    pv_switch_on();
    click(gvZKL_CFG, CFG_DO_AUTO);
    tick_do();
    tick_do();
    mark();
    click(gvZKL_CFG, CFG_DO_AUTO);  // off
    tick_do();
    EXPECT_EQ(writes(), (Writes{{152, 0}}));
    EXPECT_EQ(do_timer(), 0);
    EXPECT_TRUE(do_controls_dimmed(1));
    EXPECT_EQ(pv_timer(), 1);
    click(gvZKL_CFG, CFG_DO_SET);
    tick_do();
    EXPECT_TRUE(do_controls_dimmed(1));

    click(gvZKL_CFG, CFG_DO_AUTO);
    for (int t = 0; t < 6; ++t) tick_do();
    EXPECT_EQ(do_timer(), 0);
    EXPECT_TRUE(do_controls_dimmed(0));
}

// The DO switches start from the outputs the module reports, so "Set DO" after a restart
// keeps DO1 and DO3 on; a switch the user ticked is not taken back by the next reading.
TEST_F(LiveTest, DoSwitchesFollowTheOutputsUntilTheUserTicksThem) {
    module_->setReg(152, 5);
    pv_switch_on();
    tick_pv();
    EXPECT_EQ(lamps(kDoLamp), (Ints{1, 0, 1, 0}));
    const int sw[4] = {CFG_DO_SW1, CFG_DO_SW2, CFG_DO_SW3, CFG_DO_SW4};
    EXPECT_EQ(lamps(sw), (Ints{1, 0, 1, 0}));
    mark();
    click(gvZKL_CFG, CFG_DO_SET);
    tick_do();
    EXPECT_EQ(writes(), (Writes{{152, 5}}));

    module_->setReg(152, 4);  // changed by someone else
    tick_pv();
    EXPECT_EQ(lamps(sw), (Ints{0, 0, 1, 0}));
    click(gvZKL_CFG, CFG_DO_SW2);
    module_->setReg(152, 1);
    tick_pv();
    EXPECT_EQ(lamps(kDoLamp), (Ints{1, 0, 0, 0}));
    EXPECT_EQ(lamps(sw), (Ints{0, 1, 1, 0}));  // the user's choice waits for "Set DO"
    mark();
    click(gvZKL_CFG, CFG_DO_SET);
    tick_do();
    EXPECT_EQ(writes(), (Writes{{152, 6}}));
    module_->setReg(152, 2);
    tick_pv();
    EXPECT_EQ(lamps(sw), (Ints{0, 1, 0, 0}));
}

// A refused DO write: "NG" stays while the PV reading goes on answering well, and the next DO
// action clears it; both the switches' write and an automatic run.
TEST_F(LiveTest, FailedDoWriteStaysShownUntilTheNextDoAction) {
    pv_switch_on();
    for (int control : {CFG_DO_SET, CFG_DO_AUTO}) {
        SCOPED_TRACE(control);
        module_->addFault(zklsim::FailWrite(152));
        click(gvZKL_CFG, control);
        tick_do();
        ASSERT_EQ(text(gvZKL_CFG, CFG_STATUS), "NG");
        ASSERT_EQ(pv_timer(), 1);
        for (int t = 0; t < 2; ++t) {
            tick_pv();
            EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "NG");
            EXPECT_EQ(colour(gvZKL_CFG, CFG_STATUS), VAL_RED);
            EXPECT_DOUBLE_EQ(interval(gvZKL_CFG, CFG_PVTIMER), 1.0);  // the reads went well
        }
        module_->setFaults(zklsim::Faults());
        click(gvZKL_CFG, control);  // for the run: its switch off, the switches once
        tick_do();
        EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "OK");
        tick_pv();
        EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "OK");
    }
}

}  // namespace
