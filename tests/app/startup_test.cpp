// Start-up as the program runs it: the three panels from ../ui, the restore of the saved
// files, the connect button and live polling, and the ways the program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main.h"
#include "cfg/Alarm_COM.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "pvm/ZKL_PVM.h"
#include "sim/zkl_sim.h"
#include "tests/app/sim_tool_fixture.h"
#include "tests/support/test_workdir.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

std::vector<std::string> popups_;  // texts of the message boxes shown
void record_popup(const std::string&, const std::string& text) {
    popups_.push_back(text);
}

class StartupTest : public SimToolTest {};

// A pending command or write left by one run (or one test) never reaches the next: every page
// global goes back to its start value with the rest of the tool's state.
TEST(ToolState, ResetClearsEveryPageGlobal) {
    for (int* v : {&gvR_W_Paras, &gvCtrl, &gvR_W_ALM, &gvW_AL_addr, &gvW_AL_data, &gvW_ID_BR_addr,
                   &gvW_ID_BR_data})
        *v = 9;
    Reset_Tool_State();
    EXPECT_EQ(gvR_W_Paras, PARAS_IDLE);
    EXPECT_EQ(gvR_W_ALM, AL_CMD_NONE);
    for (int v : {gvCtrl, gvW_AL_addr, gvW_AL_data, gvW_ID_BR_addr, gvW_ID_BR_data})
        EXPECT_EQ(v, 0);
}

TEST_F(StartupTest, WithNoSavedFilesTheListedPortIsOpenedAndTheFieldsKeepTheirDefaults) {
    start();
    EXPECT_TRUE(PanelIsVisible(gvCommu));
    EXPECT_FALSE(PanelIsVisible(gvZKL_PVM));
    int items = 0;
    GetNumListItems(gvCommu, COMMU_PORT_LIST, &items);
    ASSERT_GE(items, 1);
    std::string last;
    GetLabelFromIndex(gvCommu, COMMU_PORT_LIST, items - 1, &last);
    EXPECT_NE(last.find("(COM200)"), std::string::npos) << last;
    EXPECT_EQ(value(gvCommu, COMMU_PORT_NUM), 200);
    // No "Com_Stat_Used.txt": the inventory's choice opens with the panel's line settings.
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Open COM200-9600-N81 OK");
    EXPECT_EQ(wd_.read("Com_Stat_Used.txt"), "200\n0\n0\n8\n1\n");
    int scan_type = -1;
    GetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, &scan_type);
    EXPECT_EQ(scan_type, 0);
    EXPECT_EQ(gvID, value(gvCommu, COMMU_ADDR));
}

// The inventory highlights its own pick, the last port listed (COM201); the saved COM200 is the
// one opened, and the list must say so.
TEST_F(StartupTest, TheListHighlightsTheSavedPortItOpened) {
    const int second = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(second, 0);
    ASSERT_EQ(grantpt(second), 0);
    ASSERT_EQ(unlockpt(second), 0);
    // ptsname() reuses one buffer: each path is copied before the next call.
    const std::string first_path = ptsname(pty_);
    const std::string second_path = ptsname(second);
    wd_.write("COM_Map.txt", "COM200=" + first_path + "\nCOM201=" + second_path + "\n");
    wd_.write("Com_Stat_Used.txt", "200\n0\n0\n8\n1\n");
    start();
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Open COM200-9600-N81 OK");
    EXPECT_EQ(value(gvCommu, COMMU_PORT_LIST), 200);
    close(second);
}

TEST_F(StartupTest, SavedSettingsAreRestored) {
    module_->setConfigLine(5, 14);  // 38400 bit/s, E81
    wd_.write("Com_Stat_Used.txt", "200\n2\n2\n8\n1\n");
    wd_.write("ZKL_ID.txt", "5\n");
    wd_.write("Scan_type_Used.txt", "1");
    start();
    EXPECT_EQ(gvID, 5);
    EXPECT_EQ(value(gvCommu, COMMU_ADDR), 5);
    EXPECT_EQ(value(gvCommu, COMMU_BAUD), 2);
    int scan_type = -1;
    GetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, &scan_type);
    EXPECT_EQ(scan_type, 1);
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Open COM200-38400-E81 OK");
}

struct SavedAddressCase {
    const char* content;  // "ZKL_ID.txt"
    int id;               // gvID and the address field after start-up
};

void PrintTo(const SavedAddressCase& c, std::ostream* os) {
    *os << "ZKL_ID.txt \"" << std::string(c.content, std::strcspn(c.content, "\n")) << '"';
}

class SavedAddress : public StartupTest, public ::testing::WithParamInterface<SavedAddressCase> {};

// An address the field cannot hold must not become the slave of every request.
TEST_P(SavedAddress, IsTakenOnlyWhenTheFieldCanHoldIt) {
    wd_.write("ZKL_ID.txt", GetParam().content);
    start();
    EXPECT_EQ(gvID, GetParam().id);
    EXPECT_EQ(value(gvCommu, COMMU_ADDR), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedAddress,
                         ::testing::Values(SavedAddressCase{"254\n", 254},
                                           SavedAddressCase{"255\n", 255},
                                           SavedAddressCase{"300\n", 1}, SavedAddressCase{"0\n", 1},
                                           SavedAddressCase{"-7\n", 1},
                                           SavedAddressCase{"x\n", 1}));

TEST_F(StartupTest, AnUnrecognisedFramingClosesThePort) {
    wd_.write("Com_Stat_Used.txt", "200\n2\n0\n7\n1\n");
    start();
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Close COM PORT");
}

TEST_F(StartupTest, ConnectShowsLiveValuesOnThePvMonitorByRealTimerTicks) {
    for (int ch = 1; ch <= 4; ++ch) {
        module_->setReg(32 * (ch - 1) + 18, 1);
        module_->setReg(156 + 10 * (ch - 1), 200 + ch);
    }
    start();
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(text(gvCommu, COMMU_STATUS), "Read FW OK");
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
    EXPECT_FALSE(PanelIsVisible(gvCommu));
    // The first interval comes from the panel file; every good tick re-arms at 0.75 s.
    run_for(2.6);
    std::string pv1;
    GetCtrlVal(gvZKL_PVM, 19, &pv1);
    EXPECT_EQ(pv1, "20.1");
    std::string status1;
    GetCtrlVal(gvZKL_PVM, 26, &status1);
    EXPECT_EQ(status1, "OK");
    EXPECT_EQ(wd_.read("ZKL_ID_BAUD_RTU.txt"), "1\n0\n0\n");
}

TEST_F(StartupTest, ClosingThePvMonitorEndsTheProgramEvenWhilePolling) {
    start();
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    QWidget* pvm = UiPanelWidget(gvZKL_PVM);
    ASSERT_NE(pvm, nullptr);
    pvm->close();  // the close box
    ProcessSystemEvents();
    EXPECT_EQ(gQuit, 1);
    EXPECT_EQ(Run_Event_Loop(), 0);  // returns at once once gQuit is set
}

// The real loop sleeps until something is due: it must wake for the polling timer's ticks and
// for the close box, end on gQuit, and delete the panel that the close discarded.
TEST_F(StartupTest, TheEventLoopWakesForTicksAndTheCloseBoxAndDeletesTheDiscardedPanel) {
    module_->setReg(18, 1);
    module_->setReg(156, 201);
    start();
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    QPointer<QWidget> pvm = UiPanelWidget(gvZKL_PVM);
    ASSERT_FALSE(pvm.isNull());
    // Closes the PV monitor once its first tick has shown channel 1; a guard ends a hung loop.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pvm && text(gvZKL_PVM, 19) == "20.1") pvm->close();
    });
    watch.start();
    QTimer::singleShot(20000, [] { gQuit = 2; });
    EXPECT_EQ(Run_Event_Loop(), 0);
    EXPECT_EQ(gQuit, 1);  // ended by the close box, not by the guard
    EXPECT_TRUE(pvm.isNull());
}

TEST_F(StartupTest, ClosingTheCommunicationPanelEndsTheProgram) {
    start();
    QWidget* commu = UiPanelWidget(gvCommu);
    ASSERT_NE(commu, nullptr);
    commu->close();
    ProcessSystemEvents();
    EXPECT_EQ(gQuit, 1);
}

// Before any panel loads, so that no window shows first: the communication panel loads only
// once every file can be read.
TEST_F(StartupTest, AMissingPanelFileIsReportedNotIgnored) {
    for (const char* file : {"ZKL_CFG.uir", "ZKL_PVM.uir"}) {
        SCOPED_TRACE(file);
        const std::string path = wd_.root() + "/ui/" + file;
        const std::string kept = wd_.read(std::string("../ui/") + file);
        std::remove(path.c_str());
        popups_.clear();
        UiSetPopupHandler(record_popup);
        Reset_Tool_State();
        EXPECT_LT(Load_First_Panels(), 0);
        EXPECT_EQ(gvCommu, 0);
        ASSERT_EQ(popups_.size(), 1u);
        EXPECT_EQ(popups_[0], std::string("Cannot load the panel ../ui/") + file +
                                  ":\nLoadPanel ../ui/" + file + ": No such file or directory");
        wd_.write(std::string("../ui/") + file, kept);
    }
}

TEST_F(StartupTest, APanelFileWithoutItsTabPagesIsReported) {
    // Loads as a panel with a menu bar, but lacks the tab control of the real one.
    wd_.write("../ui/ZKL_CFG.uir",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n"
              " <class>CFG</class>\n <widget class=\"QMainWindow\" name=\"CFG\">\n"
              "  <property name=\"ctrl\" stdset=\"0\"><number>1</number></property>\n"
              "  <widget class=\"QWidget\" name=\"central\"/>\n"
              "  <widget class=\"QMenuBar\" name=\"bar\"/>\n"
              " </widget>\n</ui>\n");
    popups_.clear();
    UiSetPopupHandler(record_popup);
    EXPECT_LT(Load_All_Panels(), 0);
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0], "The panel ../ui/ZKL_CFG.uir has no tab page 0.");
}

// A panel file that loads but holds a control of the wrong kind, or lacks one, is reported at
// once, like a missing file, instead of failing at the first value put into it.
struct PanelFault {
    const char* file;
    std::string from, to;            // the first occurrence of from becomes to
    std::vector<std::string> lines;  // the message: first the file, then each fault
};

void PrintTo(const PanelFault& c, std::ostream* os) {
    *os << c.file << ": " << c.to;
}

const PanelFault kPanelFaults[] = {
    {"UART.uir",
     "<widget class=\"QSpinBox\" name=\"portNum\">",
     "<widget class=\"QLineEdit\" name=\"portNum\">",
     {"Cannot load the panel ../ui/UART.uir:",
      "control 4 (port number field) is a string field, not a numeric field"}},
    {"ZKL_CFG.uir",
     "<widget class=\"ZTimer\" name=\"trReadTimer\">",
     "<widget class=\"QPushButton\" name=\"trReadTimer\">",
     {"Cannot load the panel ../ui/ZKL_CFG.uir:",
      "tab page 2: control 37 (Tr read timer) is a command button, not a timer"}},
    {"ZKL_PVM.uir",
     "<widget class=\"ZTimer\" name=\"pvTimer\">",
     "<widget class=\"QLabel\" name=\"pvTimer\">",
     {"Cannot load the panel ../ui/ZKL_PVM.uir:",
      "control 28 (registry id 19) is a label, not a timer"}},
    {"UART.uir",
     "<widget class=\"QLabel\" name=\"reasonText\">\n        <property name=\"ctrl\" "
     "stdset=\"0\">\n         <number>17</number>",
     "<widget class=\"QLabel\" name=\"reasonText\">\n        <property name=\"ctrl\" "
     "stdset=\"0\">\n         <number>99</number>",
     {"Cannot load the panel ../ui/UART.uir:",
      "control 17 (reason beside the status text) is missing"}},
    {"ZKL_CFG.uir",
     "<action name=\"actAbout\">\n      <property name=\"ctrl\" stdset=\"0\">\n        "
     "<number>15</number>",
     "<action name=\"actAbout\">\n      <property name=\"ctrl\" stdset=\"0\">\n        "
     "<number>99</number>",
     {"Cannot load the panel ../ui/ZKL_CFG.uir:", "menu bar: entry 15 (About) is missing"}},
};

class PanelFaults : public StartupTest, public ::testing::WithParamInterface<PanelFault> {};

TEST_P(PanelFaults, AreReportedWhenThePanelsLoad) {
    const PanelFault& c = GetParam();
    const std::string path = std::string("../ui/") + c.file;
    std::string text = wd_.read(path);
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << "the panel file changed";
    text.replace(at, c.from.size(), c.to);
    wd_.write(path, text);
    popups_.clear();
    UiSetPopupHandler(record_popup);
    // A communication panel that lacks a control is told before it shows; the other files
    // once it has.
    const bool commu = std::string(c.file) == "UART.uir";
    EXPECT_EQ(Load_First_Panels() < 0, commu);
    if (!commu) {
        EXPECT_LT(Load_Later_Panels(), 0);
    }
    ASSERT_EQ(popups_.size(), 1u);
    std::string expected;
    for (const std::string& line : c.lines) expected += (expected.empty() ? "" : "\n") + line;
    EXPECT_EQ(popups_[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelFaults, ::testing::ValuesIn(kPanelFaults));

}  // namespace
