// Moving from the PV monitor to the configuration panel of one channel and back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QWidget>
#include <memory>
#include <string>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "sim/zkl_sim.h"
#include "tests/app/tool_fixture.h"
#include "uart/UART_panel.h"

namespace {

void ignore_popup(const std::string&, const std::string&) {}

class NavTest : public ToolTest {
  protected:
    void SetUp() override {
        UiSetPopupHandler(ignore_popup);
        ClockSetVirtual(true);
        zklsim::Config config;
        config.thermal = false;
        module_ = std::make_shared<zklsim::Module>(config);
        Rs232SetBackend(zklsim::MakeInProcessBackend(module_));
        pty_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(pty_, 0);
        ASSERT_EQ(grantpt(pty_), 0);
        ASSERT_EQ(unlockpt(pty_), 0);
        wd_.write("COM_Map.txt", std::string("COM200=") + ptsname(pty_) + "\n");
        gQuit = 0;
    }
    void TearDown() override {
        CloseCom(gvCOM);
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
        if (pty_ >= 0) close(pty_);
    }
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

    std::shared_ptr<zklsim::Module> module_;
    int pty_ = -1;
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
