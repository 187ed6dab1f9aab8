// What the communication panel tells a technician: why a request failed, that a refresh closed
// the port, and which port of the list is the one in use.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <ostream>
#include <string>

#include "model/shared.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

void Click(int control) {
    auto* button = qobject_cast<QPushButton*>(UiControlObject(gvCommu, control));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The value of the list's highlighted item, without moving the highlight.
int Highlighted() {
    auto* list = qobject_cast<QListWidget*>(UiControlObject(gvCommu, COMMU_PORT_LIST));
    if (!list || !list->currentItem()) return -1;
    return list->currentItem()->data(Qt::UserRole).toInt();
}

TEST_F(CommuTest, RefreshThatClosesThePortSaysSoAndConnectThenNamesTheClosedPort) {
    LoadPanels();
    UseModule(zklsim::Config());
    // A pinned character device is listed as present; the module answers behind any path.
    wd.write("COM_Map.txt", "COM3=/dev/null\n");
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    EXPECT_EQ(Text(COMMU_REASON), "");

    Click(COMMU_REFRESH);
    EXPECT_EQ(Status(), "Open COM3-9600-N81 OK");  // the status stays as it was
    EXPECT_EQ(Text(COMMU_REASON),
              "COM3 is closed: the refresh tried every port; press Open or pick a port");

    Click(COMMU_CONNECT);
    EXPECT_EQ(Status(), "Read FW Error");
    EXPECT_EQ(Text(COMMU_REASON), "COM3: the port is not open");

    // Opened again, the module answers and the note goes.
    Click(COMMU_OPEN);
    EXPECT_EQ(Text(COMMU_REASON), "");
}

// A port held by another program: Connect's reason keeps that cause, first.
TEST_F(CommuTest, ConnectOnABusyPortKeepsTheCause) {
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3});
    ports->status = {{PathOf(3), kComErrBusy}};
    Set(COMMU_PORT_NUM, 3);
    ASSERT_LT(Set_COM_PORT_on_off(1), 0);
    const std::string cause = Text(COMMU_REASON);
    ASSERT_EQ(cause, "open " + PathOf(3) + ": Device busy");

    Click(COMMU_CONNECT);
    EXPECT_EQ(Status(), "Read FW Error");
    EXPECT_EQ(Text(COMMU_REASON), cause + "; COM3: the port is not open");
}

struct ReasonCase {
    const char* name;
    zklsim::Faults faults;
    int hardware;
    std::string reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) {
    *os << c.name;
}

const ReasonCase kReasons[] = {
    {"TimeOut", {.drop = -1}, 0x15, "no answer from slave 1 on COM3 within the 1.0 s time-out"},
    {"WrongCrc", {.badCrc = -1}, 0x15, "wrong CRC in the answer from slave 1"},
    {"Exception",
     {.exception = -1, .exceptionCode = 2},
     0x15,
     "exception 2 from the module (illegal register address)"},
    {"NotAZklModule", {}, 0x14, "slave 1 answered, but not as a ZKL module (hardware code 0x15)"},
};

class ConnectReason : public CommuTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ConnectReason, StandsBesideReadFwError) {
    LoadPanels();
    zklsim::Config config;
    config.hardware = GetParam().hardware;
    auto module = UseModule(config);
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    module->setFaults(GetParam().faults);

    Click(COMMU_CONNECT);
    EXPECT_EQ(Status(), "Read FW Error");
    EXPECT_EQ(Text(COMMU_REASON), GetParam().reason);
    // A screen reader gets the same text.
    auto* reason = qobject_cast<QWidget*>(UiControlObject(gvCommu, COMMU_REASON));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(reason)->text(QAccessible::Description).toStdString(),
        GetParam().reason);

    // The fault gone, the next connect clears the reason.
    module->setFaults({});
    Click(COMMU_CONNECT);
    if (GetParam().hardware == 0x15) {
        EXPECT_EQ(Status(), "Read FW OK");
        EXPECT_EQ(Text(COMMU_REASON), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectReason, ::testing::ValuesIn(kReasons),
                         [](const auto& info) { return std::string(info.param.name); });

// Ports 3 (Prolific, the inventory's pick) and 5 open; 5 is the one opened.
class Highlight : public CommuTest {
  protected:
    void SetUp() override {
        CommuTest::SetUp();
        LoadPanels();
        ports_ = UseFakePorts();
        MapPorts({3, 5});
        ports_->status = {{PathOf(3), 0}, {PathOf(5), 0}};
        wd.write("All_DEV.txt",
                 "USB Serial Port (COM5)\nProlific USB-to-Serial Comm Port (COM3)\n");
        ComPort_ToList();
        ASSERT_EQ(Int(COMMU_PORT_NUM), 3);
        ASSERT_EQ(Highlighted(), 3);
    }
    std::shared_ptr<FakePorts> ports_;
};

TEST_F(Highlight, FollowsAPortOpenedByNumber) {
    Set(COMMU_PORT_NUM, 5);
    Click(COMMU_OPEN);
    EXPECT_EQ(Status(), "Open COM5-9600-N81 OK");
    EXPECT_EQ(Highlighted(), 5);
    // A port the list does not hold leaves the highlight where it is.
    Set(COMMU_PORT_NUM, 9);
    Click(COMMU_OPEN);
    EXPECT_EQ(Highlighted(), 5);
}

TEST_F(Highlight, FollowsTheSavedPortOpenedAtStartUp) {
    wd.write("Com_Stat_Used.txt", "5\n0\n0\n8\n1\n");
    ASSERT_EQ(Get_Used_ComStat(), 1);
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    EXPECT_EQ(Highlighted(), 5);
}

TEST_F(Highlight, FollowsTheScannedPort) {
    Set(COMMU_PORT_NUM, 5);
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 1);
    Click(COMMU_CONNECT);
    EXPECT_EQ(Status(), "Scaning ADDR & BAUD");
    EXPECT_EQ(Highlighted(), 5);
    RunScan(3);
    EXPECT_EQ(Highlighted(), 5);
}

}  // namespace
