// Moving from the PV monitor to the configuration panel of one channel and back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "app/main.h"
#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "sim/zkl_sim.h"
#include "tests/app/sim_tool_fixture.h"
#include "uart/UART_panel.h"

namespace {

class NavTest : public SimToolTest {
  protected:
    // Start-up, Connect, and the PV monitor shown.
    void connect() {
        start();
        int result = 0;
        CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
        ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    }
    void press_config(int channel) {
        int ctrl[2];
        search_Handle_Ctrl(ID_PVM_CONFIG(channel), ctrl);
        int result = 0;
        ASSERT_GE(CallCtrlCallback(ctrl[0], ctrl[1], EVENT_COMMIT, 0, 0, &result), 0);
    }
    static int checked(int id) {
        int ctrl[2];
        search_Handle_Ctrl(id, ctrl);
        int v = -1;
        GetMenuBarAttribute(ctrl[0], ctrl[1], ATTR_CHECKED, &v);
        return v;
    }
    static int enabled(int panel, int control) {
        int v = -1;
        GetCtrlAttribute(panel, control, ATTR_ENABLED, &v);
        return v;
    }

    static void tick(int panel, int timer) {
        int result = 0;
        CallCtrlCallback(panel, timer, EVENT_TIMER_TICK, 0, 0, &result);
    }
    static void commit(int panel, int control, int row = 0, int column = 0) {
        int result = 0;
        CallCtrlCallback(panel, control, EVENT_COMMIT, row, column, &result);
    }
    static void close_box() {
        UiPanelWidget(gvZKL_CFG)->close();
        ProcessSystemEvents();
    }
    // A real click on tab page `page` of the configuration panel's tab bar.
    static void click_tab(int page) {
        auto* tab = qobject_cast<QTabWidget*>(UiControlObject(gvZKL_CFG, CFG_TAB));
        ASSERT_NE(tab, nullptr);
        QTabBar* bar = tab->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        ProcessSystemEvents();
    }
    // Function code 3 requests heard from index `from` on whose span holds register `reg`.
    int reads_of(int reg, size_t from = 0) const {
        const auto log = module_->requests();
        int n = 0;
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].function == 3 && log[i].address <= reg && reg < log[i].address + log[i].word)
                ++n;
        return n;
    }
    // Both Tr switches on with their timers running, as the Test & Setting page leaves them.
    static void run_tr() {
        SetCtrlVal(gvOther, OTHER_TR_READ, 1);
        commit(gvOther, OTHER_TR_READ);
        SetCtrlVal(gvOther, OTHER_TR_AUTO, 1);
        commit(gvOther, OTHER_TR_AUTO);
        ASSERT_EQ(enabled(gvOther, OTHER_TR_TIMER), 1);
        ASSERT_EQ(enabled(gvOther, OTHER_TR_AUTO_TIMER), 1);
    }
    static void expect_tr_stopped() {
        EXPECT_EQ(value(gvOther, OTHER_TR_READ), 0);
        EXPECT_EQ(value(gvOther, OTHER_TR_AUTO), 0);
        EXPECT_EQ(enabled(gvOther, OTHER_TR_TIMER), 0);
        EXPECT_EQ(enabled(gvOther, OTHER_TR_AUTO_TIMER), 0);
    }
};

TEST_F(NavTest, ConfigOfChannel3OpensTheParametersPageOfChannel3WithPollingMovedOver) {
    connect();
    press_config(3);
    EXPECT_TRUE(PanelIsVisible(gvZKL_CFG));
    EXPECT_FALSE(PanelIsVisible(gvZKL_PVM));
    EXPECT_EQ(gvChan, 3);
    EXPECT_EQ(gvAL_idx, 1);
    int page = -1, index = -1;
    GetActiveTabPage(gvZKL_CFG, CFG_TAB, &page);
    GetCtrlIndex(gvCFG, CFG_PAGE_CHAN, &index);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(value(gvZKL_CFG, CFG_PV_SWITCH), 1);
    EXPECT_EQ(enabled(gvZKL_PVM, 28), 0);  // the PV monitor's polling timer
    EXPECT_EQ(checked(ID_MENU_PVM_READ_STOP), 1);
    EXPECT_EQ(checked(ID_MENU_PVM_READ_START), 0);
    EXPECT_EQ(checked(ID_MENU_CFG_READ_START), 1);
    EXPECT_EQ(checked(ID_MENU_CFG_READ_STOP), 0);

    // The channel's parameters and alarm 1 are only queued: their timers' next ticks read them.
    EXPECT_EQ(reads_of(REG_PARAS(3)), 0);
    EXPECT_EQ(reads_of(REG_ALARM(1)), 0);
    EXPECT_EQ(enabled(gvAL, AL_TIMER), 1);
    tick(gvCFG, CFG_PAGE_RW_TIMER);
    EXPECT_EQ(reads_of(REG_PARAS(3)), 1);
    EXPECT_EQ(reads_of(REG_PARAS(3) + 31), 1);  // the whole block of channel 3
    EXPECT_EQ(reads_of(REG_PARAS(1)), 0);
    tick(gvAL, AL_TIMER);
    EXPECT_EQ(reads_of(REG_ALARM(1)), 1);
    EXPECT_EQ(reads_of(REG_ALARM(2)), 0);
    EXPECT_EQ(enabled(gvAL, AL_TIMER), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 1);  // the live view goes on after both
}

TEST_F(NavTest, TheSavedAmbientTemperatureIsRestoredAndAMissingFileKeepsTheField) {
    connect();
    SetCtrlVal(gvOther, OTHER_AMBIENT, 21.0);
    press_config(1);
    double t = 0;
    GetCtrlVal(gvOther, OTHER_AMBIENT, &t);
    EXPECT_DOUBLE_EQ(t, 21.0);

    int result = 0;
    UiPanelWidget(gvZKL_CFG)->close();
    ProcessSystemEvents();
    wd_.write("Temper_around.txt", "23.5\n");
    press_config(2);
    GetCtrlVal(gvOther, OTHER_AMBIENT, &t);
    EXPECT_NEAR(t, 23.5, 1e-6);
    (void)result;
}

TEST_F(NavTest, TheCloseBoxReturnsToThePvMonitorPollingWithItsMarkOnStart) {
    connect();
    press_config(2);
    UiPanelWidget(gvZKL_CFG)->close();  // the close box
    ProcessSystemEvents();
    EXPECT_EQ(gQuit, 0);
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
    EXPECT_FALSE(PanelIsVisible(gvZKL_CFG));
    EXPECT_EQ(enabled(gvZKL_PVM, 28), 1);
    // Polling runs again, so the mark is on "Read PV (Start)", not left on "(Stop)".
    EXPECT_EQ(checked(ID_MENU_PVM_READ_START), 1);
    EXPECT_EQ(checked(ID_MENU_PVM_READ_STOP), 0);
    EXPECT_EQ(value(gvZKL_CFG, CFG_PV_SWITCH), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_DO_TIMER), 0);
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 0);
}

// "Communication" on the configuration panel leaves it as the close box does, so no page goes on
// writing to whatever module answers after a reconnect.
TEST_F(NavTest, CommunicationStopsThePanelsTimersAsTheCloseBoxDoes) {
    connect();
    press_config(1);
    const std::pair<int*, int> timers[] = {
        {&gvZKL_CFG, CFG_PVTIMER},  {&gvZKL_CFG, CFG_DO_TIMER},      {&gvOther, OTHER_OP_TIMER},
        {&gvOther, OTHER_TR_TIMER}, {&gvOther, OTHER_TR_AUTO_TIMER}, {&gvCali, CALI_AD_TIMER},
        {&gvCali, CALI_STORE_TIMER}};
    for (auto [panel, control] : timers) SetCtrlAttribute(*panel, control, ATTR_ENABLED, 1);
    int ctrl[2];
    search_Handle_Ctrl(ID_MENU_CFG_COMMU, ctrl);
    CallMenuCallback(ctrl[0], ctrl[1]);
    EXPECT_TRUE(PanelIsVisible(gvCommu));
    EXPECT_FALSE(PanelIsVisible(gvZKL_CFG));
    for (auto [panel, control] : timers) EXPECT_EQ(enabled(*panel, control), 0) << control;
    EXPECT_EQ(checked(ID_MENU_CFG_READ_STOP), 1);
    EXPECT_EQ(checked(ID_MENU_CFG_READ_START), 0);
}

TEST_F(NavTest, ReturningToTheParametersTabPutsTheSelectorOnTheCurrentChannel) {
    connect();
    press_config(2);
    SetCtrlIndex(gvCFG, CFG_PAGE_CHAN, 0);
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 0);
    int result = 0;
    CallCtrlCallback(gvZKL_CFG, CFG_TAB, EVENT_LEFT_CLICK_UP, 0, 0, &result);
    int index = -1;
    GetCtrlIndex(gvCFG, CFG_PAGE_CHAN, &index);
    EXPECT_EQ(index, 1);
}

}  // namespace

namespace {

// The Config button only queues the read; the Parameters page's first tick reads the channel,
// the live view polls it, and the close box leaves it all stopped.
TEST_F(NavTest, TheFirstTickReadsTheParametersOfTheChannelOpened) {
    connect();
    module_->setReg(64, 253);      // SV of channel 3
    module_->setReg(64 + 18, 1);   // its DP
    module_->setReg(176, 0xFF38);  // its PV
    press_config(3);
    std::string status;
    GetCtrlVal(gvCFG, CFG_PAGE_STATUS, &status);
    EXPECT_EQ(status, "Reading");
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 1);

    int result = 0;
    CallCtrlCallback(gvCFG, CFG_PAGE_RW_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
    GetCtrlVal(gvCFG, CFG_PAGE_STATUS, &status);
    EXPECT_EQ(status, "Read OK");
    EXPECT_FLOAT_EQ(Get_float_Value(ID_PARA(0)), 25.3f);
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 1);

    CallCtrlCallback(gvZKL_CFG, CFG_PVTIMER, EVENT_TIMER_TICK, 0, 0, &result);
    std::string pv, ok;
    GetCtrlVal(gvZKL_CFG, CFG_PV, &pv);
    GetCtrlVal(gvZKL_CFG, CFG_STATUS, &ok);
    EXPECT_EQ(pv, "-20.0");
    EXPECT_EQ(ok, "OK");

    UiPanelWidget(gvZKL_CFG)->close();
    ProcessSystemEvents();
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 0);
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 0);
}

}  // namespace

namespace {

// The calibration tab opens on the current channel: its column marked and ticked, its ranges
// read at the next tick; the Tr timers of the Test & Setting page stop on the way.
TEST_F(NavTest, TheCalibrationTabClickedSelectsTheCurrentChannelsColumn) {
    connect();
    press_config(2);
    run_tr();
    click_tab(3);
    int page = -1;
    GetActiveTabPage(gvZKL_CFG, CFG_TAB, &page);
    EXPECT_EQ(page, 3);
    expect_tr_stopped();
    for (int c = 1; c <= 4; ++c) {
        int colour = -1;
        GetTableCellAttribute(gvCali, CALI_TABLE, MakePoint(c, 1), ATTR_TEXT_BGCOLOR, &colour);
        EXPECT_EQ(colour, c == 2 ? 0xFFCC00 : 0xECE9D8) << c;
        EXPECT_EQ(Get_int_Value(ID_CALI_CH_BOX(c)), c == 2 ? 1 : 0) << c;
    }
    EXPECT_EQ(enabled(gvCali, CALI_RANGE_R_TIMER), 1);
    tick(gvCali, CALI_RANGE_R_TIMER);
    EXPECT_GE(reads_of(REG_RANGE(2, 0)), 1);
    EXPECT_EQ(reads_of(REG_RANGE(1, 0)), 0);
}

// The Alarm & Commu. tab reads nothing and leaves every page as it was but the Tr timers.
TEST_F(NavTest, TheAlarmTabClickedOnlyStopsTheTrTimers) {
    connect();
    press_config(3);
    tick(gvCFG, CFG_PAGE_RW_TIMER);
    tick(gvAL, AL_TIMER);
    SetCtrlIndex(gvCFG, CFG_PAGE_CHAN, 0);
    run_tr();
    const size_t from = module_->requests().size();
    click_tab(1);
    int page = -1, index = -1;
    GetActiveTabPage(gvZKL_CFG, CFG_TAB, &page);
    GetCtrlIndex(gvCFG, CFG_PAGE_CHAN, &index);
    EXPECT_EQ(page, 1);
    expect_tr_stopped();
    EXPECT_EQ(index, 0);
    EXPECT_EQ(gvChan, 3);
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 0);
    EXPECT_EQ(enabled(gvAL, AL_TIMER), 0);
    EXPECT_EQ(enabled(gvCali, CALI_RANGE_R_TIMER), 0);
    // The Tr read switch had held the live view; it polls again now.
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 1);
    EXPECT_EQ(reads_of(REG_PARAS(3), from), 0);
    EXPECT_EQ(reads_of(REG_PARAS(1), from), 0);
    EXPECT_EQ(reads_of(REG_ALARM(1), from), 0);
    EXPECT_EQ(reads_of(REG_RANGE(3, 0), from), 0);
}

// Closing while the Tr offset is being adjusted stops it; an alarm write already queued still
// reaches the module behind the PV monitor, and the live view stays off after it.
TEST_F(NavTest, TheCloseBoxStopsTheTrAdjustmentButAQueuedAlarmWriteStillRuns) {
    connect();
    press_config(1);
    tick(gvCFG, CFG_PAGE_RW_TIMER);
    tick(gvAL, AL_TIMER);
    // Automatic mode, the adjustment switched on.
    SetCtrlVal(gvOther, OTHER_TR_MODE, 1);
    commit(gvOther, OTHER_TR_MODE);
    SetCtrlVal(gvOther, OTHER_TR_AUTO, 1);
    commit(gvOther, OTHER_TR_AUTO);
    ASSERT_EQ(enabled(gvOther, OTHER_TR_AUTO_TIMER), 1);
    int ctrl[2];
    search_Handle_Ctrl(ID_WR_ALARM_BTN, ctrl);
    commit(ctrl[0], ctrl[1]);
    ASSERT_EQ(enabled(gvAL, AL_TIMER), 1);
    UiPanelWidget(gvZKL_CFG)->close();  // the close box, before any timer could tick
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
    expect_tr_stopped();
    EXPECT_EQ(enabled(gvAL, AL_TIMER), 1);
    auto alarm_writes = [this] {
        int n = 0;
        for (const auto& w : module_->writes())
            n += w.address >= REG_ALARM(1) && w.address < REG_ALARM(2);
        return n;
    };
    EXPECT_EQ(alarm_writes(), 0);
    // The alarm-tab timer itself, ticking behind the PV monitor.
    EXPECT_TRUE(run_until([&] { return alarm_writes() > 0; }, 5.0));
    EXPECT_FALSE(PanelIsVisible(gvZKL_CFG));
    EXPECT_EQ(enabled(gvAL, AL_TIMER), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 0);
}

// A range command queued just before the close still runs, but the AD readings it paused stay
// stopped while the PV monitor is shown; the next opening finds them stopped too.
TEST_F(NavTest, ARangeCommandQueuedBeforeTheCloseDoesNotRestartTheAdReadings) {
    struct Case {
        const char* name;
        int timer;
    };
    const Case cases[] = {{"range write", CALI_RANGE_W_TIMER}, {"range read", CALI_RANGE_R_TIMER}};
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press_config(2);
        tick(gvCFG, CFG_PAGE_RW_TIMER);
        tick(gvAL, AL_TIMER);
        SetCtrlAttribute(gvCali, CALI_AD_TIMER, ATTR_ENABLED, 1);  // a point being read
        const size_t from = module_->requests().size();
        if (c.timer == CALI_RANGE_W_TIMER) {
            int ref[2];
            search_Handle_Ctrl(ID_CALI_REF(1), ref);
            SetCtrlVal(ref[0], ref[1], 12.5);
            commit(ref[0], ref[1]);
        } else {
            commit(gvCali, CALI_TABLE, 1, 2);
        }
        ASSERT_EQ(enabled(gvCali, CALI_AD_TIMER), 0);
        ASSERT_EQ(enabled(gvCali, c.timer), 1);
        UiPanelWidget(gvZKL_CFG)->close();       // within the 0.1 s before the tick
        EXPECT_EQ(enabled(gvCali, c.timer), 1);  // left running by design
        tick(gvCali, c.timer);
        if (c.timer == CALI_RANGE_W_TIMER) {
            const auto w = module_->writesTo(REG_RANGE(2, 0));
            ASSERT_FALSE(w.empty());
            EXPECT_EQ(w.back().value, 1250);
        } else {
            EXPECT_EQ(reads_of(REG_RANGE(2, 0), from), 1);
        }
        EXPECT_EQ(enabled(gvCali, CALI_AD_TIMER), 0);
        EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 0);
        EXPECT_EQ(enabled(gvZKL_PVM, 28), 1);
        press_config(2);
        EXPECT_EQ(enabled(gvCali, CALI_AD_TIMER), 0);
        close_box();
    }
}

// An output-test click not yet written when the panel closes is dropped: toggling the auto
// switch later, before its first tick, writes nothing.
TEST_F(NavTest, AnOutputTestClickPendingAtTheCloseIsNeverWritten) {
    connect();
    press_config(1);
    tick(gvCFG, CFG_PAGE_RW_TIMER);
    tick(gvAL, AL_TIMER);
    commit(gvOther, OTHER_OP_TABLE, 1, 2);
    ASSERT_EQ(enabled(gvOther, OTHER_OP_TIMER), 1);
    close_box();
    EXPECT_EQ(enabled(gvOther, OTHER_OP_TIMER), 0);

    press_config(1);
    tick(gvCFG, CFG_PAGE_RW_TIMER);
    tick(gvAL, AL_TIMER);
    SetCtrlVal(gvOther, OTHER_OP_AUTO, 1);
    commit(gvOther, OTHER_OP_AUTO);
    SetCtrlVal(gvOther, OTHER_OP_AUTO, 0);
    commit(gvOther, OTHER_OP_AUTO);
    tick(gvOther, OTHER_OP_TIMER);
    EXPECT_TRUE(module_->writesTo(REG_PARAS(2) + 6).empty());
    EXPECT_TRUE(module_->writesTo(REG_PARAS(2) + 5).empty());
    EXPECT_TRUE(module_->writesTo(REG_PARAS(1) + 6).empty());
    EXPECT_EQ(enabled(gvOther, OTHER_OP_TIMER), 0);
}

}  // namespace
