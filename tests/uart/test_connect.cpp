// The connect button's direct connection and the hand-over to the PV monitor.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <ostream>
#include <string>

#include "app/main.h"
#include "cfg/Alarm_COM.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "pvm/ZKL_PVM.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

// Resolves the id to a menu bar and an item first. The start value -1 stays if nothing is written
// to it, so a failed lookup passes for neither checked nor unchecked.
int Checked(int id) {
    int ctrl[2] = {-1, -1};
    search_Handle_Ctrl(id, ctrl);
    int checked = -1;
    GetMenuBarAttribute(ctrl[0], ctrl[1], ATTR_CHECKED, &checked);
    return checked;
}

// The same lookup for id 19, here taken as a panel and a control; again -1 stands for a value that
// was not delivered.
int PvTimerEnabled() {
    int ctrl[2] = {-1, -1};
    search_Handle_Ctrl(19, ctrl);
    int enabled = -1;
    GetCtrlAttribute(ctrl[0], ctrl[1], ATTR_ENABLED, &enabled);
    return enabled;
}

// A failed ASSERT in this helper ends the helper alone. The calling test goes on and fails at its
// own checks.
void ClickConnect() {
    auto* button = qobject_cast<QPushButton*>(UiControlObject(gvCommu, COMMU_CONNECT));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(CommuTest, DirectConnectionHandsOverToThePvMonitor) {
    LoadPanels();
    zklsim::Config config;
    config.address = 5;
    config.lineCode = 14;  // 38400 E81
    UseModule(config);
    // Stale marks from an earlier session, to be set right by the hand-over.
    int ctrl[2];
    search_Handle_Ctrl(95, ctrl);
    SetMenuBarAttribute(ctrl[0], ctrl[1], ATTR_CHECKED, 0);
    search_Handle_Ctrl(96, ctrl);
    SetMenuBarAttribute(ctrl[0], ctrl[1], ATTR_CHECKED, 1);
    // Ring positions, not values: 2 is 38400 and 3 is E81, matching the module's line code. The
    // address must match as well, or the module does not answer.
    Set(COMMU_BAUD, 2);
    Set(COMMU_FRAMING, 3);
    Set(COMMU_ADDR, 5);
    int result = 0;
    // Setting the field runs no callback, so the commit is sent by hand to carry address 5 into
    // gvID before the connect.
    CallCtrlCallback(gvCommu, COMMU_ADDR, EVENT_COMMIT, 0, 0, &result);
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);

    ClickConnect();

    EXPECT_EQ(Status(), "Read FW OK");
    EXPECT_EQ(StatusColour(), VAL_DK_GREEN);
    // Address, baud position and framing position, one to a line: 5, 2, 3.
    EXPECT_EQ(wd.read("ZKL_ID_BAUD_RTU.txt"), "5\n2\n3\n");
    EXPECT_EQ(wd.read("ZKL_ID.txt"), "5\n");
    EXPECT_EQ(gvID, 5);
    EXPECT_EQ(gvBAUD_idx, 2);
    EXPECT_EQ(gvRTU_idx, 3);
    EXPECT_EQ(gvChan, 1);
    EXPECT_EQ(gvAL_idx, 1);
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
    EXPECT_FALSE(PanelIsVisible(gvCommu));
    int floating = 0;
    GetPanelAttribute(gvZKL_PVM, ATTR_FLOATING, &floating);
    EXPECT_EQ(floating, 1);
    EXPECT_EQ(PvTimerEnabled(), 1);
    EXPECT_EQ(Checked(95), 1);
    EXPECT_EQ(Checked(96), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_TIMER, ATTR_ENABLED), 0);
}

struct RefusedCase {
    const char* name;
    int hardware;
    int moduleAddress;
};

// The first module answers at the address asked but with hardware code 0x14 instead of 0x15; the
// second has the right code but sits at address 2, where the panel does not ask.
const RefusedCase kRefused[] = {
    {"HardwareCode14", 0x14, 1},
    {"NoModuleAtTheAddress", 0x15, 2},
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectRefused : public CommuTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DirectRefused, StaysOnTheCommunicationPanel) {
    LoadPanels();
    zklsim::Config config;
    config.address = GetParam().moduleAddress;
    config.hardware = GetParam().hardware;
    UseModule(config);
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    // A value other than the 1 that a successful connect leaves, so that finding 3 afterwards
    // proves the refusal did not touch it.
    gvChan = 3;

    ClickConnect();

    EXPECT_EQ(Status(), "Read FW Error");
    EXPECT_EQ(StatusColour(), VAL_RED);
    EXPECT_TRUE(PanelIsVisible(gvCommu));
    EXPECT_FALSE(PanelIsVisible(gvZKL_PVM));
    EXPECT_EQ(PvTimerEnabled(), 0);
    EXPECT_EQ(gvChan, 3);
    EXPECT_FALSE(wd.exists("ZKL_ID_BAUD_RTU.txt"));
    EXPECT_FALSE(wd.exists("ZKL_ID.txt"));
    EXPECT_GE(FlushInQ(3), 0);  // the port stays open
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommuTest, ConnectActsOnCommitOnly) {
    LoadPanels();
    UseModule(zklsim::Config());
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    int result = 0;
    // A left click without a commit must do nothing, so the status still shows the message of the
    // port opening.
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_LEFT_CLICK, 0, 0, &result);
    EXPECT_EQ(Status(), "Open COM3-9600-N81 OK");
    EXPECT_TRUE(PanelIsVisible(gvCommu));
}

}  // namespace
