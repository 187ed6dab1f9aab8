// The address and baud-rate scan: order of the search, the module found, the exhausted search,
// Esc, and the scan indicator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

#include "app/main.h"
#include "cfg/Alarm_COM.h"
#include "modbus/Modbus.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "pvm/ZKL_PVM.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

// Drives the address and baud-rate scan against a simulated module and checks where it stops and
// what it leaves behind. StartScan commits the connect button with the scan selected; RunScan,
// from the fixture, then delivers timer ticks by hand, so a tick count stands for a position in
// the search. The panels are loaded first, because UseModule shows COM3 in a field of the
// communication panel. Results are read back from the controls, the globals and the files in the
// working directory.
void StartScan() {
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 1);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
}

struct FoundCase {
    // ticks is (address - 1) x 16 + framing index x 4 + baud index + 1, with framing counted N81,
    // N82, O81, E81. Line code 9 is group 2 (O81) and baud index 1, so at address 7 it takes 96 +
    // 8 + 1 + 1 = 106 ticks.
    int address, lineCode, ticks;
    // Address, baud index and framing index, one per line. The framing index differs from the line
    // code's group for two framings: N81 is index 0 but group 1, N82 is index 1 but group 0.
    const char* idBaudRtu;
    const char* comStat;  // settings the port is left open with
};

// Line code = 4 x framing group + baud index; group 0 "N82", 1 "N81", 2 "O81", 3 "E81".
const FoundCase kFoundCases[] = {
    {1, 4, 1, "1\n0\n0\n", "3\n0\n0\n8\n1\n"},    // 9600 N81: the first try
    {1, 3, 8, "1\n3\n1\n", "3\n3\n0\n8\n2\n"},    // 115200 N82
    {1, 14, 15, "1\n2\n3\n", "3\n2\n2\n8\n1\n"},  // 38400 E81
    {2, 4, 17, "2\n0\n0\n", "3\n0\n0\n8\n1\n"},   // the next address
    {2, 14, 31, "2\n2\n3\n", "3\n2\n2\n8\n1\n"},  // 38400 E81 at address 2
    {7, 9, 106, "7\n1\n2\n", "3\n1\n1\n8\n1\n"},  // 19200 O81
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of FoundCase; without it the struct is dumped as raw bytes.
void PrintTo(const FoundCase& c, std::ostream* os) {
    *os << "address " << c.address << ", line code " << c.lineCode;
}

class ScanFinds : public CommuTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(ScanFinds, ModuleAtItsCombination) {
    const FoundCase& c = GetParam();
    LoadPanels();
    zklsim::Config config;
    config.address = c.address;
    config.lineCode = c.lineCode;
    config.firmware = 0x0A;
    UseModule(config);
    StartScan();
    EXPECT_EQ(Status(), "Scaning ADDR & BAUD");
    EXPECT_EQ(StatusColour(), VAL_BLUE);

    // 5000 is only a ceiling above the 4064 steps of a full search: RunScan returns early once the
    // scan switches its timer off, so the result is the tick that found the module.
    EXPECT_EQ(RunScan(5000), c.ticks);

    EXPECT_EQ(Status(), "Read ZKL");
    EXPECT_EQ(StatusColour(), VAL_DK_GREEN);
    EXPECT_EQ(wd.read("ZKL_ID_BAUD_RTU.txt"), c.idBaudRtu);
    EXPECT_EQ(wd.read("ZKL_ID.txt"), std::to_string(c.address) + "\n");
    EXPECT_EQ(wd.read("ZKL_Mcode.txt"), "HW:0x15\nFW:0x0A\n");
    // Port, baud index, parity, data bits and stop bits. The table has parity 0 for N, 1 for O and
    // 2 for E, so 115200 N82 on COM3 reads 3, 3, 0, 8, 2.
    EXPECT_EQ(wd.read("Com_Stat_Used.txt"), c.comStat);
    EXPECT_EQ(gvID, c.address);
    EXPECT_EQ(Int(COMMU_ADDR), c.address);
    EXPECT_GE(FlushInQ(3), 0);  // left open with the module's settings
    // Idle again and handed over.
    EXPECT_EQ(Attr(COMMU_SCAN_TIMER, ATTR_ENABLED), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_TYPE, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(COMMU_CONNECT, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_IND, ATTR_VISIBLE), 0);
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
    EXPECT_FALSE(PanelIsVisible(gvCommu));
    EXPECT_EQ(gvChan, 1);
    EXPECT_EQ(gvAL_idx, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanFinds, ::testing::ValuesIn(kFoundCases));

// Address 9 is first tried at step 8 x 16 + 1 = 129, so the 30 ticks delivered here find nothing
// and the search can be watched under way.
TEST_F(CommuTest, ScanShowsEachStepAndDimsWhileSearching) {
    LoadPanels();
    zklsim::Config config;
    config.address = 9;
    UseModule(config);
    StartScan();
    EXPECT_EQ(Attr(COMMU_SCAN_TYPE, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(COMMU_CONNECT, ATTR_DIMMED), 1);
    EXPECT_EQ(Attr(COMMU_SCAN_IND, ATTR_VISIBLE), 1);
    EXPECT_EQ(Text(COMMU_SCAN_IND), "Step 1 of 4064: ADDR 1, 9600, N81");
    RunScan(1);
    EXPECT_EQ(Text(COMMU_SCAN_IND), "Step 2 of 4064: ADDR 1, 19200, N81");
    // A step shows the close and the open of the next combination.
    EXPECT_EQ(Status(), "Open COM3-19200-N81 OK");
    EXPECT_EQ(StatusColour(), VAL_DK_GREEN);
    // Baud changes fastest, then framing, then address: 1 + 15 = 16 ticks use up the 4 x 4
    // combinations of address 1, and step 17 starts address 2.
    RunScan(15);
    EXPECT_EQ(Text(COMMU_SCAN_IND), "Step 17 of 4064: ADDR 2, 9600, N81");
    EXPECT_EQ(Int(COMMU_ADDR), 2);
    EXPECT_EQ(Int(COMMU_BAUD), 0);
    EXPECT_EQ(Int(COMMU_FRAMING), 0);
    RunScan(14);
    EXPECT_EQ(Text(COMMU_SCAN_IND), "Step 31 of 4064: ADDR 2, 38400, E81");
    EXPECT_EQ(wd.read("Com_Stat_Used.txt"), "3\n2\n2\n8\n1\n");
    EXPECT_FALSE(wd.exists("ZKL_ID.txt"));
}

// The indicator's room is kept while it is hidden: showing it, even with its longest text, moves
// nothing else on the panel, so the status and its reason stay where the eye is.
TEST_F(CommuTest, ScanIndicatorMovesNothingElse) {
    LoadPanels();
    zklsim::Config config;
    config.address = 9;
    UseModule(config);
    QWidget* panel = UiPanelWidget(gvCommu);
    panel->resize(panel->sizeHint());
    // Where each control sits on the panel, as "control: x,y wxh".
    auto where = [&] {
        // Showing a control or changing its text only posts a layout request; it has to be
        // processed before the geometry is read, or the old positions would be compared.
        QApplication::processEvents();
        std::vector<std::string> rects;
        for (int control : {COMMU_STATUS, COMMU_REASON, COMMU_MOPTI, COMMU_CONNECT, COMMU_ADDR,
                            COMMU_PORT_LIST}) {
            auto* w = qobject_cast<QWidget*>(UiControlObject(gvCommu, control));
            const QPoint at = w->mapTo(panel, QPoint(0, 0));
            rects.push_back(std::to_string(control) + ": " + std::to_string(at.x()) + "," +
                            std::to_string(at.y()) + " " + std::to_string(w->width()) + "x" +
                            std::to_string(w->height()));
        }
        return rects;
    };
    const std::vector<std::string> idle = where();
    StartScan();
    ASSERT_EQ(Attr(COMMU_SCAN_IND, ATTR_VISIBLE), 1);
    EXPECT_EQ(where(), idle);
    // A sample for its width only: in the search order, 115200 N82 at address 254 would be step
    // 253 x 16 + 4 + 3 + 1 = 4056.
    SetCtrlVal(gvCommu, COMMU_SCAN_IND, "Step 4064 of 4064: ADDR 254, 115200, N82");
    EXPECT_EQ(where(), idle);
    QTest::keyClick(panel, Qt::Key_Escape);
    ASSERT_EQ(Attr(COMMU_SCAN_IND, ATTR_VISIBLE), 0);
    EXPECT_EQ(where(), idle);
}

TEST_F(CommuTest, ExhaustedScanEndsAtAddress255) {
    LoadPanels();
    zklsim::Config config;
    config.address = 1;
    // The module sits at address 1 and would be found there if it answered; dropping its replies
    // makes the search run through to the end.
    UseModule(config)->setFaults([] {
        zklsim::Faults f;
        f.drop = -1;  // never answers
        return f;
    }());
    StartScan();

    // 254 addresses x 16 combinations. The count also shows that the last of these ticks switches
    // the timer off.
    EXPECT_EQ(RunScan(5000), 4064);

    EXPECT_EQ(Status(), "Scan No ZKL");
    EXPECT_EQ(StatusColour(), VAL_RED);
    EXPECT_EQ(Int(COMMU_ADDR), 255);
    EXPECT_EQ(gvID, 255);
    EXPECT_EQ(Int(COMMU_BAUD), 0);
    EXPECT_EQ(Int(COMMU_FRAMING), 0);
    EXPECT_EQ(wd.read("Com_Stat_Used.txt"), "3\n0\n0\n8\n1\n");
    EXPECT_GE(FlushInQ(3), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_TIMER, ATTR_ENABLED), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_TYPE, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(COMMU_CONNECT, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_IND, ATTR_VISIBLE), 0);
    EXPECT_TRUE(PanelIsVisible(gvCommu));
    EXPECT_FALSE(PanelIsVisible(gvZKL_PVM));
    EXPECT_FALSE(wd.exists("ZKL_ID_BAUD_RTU.txt"));
    EXPECT_FALSE(wd.exists("ZKL_Mcode.txt"));
    // A late tick does not start another round.
    int result = 0;
    // Called directly, because RunScan delivers nothing once the timer is disabled.
    CallCtrlCallback(gvCommu, COMMU_SCAN_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
    EXPECT_EQ(gvID, 255);
    EXPECT_EQ(Status(), "Scan No ZKL");
}

TEST_F(CommuTest, ScanRunsOnTheTimersOwnTicks) {
    LoadPanels();
    zklsim::Config config;
    config.address = 1;
    config.lineCode = 6;  // 38400 N81: the third try
    UseModule(config);
    StartScan();
    QElapsedTimer guard;
    guard.start();
    // The 20 s limit ends the loop if the timer is never switched off; the status check below then
    // fails instead of the test hanging.
    while (Attr(COMMU_SCAN_TIMER, ATTR_ENABLED) && guard.elapsed() < 20000) {
        ProcessSystemEvents();
        QTest::qWait(5);
    }
    EXPECT_EQ(Status(), "Read ZKL");
    EXPECT_EQ(wd.read("ZKL_ID_BAUD_RTU.txt"), "1\n2\n0\n");
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
}

TEST_F(CommuTest, HardwareCode14IsAcceptedByTheScan) {
    LoadPanels();
    zklsim::Config config;
    config.address = 1;
    config.hardware = 0x14;
    config.firmware = 0x03;
    UseModule(config);
    StartScan();
    EXPECT_EQ(RunScan(100), 1);
    EXPECT_EQ(Status(), "Read ZKL");
    EXPECT_EQ(wd.read("ZKL_Mcode.txt"), "HW:0x14\nFW:0x03\n");
    EXPECT_EQ(gvHW, 0x14);
    EXPECT_EQ(gvFW, 0x03);
    EXPECT_TRUE(PanelIsVisible(gvZKL_PVM));
}

TEST_F(CommuTest, EscStopsTheScanWhereItStands) {
    LoadPanels();
    zklsim::Config config;
    // First tried at step 199 x 16 + 1 = 3185, far beyond the 105 ticks below, so Esc meets a scan
    // that is still running.
    config.address = 200;
    UseModule(config);
    StartScan();
    // Address 7, framing 2, baud index 1 is step 6 x 16 + 2 x 4 + 1 + 1 = 106.
    EXPECT_EQ(RunScan(105), 105);
    ASSERT_EQ(Text(COMMU_SCAN_IND), "Step 106 of 4064: ADDR 7, 19200, O81");

    QWidget* panel = UiPanelWidget(gvCommu);
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(panel, Qt::Key_Escape);

    EXPECT_EQ(Attr(COMMU_SCAN_TIMER, ATTR_ENABLED), 0);
    EXPECT_EQ(Status(), "---");
    EXPECT_EQ(StatusColour(), VAL_BLACK);
    EXPECT_EQ(gvID, 7);
    EXPECT_EQ(gvBAUD_idx, 1);
    EXPECT_EQ(gvRTU_idx, 2);
    EXPECT_EQ(Int(COMMU_ADDR), 7);
    EXPECT_EQ(Int(COMMU_BAUD), 1);
    EXPECT_EQ(Int(COMMU_FRAMING), 2);
    EXPECT_EQ(wd.read("Com_Stat_Used.txt"), "3\n1\n1\n8\n1\n");
    EXPECT_GE(FlushInQ(3), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_TYPE, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(COMMU_CONNECT, ATTR_DIMMED), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_IND, ATTR_VISIBLE), 0);
    EXPECT_TRUE(PanelIsVisible(gvCommu));

    // The next search starts from the first combination again.
    StartScan();
    EXPECT_EQ(gvID, 1);
    EXPECT_EQ(Int(COMMU_ADDR), 1);
    EXPECT_EQ(Int(COMMU_FRAMING), 0);
    EXPECT_EQ(Text(COMMU_SCAN_IND), "Step 1 of 4064: ADDR 1, 9600, N81");
}

TEST_F(CommuTest, EscWithoutAScanChangesNothing) {
    LoadPanels();
    UseModule(zklsim::Config());
    // An error text in red serves as a marker: stopping a scan would replace it with a black
    // "---".
    SetCtrlVal(gvCommu, COMMU_STATUS, "Read FW Error");
    SetCtrlAttribute(gvCommu, COMMU_STATUS, ATTR_TEXT_COLOR, VAL_RED);
    QTest::keyClick(UiPanelWidget(gvCommu), Qt::Key_Escape);
    EXPECT_EQ(Status(), "Read FW Error");
    EXPECT_EQ(StatusColour(), VAL_RED);
    EXPECT_FALSE(wd.exists("Com_Stat_Used.txt"));
    EXPECT_LT(FlushInQ(3), 0);
}

}  // namespace
