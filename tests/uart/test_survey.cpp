// The survey of a line with several modules, from the communication panel: exactly the modules
// on the line are listed with their identity, Esc stops it, the time-out is a saved setting,
// and the fast scan finds a module at the survey's time-out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "bus/ZKL_BUS.h"
#include "bus/ZKL_BUS_panel.h"
#include "modbus/Modbus.h"
#include "model/bus_poll.h"
#include "model/model.h"
#include "model/pv_values.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/support/tool_state.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

// Surveys a simulated line that holds several modules and follows the result into the bus view,
// the PV monitor and the traffic list. UseLine builds the line and opens COM3, which needs the
// panels loaded; Click and RunSurvey start the survey and deliver its ticks, and Found reads the
// listed rows. The modules from UART_Survey_Found then fill the bus view, whose polling is driven
// by Ticks and whose table is read by Cell. One test leaves the survey aside and times the fast
// scan against the normal one.
class SurveyTest : public CommuTest {
  protected:
    // Three modules on COM3 at 9600 N81; the port opened as the Open button does.
    std::shared_ptr<zklsim::Bus> UseLine(std::initializer_list<int> addresses) {
        auto bus = std::make_shared<zklsim::Bus>();
        int n = 0;
        for (int a : addresses) {
            // n is the module's place in the list and enters the serial number only for address 1:
            // {1, 1, 5} gives 101, 201 and 105, while {4, 17, 200} gives 104, 117 and 300.
            ++n;
            zklsim::Config c;
            c.address = a;
            c.firmware = 0x0A + a % 3;
            c.thermal = false;
            auto m = std::make_shared<zklsim::Module>(c);
            // Two modules at one address still have serial numbers of their own.
            m->setReg(198, static_cast<uint16_t>(0xA000 | (100 * (a == 1 ? n : 1) + a)));
            bus->add(m);
        }
        Rs232SetBackend(zklsim::MakeInProcessBackend(bus));
        MapPorts({3});
        Set(COMMU_PORT_NUM, 3);
        Set_COM_PORT_on_off(1);
        return bus;
    }
    // Sends a real mouse click, which a disabled Qt widget ignores, so this also needs the button
    // to be enabled, unlike a direct callback call. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void Click(int control) {
        auto* w = qobject_cast<QWidget*>(UiControlObject(gvCommu, control));
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Delivers survey ticks by hand until the survey switches its timer off or max is reached, and
    // returns how many were delivered. With the timer already off the result is 0.
    int RunSurvey(int max) {
        int ticks = 0;
        while (ticks < max && Attr(COMMU_SURVEY_TIMER, ATTR_ENABLED)) {
            int result = 0;
            CallCtrlCallback(gvCommu, COMMU_SURVEY_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
            ++ticks;
        }
        return ticks;
    }
    std::vector<std::string> Found() {
        std::vector<std::string> rows;
        int count = 0;
        GetNumListItems(gvCommu, COMMU_SURVEY_LIST, &count);
        for (int i = 0; i < count; ++i) {
            std::string label;
            GetLabelFromIndex(gvCommu, COMMU_SURVEY_LIST, i, &label);
            rows.push_back(label);
        }
        return rows;
    }
};

// Rows count from 1, in the order of the modules found; MakePoint takes the column first.
std::string Cell(int column, int row) {
    std::string text;
    GetTableCellVal(gvZKL_BUS, BUS_TABLE, MakePoint(column, row), &text);
    return text;
}

// Calls the timer callback without looking at whether the timer is enabled, so a test that cares
// whether polling has stopped must read ATTR_ENABLED itself.
void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
        int result = 0;
        CallCtrlCallback(gvZKL_BUS, BUS_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
    }
}

TEST_F(SurveyTest, FindsExactlyTheModulesOnTheLine) {
    LoadPanels();
    UseLine({4, 17, 200});
    EXPECT_EQ(Attr(COMMU_BUS_VIEW, ATTR_DIMMED), 1);
    const double start = ClockNow();
    Click(COMMU_SURVEY);
    EXPECT_EQ(Status(), "Surveying");
    EXPECT_EQ(Attr(COMMU_CONNECT, ATTR_DIMMED), 1);
    EXPECT_EQ(RunSurvey(10), 10);
    EXPECT_EQ(Text(COMMU_SCAN_IND), "Address 10 of 247");
    // One address per tick: 10 + 237 = 247, the last address surveyed.
    EXPECT_EQ(RunSurvey(1000), 237);
    EXPECT_EQ(Found(),
              (std::vector<std::string>{"ADDR 4   HW 0x15   FW 0x0B   SN 19-01-10 #104",
                                        "ADDR 17   HW 0x15   FW 0x0C   SN 19-01-10 #117",
                                        "ADDR 200   HW 0x15   FW 0x0C   SN 19-01-10 #300"}));
    EXPECT_EQ(Status(), "Survey: 3 found");
    EXPECT_EQ(Attr(COMMU_BUS_VIEW, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(COMMU_CONNECT, ATTR_DIMMED), 0);
    ASSERT_EQ(UART_Survey_Found().size(), 3u);
    EXPECT_EQ(UART_Survey_Found()[1].address, 17);
    // 244 silent addresses at the 50 ms time-out, far below a second each.
    EXPECT_LT(ClockNow() - start, 247 * 0.1);
    EXPECT_EQ(gvID, 1);  // the address of the PV monitor is not the survey's
}

// Both modules at address 1 answer the same request with different serial numbers, so their
// replies clash; they share one row, and address 5 becomes row 2.
TEST_F(SurveyTest, TwoModulesAtOneAddressAreListedAsACollisionAndWarnedOf) {
    LoadPanels();
    UseLine({1, 1, 5});
    Click(COMMU_SURVEY);
    RunSurvey(1000);
    const std::vector<std::string> rows = Found();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("ADDR 1   answers collide: two modules at this address?", 0), 0u)
        << rows[0];
    EXPECT_EQ(rows[1].rfind("ADDR 5   HW 0x15", 0), 0u) << rows[1];
    Click(COMMU_BUS_VIEW);
    Ticks(4);
    std::string note;
    GetCtrlVal(gvZKL_BUS, BUS_NOTE, &note);
    EXPECT_EQ(note.rfind("Address 1: answers collide", 0), 0u) << note;
    EXPECT_EQ(Cell(BUS_COL_STATUS, 2), "OK");
}

TEST_F(SurveyTest, EscStopsItAndTheTimeOutIsASavedSetting) {
    LoadPanels();
    UseLine({2, 90});
    Set(COMMU_SURVEY_TIMEOUT, 20);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_SURVEY_TIMEOUT, EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(wd.read("Survey_Timeout.txt"), "20\n");
    EXPECT_EQ(gvSurvey_Timeout_ms, 20);
    Click(COMMU_SURVEY);
    // 30 ticks cover addresses 1 to 30: the module at 2 is found, the one at 90 is not reached.
    RunSurvey(30);
    // The same Esc call that stops a scan also stops a running survey, and the rows found so far
    // stay listed.
    Stop_Scan_on_Esc();
    EXPECT_EQ(Attr(COMMU_SURVEY_TIMER, ATTR_ENABLED), 0);
    EXPECT_EQ(Status(), "Survey stopped: 1 found");
    EXPECT_EQ(Found().size(), 1u);
    EXPECT_EQ(Attr(COMMU_SURVEY, ATTR_DIMMED), 0);
    // Resetting the globals and loading the settings again stands in for a restart: the 20 has to
    // come back from the saved file.
    UART_Survey_Reset_State();
    UART_Survey_initial();
    EXPECT_EQ(gvSurvey_Timeout_ms, 20);
    EXPECT_EQ(Int(COMMU_SURVEY_TIMEOUT), 20);
}

TEST_F(SurveyTest, SurveyWithoutAnOpenPortSaysSo) {
    LoadPanels();
    UseFakePorts();
    CloseCom(gvCOM);
    Click(COMMU_SURVEY);
    RunSurvey(5);
    EXPECT_EQ(Attr(COMMU_SURVEY_TIMER, ATTR_ENABLED), 0);
    EXPECT_EQ(Status(), "Survey Error");
}

// Runs the same search twice, normal then fast, and compares the time on the tool's clock. Both
// passes must need 47 ticks (2 x 16 + 3 x 4 + 2 + 1), so the gain comes from shorter waiting and
// not from skipped combinations; the fast pass must take less than a tenth of the normal one.
TEST_F(SurveyTest, FastScanFindsTheModuleAtTheSameCombinationInLessTime) {
    double took[2] = {0, 0};
    for (int fast : {0, 1}) {
        LoadPanels();
        zklsim::Config c;
        c.address = 3;
        c.lineCode = 14;  // 38400 E81
        UseModule(c);
        Set(COMMU_FAST_SCAN, fast);
        int result = 0;
        CallCtrlCallback(gvCommu, COMMU_FAST_SCAN, EVENT_COMMIT, 0, 0, &result);
        EXPECT_EQ(wd.read("Fast_Scan_Used.txt"), std::to_string(fast) + "\n");
        SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 1);
        const double start = ClockNow();
        CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
        EXPECT_EQ(RunScan(5000), 47);
        took[fast] = ClockNow() - start;
        EXPECT_EQ(Status(), "Read ZKL");
        EXPECT_EQ(gvID, 3);
        Release_Tool();
        ClockSetVirtual(true);
    }
    EXPECT_LT(took[1] * 10, took[0]) << took[0] << " s against " << took[1] << " s";
}

TEST_F(SurveyTest, BusViewWatchesEveryModuleAndOpensOne) {
    LoadPanels();
    auto bus = UseLine({3, 8, 12});
    // Values are set in tenths: 251 shows as 25.1, and -75, stored as the 16-bit pattern 65461,
    // must come back as -7.5.
    bus->at(3)->setPv(1, 251);
    bus->at(8)->setOpenInput(2, true);
    bus->at(12)->setPv(4, static_cast<uint16_t>(-75));
    Click(COMMU_SURVEY);
    RunSurvey(1000);
    ASSERT_EQ(Attr(COMMU_BUS_VIEW, ATTR_DIMMED), 0);
    Click(COMMU_BUS_VIEW);
    ASSERT_GT(gvZKL_BUS, 0);
    EXPECT_TRUE(PanelIsVisible(gvZKL_BUS));
    Ticks(3);
    EXPECT_EQ(Cell(BUS_COL_ADDR, 1), "3");
    EXPECT_EQ(Cell(BUS_COL_SN, 2), "19-01-10 #108");
    EXPECT_EQ(Cell(BUS_COL_PV1, 1), "25.1");
    EXPECT_EQ(Cell(BUS_COL_PV1 + 3, 3), "-7.5");
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(Cell(BUS_COL_STATUS, row), "OK") << row;
    std::string open_text;
    // The expected text comes from the tool's own formatter, with 32767 as the reading of an open
    // input, so the test does not fix the wording.
    Make_PV_text(32767, 1, &open_text);
    EXPECT_EQ(Cell(BUS_COL_PV1 + 1, 2), open_text);

    // One silent: NG on its own row only; the others keep answering; back by itself.
    bus->at(8)->setSilent(true);
    Ticks(3);
    EXPECT_EQ(Cell(BUS_COL_STATUS, 2), "NG");
    // Ten single ticks, each one checked, because a brief NG on a neighbour's row could be
    // overwritten by its next good poll.
    for (int i = 0; i < 10; ++i) {
        Ticks(1);
        EXPECT_EQ(Cell(BUS_COL_STATUS, 1), "OK");
        EXPECT_EQ(Cell(BUS_COL_STATUS, 3), "OK");
    }
    bus->at(8)->setSilent(false);
    // The wait scales with the three rows and with kBus_Max_Skip, so it still suffices if that
    // limit is raised.
    Ticks(3 * (kBus_Max_Skip + 2));
    EXPECT_EQ(Cell(BUS_COL_STATUS, 2), "OK");

    // Records per module, in the hourly files of the record folder.
    for (int a : {3, 8, 12}) {
        const std::string dir = Bus_Record_Dir(a);
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        // An ASSERT, since the code below dereferences a directory_iterator on this folder, which
        // is undefined when the folder is empty.
        ASSERT_FALSE(std::filesystem::is_empty(dir)) << dir;
    }
    const auto file = std::filesystem::directory_iterator(Bus_Record_Dir(3))->path();
    EXPECT_EQ(file.filename().string().rfind("ZKL_PV_", 0), 0u) << file;
    const std::string lines = wd.read(file.string());
    EXPECT_EQ(lines.rfind("TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n", 0), 0u) << lines;
    EXPECT_NE(lines.find("\t25.1\t25.0\t25.0\t25.0\tOK\t\n"), std::string::npos) << lines;
    const std::string silent =
        wd.read(std::filesystem::directory_iterator(Bus_Record_Dir(8))->path().string());
    EXPECT_NE(silent.find("\tRxNG\tRxNG\tRxNG\tRxNG\tNG\t\n"), std::string::npos) << silent;

    // Opening row 3: the PV monitor at address 12, the bus view no longer polling.
    int result = 0;
    CallCtrlCallback(gvZKL_BUS, BUS_TABLE, EVENT_LEFT_DOUBLE_CLICK, 3, 1, &result);
    EXPECT_EQ(gvID, 12);
    EXPECT_FALSE(PanelIsVisible(gvZKL_BUS));
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
    int polling = 1;
    GetCtrlAttribute(gvZKL_BUS, BUS_TIMER, ATTR_ENABLED, &polling);
    EXPECT_EQ(polling, 0);
    const size_t heard3 = bus->at(3)->requestsHeard();
    for (int i = 0; i < 8; ++i)
        CallCtrlCallback(gvZKL_PVM, PVM_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
    EXPECT_EQ(bus->at(3)->requestsHeard(), heard3);  // only address 12 is asked
    std::string pv;
    Get_String(ID_PVM_PV(4), &pv);
    EXPECT_EQ(pv, "-7.5");
    // Back: the bus view resumes with its rows.
    Bus_View_Open(UART_Survey_Found());
    Ticks(3);
    EXPECT_EQ(Cell(BUS_COL_STATUS, 1), "OK");

    // Enter on a row, and a double click, as a user opens one.
    auto* table = qobject_cast<QTableWidget*>(UiControlObject(gvZKL_BUS, BUS_TABLE));
    ASSERT_NE(table, nullptr);
    table->setFocus();
    // Qt counts table rows from 0, the panel's own table calls from 1: row 1 here is the second
    // module, address 8.
    table->setCurrentCell(1, 0);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(gvID, 8);
    EXPECT_FALSE(PanelIsVisible(gvZKL_BUS));
    Bus_View_Open(UART_Survey_Found());
    // Lets the reopened view lay itself out, so that visualItemRect gives the cell's real place.
    QApplication::processEvents();
    // A real double click: press, release, then the double click and its release.
    const QPoint cell = table->visualItemRect(table->item(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(gvID, 3);
}

std::vector<std::string> TrafficLines() {
    std::vector<std::string> lines;
    int count = 0;
    GetNumListItems(gvZKL_TRAFFIC, TRAFFIC_LIST, &count);
    for (int i = 0; i < count; ++i) {
        std::string label;
        GetLabelFromIndex(gvZKL_TRAFFIC, TRAFFIC_LIST, i, &label);
        lines.push_back(label);
    }
    return lines;
}

TEST_F(SurveyTest, TrafficViewListsTheLineWhileOpenAndCostsNothingClosed) {
    LoadPanels();
    auto bus = UseLine({3, 8});
    Click(COMMU_SURVEY);
    RunSurvey(1000);
    Click(COMMU_BUS_VIEW);
    Ticks(2);
    EXPECT_EQ(Traffic_Count(), 0u);  // closed: nothing kept
    auto* button = qobject_cast<QWidget*>(UiControlObject(gvZKL_BUS, BUS_TRAFFIC));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_GT(gvZKL_TRAFFIC, 0);
    EXPECT_TRUE(PanelIsVisible(gvZKL_TRAFFIC));
    Ticks(2);
    std::vector<std::string> lines = TrafficLines();
    ASSERT_GE(lines.size(), 10u);  // five reads of each module
    EXPECT_NE(lines.back().find("(TR)"), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().substr(lines.back().rfind('\t') + 1), "OK");

    int result = 0;
    SetCtrlVal(gvZKL_TRAFFIC, TRAFFIC_SLAVE, 8);
    CallCtrlCallback(gvZKL_TRAFFIC, TRAFFIC_SLAVE, EVENT_COMMIT, 0, 0, &result);
    // "slave 8 " must start right after the tab that precedes "slave "; the trailing space keeps
    // 80 to 89 from passing. With neither text present the check fails, as npos and npos + 1
    // differ.
    for (const std::string& l : TrafficLines())
        EXPECT_EQ(l.find("slave 8 "), l.find("\tslave ") + 1) << l;
    bus->at(8)->setSilent(true);
    SetCtrlVal(gvZKL_TRAFFIC, TRAFFIC_PAUSE, 1);
    CallCtrlCallback(gvZKL_TRAFFIC, TRAFFIC_PAUSE, EVENT_COMMIT, 0, 0, &result);
    const size_t paused = TrafficLines().size();
    Ticks(2);
    EXPECT_EQ(TrafficLines().size(), paused);
    // Pausing freezes only the shown list: the traffic of the two paused ticks was still collected
    // and appears now, ending with the time-out of the silent module 8.
    SetCtrlVal(gvZKL_TRAFFIC, TRAFFIC_PAUSE, 0);
    CallCtrlCallback(gvZKL_TRAFFIC, TRAFFIC_PAUSE, EVENT_COMMIT, 0, 0, &result);
    lines = TrafficLines();
    EXPECT_GT(lines.size(), paused);
    EXPECT_EQ(lines.back().substr(lines.back().rfind('\t') + 1), "time-out") << lines.back();

    CallCtrlCallback(gvZKL_TRAFFIC, TRAFFIC_SAVE, EVENT_COMMIT, 0, 0, &result);
    std::string note;
    GetCtrlVal(gvZKL_TRAFFIC, TRAFFIC_NOTE, &note);
    ASSERT_EQ(note.rfind("Saved to ", 0), 0u) << note;
    // "Saved to " is 9 characters long, and the rest of the note is the file's path. The ASSERT
    // above keeps substr from throwing on a shorter note.
    EXPECT_NE(wd.read(note.substr(9)).find("slave 8 read"), std::string::npos);

    ZKL_TRAFFIC_F(gvZKL_TRAFFIC, EVENT_CLOSE, nullptr, 0, 0);
    EXPECT_FALSE(PanelIsVisible(gvZKL_TRAFFIC));
    // Counted after the close, so the check holds whether or not closing clears the kept lines;
    // what matters is that further polling adds none.
    const size_t kept = Traffic_Count();
    Ticks(3);
    EXPECT_EQ(Traffic_Count(), kept);
}

}  // namespace
