// Opening and closing the port with the panel's line settings, the saved settings, and the
// small callbacks that pick a port and save the address and the scan type.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <ostream>
#include <string>

#include "app/main.h"
#include "modbus/Modbus.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

// The first three numbers are panel values, baud and framing being ring indices. The last three
// are what the serial layer must receive, and they are compared only when the port is present.
struct OpenCase {
    int port, baud, framing;
    bool present;
    const char* status;
    int colour;
    const char* saved;
    long baudRate;
    int parity, stopBits;
};

// In the first row baud index 3 is 115200 and framing index 3 is E81, so the saved lines are port
// 3, baud index 3, parity 2, 8 data bits and 1 stop bit. The file holds the baud rate as an index,
// not as a rate.
const OpenCase kOpenCases[] = {
    {3, 3, 3, true, "Open COM3-115200-E81 OK", VAL_DK_GREEN, "3\n3\n2\n8\n1\n", 115200, 2, 1},
    {3, 1, 1, true, "Open COM3-19200-N82 OK", VAL_DK_GREEN, "3\n1\n0\n8\n2\n", 19200, 0, 2},
    {12, 2, 2, true, "Open COM12-38400-O81 OK", VAL_DK_GREEN, "12\n2\n1\n8\n1\n", 38400, 1, 1},
    {9, 0, 0, false, "Open COM9-9600-N81 NG", VAL_RED, "9\n0\n0\n8\n1\n", 0, 0, 0},
    {0, 0, 0, false, "Open COM0-9600-N81 NG", VAL_RED, "0\n0\n0\n8\n1\n", 0, 0, 0},
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.status;
}

class OpenPort : public CommuTest, public ::testing::WithParamInterface<OpenCase> {};

// Checks one open from the panel to the serial layer. The settings are saved and gvCOM takes the
// number even when the open fails, so the checks on both stand outside the branch.
TEST_P(OpenPort, StatusSavedSettingsAndLine) {
    const OpenCase& c = GetParam();
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3, 9, 12});
    // Port 9 is mapped but gets no status in the fake, and port 0 is not even mapped; these are
    // the two ways to fail.
    if (c.present) ports->status[PathOf(c.port)] = 0;
    Set(COMMU_PORT_NUM, c.port);
    Set(COMMU_BAUD, c.baud);
    Set(COMMU_FRAMING, c.framing);

    // A longer file from an earlier run is replaced whole: no tail of it stays behind.
    wd.write("Com_Stat_Used.txt", "112\n3\n3\n8\n1\n# an older, longer file\n");

    const int r = Set_COM_PORT_on_off(1);

    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(StatusColour(), c.colour);
    EXPECT_EQ(wd.read("Com_Stat_Used.txt"), c.saved);
    EXPECT_EQ(gvCOM, c.port);
    if (c.present) {
        EXPECT_EQ(r, 1);
        // FlushInQ serves as a probe here: it gives a negative result for a port that is not open.
        EXPECT_GE(FlushInQ(c.port), 0);  // open
        ASSERT_EQ(ports->lines.size(), 1u);
        EXPECT_EQ(ports->lines[0].baudRate, c.baudRate);
        EXPECT_EQ(ports->lines[0].parity, c.parity);
        EXPECT_EQ(ports->lines[0].dataBits, 8);
        EXPECT_EQ(ports->lines[0].stopBits, c.stopBits);
        EXPECT_EQ(Text(COMMU_REASON), "");
    } else {
        EXPECT_LT(r, 0);
        EXPECT_LT(FlushInQ(c.port), 0);            // left closed
        EXPECT_FALSE(Text(COMMU_REASON).empty());  // the serial layer's reason
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenPort, ::testing::ValuesIn(kOpenCases));

// Closing changes the status text but leaves the colour of the last open. Port 3 is then opened
// again, so that the switch to port 4 has an open port to let go.
TEST_F(CommuTest, CloseKeepsTheStatusColourAndSwitchingPortsLetsTheOldOneGo) {
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3, 4});
    ports->status = {{PathOf(3), 0}, {PathOf(4), 0}};
    Set(COMMU_PORT_NUM, 3);
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    EXPECT_EQ(Set_COM_PORT_on_off(0), 0);
    EXPECT_EQ(Status(), "Close COM PORT");
    EXPECT_EQ(StatusColour(), VAL_DK_GREEN);
    EXPECT_LT(FlushInQ(3), 0);

    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    Set(COMMU_PORT_NUM, 4);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_OPEN, EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(Status(), "Open COM4-9600-N81 OK");
    EXPECT_GE(FlushInQ(4), 0);
    EXPECT_LT(FlushInQ(3), 0);  // one port at a time
}

TEST_F(CommuTest, UnwritableSettingsFileIsReportedAndThePortStillOpens) {
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3});
    ports->status[PathOf(3)] = 0;
    // A directory of the same name makes opening the file for writing fail, even for root, whom
    // permission bits would not stop.
    std::filesystem::create_directory(wd.bin() + "/Com_Stat_Used.txt");
    Set(COMMU_PORT_NUM, 3);
    EXPECT_EQ(Set_COM_PORT_on_off(1), 1);
    EXPECT_EQ(Status(), "Open COM3-9600-N81 OK");
    EXPECT_NE(Text(COMMU_REASON).find("Com_Stat_Used.txt"), std::string::npos);
}

// The saved file's content, the expected return value and what the three fields show afterwards.
struct RestoreCase {
    const char* content;
    int result, port, baud, framing;
};

// "4\n2\n0\n8\n2\n" is port 4, baud index 2, no parity, 8 data bits and 2 stop bits, which is N82,
// framing index 1. A file that fails is still applied as far as it is usable: "5\n1\n" returns 0
// but sets port 5 and baud index 1, and with baud index 9 the port is taken while the baud ring
// stays at 0.
const RestoreCase kRestoreCases[] = {
    {"4\n2\n0\n8\n2\n", 1, 4, 2, 1}, {"3\n3\n2\n8\n1\n", 1, 3, 3, 3},
    {"7\n1\n1\n8\n1\n", 1, 7, 1, 2}, {"4\n0\n0\n8\n1\n", 1, 4, 0, 0},
    {"4\n2\n0\n7\n1\n", 0, 4, 2, 2},  // unknown framing: the ring keeps its value
    {"5\n1\n", 0, 5, 1, 2},           // short file
    {"5\n9\n0\n8\n1\n", 0, 5, 0, 2},  // baud index out of range
    {"nonsense", 0, 6, 0, 2},        {"", 0, 6, 0, 2},
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << '"';
    // Newlines are printed as \n, so that a case name stays on one line.
    for (const char* p = c.content; *p; ++p)
        *os << (*p == '\n' ? std::string("\\n") : std::string(1, *p));
    *os << '"';
}

class RestoreSettings : public CommuTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreSettings, FromComStatUsed) {
    const RestoreCase& c = GetParam();
    LoadPanels();
    UseFakePorts();
    // Port 6 and framing 2 are set beforehand so that a failing row can show which fields were
    // left alone. The baud ring is not set and stands at index 0.
    Set(COMMU_PORT_NUM, 6);
    Set(COMMU_FRAMING, 2);
    wd.write("Com_Stat_Used.txt", c.content);
    EXPECT_EQ(Get_Used_ComStat(), c.result);
    EXPECT_EQ(Int(COMMU_PORT_NUM), c.port);
    EXPECT_EQ(Int(COMMU_BAUD), c.baud);
    EXPECT_EQ(Int(COMMU_FRAMING), c.framing);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreSettings, ::testing::ValuesIn(kRestoreCases));

// Goes through all 16 pairs of baud rate and framing, saving each by opening the port and reading
// it back from the file.
TEST_F(CommuTest, SavedSettingsRoundTripForEveryCombination) {
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({5});
    ports->status[PathOf(5)] = 0;
    for (int baud = 0; baud < 4; ++baud) {
        for (int framing = 0; framing < 4; ++framing) {
            Set(COMMU_PORT_NUM, 5);
            Set(COMMU_BAUD, baud);
            Set(COMMU_FRAMING, framing);
            ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
            // Each field is moved to another value before the restore, with index 3 wrapping to 0,
            // so a restore that did nothing would be noticed.
            Set(COMMU_PORT_NUM, 1);
            Set(COMMU_BAUD, (baud + 1) % 4);
            Set(COMMU_FRAMING, (framing + 1) % 4);
            EXPECT_EQ(Get_Used_ComStat(), 1);
            EXPECT_EQ(Int(COMMU_PORT_NUM), 5);
            EXPECT_EQ(Int(COMMU_BAUD), baud);
            EXPECT_EQ(Int(COMMU_FRAMING), framing);
        }
    }
}

// The Prolific file is consulted when there are no saved settings, so this test must not open a
// port first: that would write the settings file.
TEST_F(CommuTest, NoSavedSettingsFallsBackToAProlificPort) {
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({8});
    ports->status[PathOf(8)] = 0;
    EXPECT_EQ(Get_Used_ComStat(), 0);  // neither settings nor Prolific file
    wd.write("ALL_Prolific_COM.txt", "Prolific USB-to-Serial Comm Port (COM8)\n");
    EXPECT_EQ(Get_Used_ComStat(), 1);
    EXPECT_EQ(Int(COMMU_PORT_NUM), 8);
}

TEST_F(CommuTest, AddressAndScanTypeAreSavedAndRestoredAtStart) {
    LoadPanels();
    UseFakePorts();
    int result = 0;
    Set(COMMU_ADDR, 17);
    // A click alone must not save the address; the commit does.
    CallCtrlCallback(gvCommu, COMMU_ADDR, EVENT_LEFT_CLICK, 0, 0, &result);
    EXPECT_FALSE(wd.exists("ZKL_ID.txt"));
    CallCtrlCallback(gvCommu, COMMU_ADDR, EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(gvID, 17);
    EXPECT_EQ(wd.read("ZKL_ID.txt"), "17\n");

    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 1);
    // The scan type is saved when the button is released, not when it is pressed. Its file has no
    // newline at the end, unlike the address file.
    CallCtrlCallback(gvCommu, COMMU_SCAN_TYPE, EVENT_LEFT_CLICK, 0, 0, &result);
    EXPECT_FALSE(wd.exists("Scan_type_Used.txt"));
    CallCtrlCallback(gvCommu, COMMU_SCAN_TYPE, EVENT_LEFT_CLICK_UP, 0, 0, &result);
    EXPECT_EQ(wd.read("Scan_type_Used.txt"), "1");

    // A fresh start reads both back.
    gvID = 3;
    // The variable and both controls are moved away from the saved values, so that 17 and 1 can
    // only come from the files.
    Set(COMMU_ADDR, 3);
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 0);
    Commu_initial();
    EXPECT_EQ(gvID, 17);
    EXPECT_EQ(Int(COMMU_ADDR), 17);
    int index = -1;
    GetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, &index);
    EXPECT_EQ(index, 1);
}

// A typed address the field cannot hold ("300" used to become 30) is neither taken nor saved;
// the reason under the status names the range.
TEST_F(CommuTest, TypedAddressOutsideTheFieldIsNotTaken) {
    LoadPanels();
    UseFakePorts();
    gvID = 17;
    int result = 0;
    // 0 and 256 lie just outside the range at either end. No pass may leave the file behind, since
    // the next one checks again that it does not exist.
    for (int typed : {300, 0, 256}) {
        SCOPED_TRACE(typed);
        Set(COMMU_ADDR, typed);
        CallCtrlCallback(gvCommu, COMMU_ADDR, EVENT_COMMIT, 0, 0, &result);
        EXPECT_EQ(gvID, 17);
        EXPECT_FALSE(wd.exists("ZKL_ID.txt"));
        EXPECT_NE(Text(COMMU_REASON).find("Address: 1 \u2026 255"), std::string::npos)
            << Text(COMMU_REASON);
        EXPECT_EQ(Attr(COMMU_ADDR, ATTR_OUT_OF_RANGE), 1);
    }
}

// A typed port number no port can have is refused as the other fields refuse theirs: the field
// shows it is wrong, the reason names the range, and the port in use stays open and saved.
TEST_F(CommuTest, TypedPortNumberOutsideItsRangeIsNotOpened) {
    // Types into the real field and clicks the real button, because the refusal depends on the
    // text of the edit and not on a value set by the program.
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3});
    ports->status[PathOf(3)] = 0;
    Set(COMMU_PORT_NUM, 3);
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    // Forgets the open made above, so that a later entry can only come from a refused number.
    ports->opened.clear();
    auto* field = qobject_cast<QSpinBox*>(UiControlObject(gvCommu, COMMU_PORT_NUM));
    auto* open = qobject_cast<QWidget*>(UiControlObject(gvCommu, COMMU_OPEN));
    ASSERT_TRUE(field && open);
    for (const char* typed : {"300", "257", "1000"}) {
        SCOPED_TRACE(typed);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        // Leaving the field ends the edit, and by then the field must already be marked as out of
        // range, before Open is pressed.
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(Attr(COMMU_PORT_NUM, ATTR_OUT_OF_RANGE), 1);
        QTest::mouseClick(open, Qt::LeftButton);
        EXPECT_TRUE(ports->opened.empty());
        EXPECT_EQ(gvCOM, 3);
        EXPECT_GE(FlushInQ(3), 0);  // still open
        EXPECT_EQ(Status(), "Open COM3-9600-N81 OK");
        EXPECT_EQ(wd.read("Com_Stat_Used.txt"), "3\n0\n0\n8\n1\n");
        EXPECT_NE(Text(COMMU_REASON).find("COM port: 1 \u2026 256"), std::string::npos)
            << Text(COMMU_REASON);
    }
    // Back in range, the same button opens it.
    field->selectAll();
    // No Tab this time: the button must work with the number just typed. The list of opens was
    // still empty, so exactly one entry is expected.
    QTest::keyClicks(field, "3");
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(ports->opened.size(), 1u);
    EXPECT_EQ(Text(COMMU_REASON), "");
}

TEST_F(CommuTest, ScanTypeIsSavedByMouseAndByKeyboard) {
    LoadPanels();
    UseFakePorts();
    auto* ring = qobject_cast<QComboBox*>(UiControlObject(gvCommu, COMMU_SCAN_TYPE));
    ASSERT_NE(ring, nullptr);

    // Releasing the mouse on the ring saves the index it shows.
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 1);
    // A release without a press is enough to trigger the save.
    QTest::mouseRelease(ring, Qt::LeftButton, {}, ring->rect().center());
    EXPECT_EQ(wd.read("Scan_type_Used.txt"), "1");
    // An open drop-down list would take the key press meant for the ring.
    if (ring->view()->isVisible()) ring->hidePopup();

    // A keyboard user steps the ring without any mouse.
    ring->setFocus();
    // One step up from index 1 gives index 0, which must be saved without a mouse event.
    QTest::keyClick(ring, Qt::Key_Up);
    EXPECT_EQ(ring->currentIndex(), 0);
    EXPECT_EQ(wd.read("Scan_type_Used.txt"), "0");
}

// A commit on the empty list must have no effect beyond the message: no settings saved, no scan
// started and the status unchanged, although the port field holds a number.
TEST_F(CommuTest, EmptyPortListOnlyTellsTheUser) {
    LoadPanels();
    UseFakePorts();
    Set(COMMU_PORT_NUM, 3);
    int result = -1;
    CallCtrlCallback(gvCommu, COMMU_PORT_LIST, EVENT_COMMIT, 0, 0, &result);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].first, "");
    EXPECT_EQ(popups[0].second, "no COM port available");
    EXPECT_FALSE(wd.exists("Com_Stat_Used.txt"));
    EXPECT_EQ(Attr(COMMU_SCAN_TIMER, ATTR_ENABLED), 0);
    EXPECT_EQ(Status(), "---");
}

TEST_F(CommuTest, PickingAPortOpensItAndStartsTheScan) {
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3, 4});
    ports->status = {{PathOf(3), 0}, {PathOf(4), 0}};
    // The value of each item is its port number, and that is what a pick puts into the port field.
    InsertListItem(gvCommu, COMMU_PORT_LIST, -1, "Prolific USB-to-Serial Comm Port (COM3)", 3);
    InsertListItem(gvCommu, COMMU_PORT_LIST, -1, "USB Serial Port (COM4)", 4);
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 1);
    // Any address other than 1 would do: the check below must show that the scan start sets the
    // field back to 1.
    Set(COMMU_ADDR, 9);

    auto* list = qobject_cast<QListWidget*>(UiControlObject(gvCommu, COMMU_PORT_LIST));
    ASSERT_NE(list, nullptr);
    // Item rectangles are in the coordinates of the viewport, so the click goes there and not to
    // the list itself.
    const QRect item = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());

    EXPECT_EQ(Int(COMMU_PORT_NUM), 4);
    EXPECT_EQ(gvCOM, 4);
    EXPECT_EQ(wd.read("Com_Stat_Used.txt"), "4\n0\n0\n8\n1\n");
    EXPECT_EQ(Attr(COMMU_SCAN_TIMER, ATTR_ENABLED), 1);
    EXPECT_EQ(Status(), "Scaning ADDR & BAUD");
    EXPECT_EQ(Int(COMMU_ADDR), 1);
    // One pick, one start: the port was opened for the pick and once more by the scan start.
    EXPECT_EQ(ports->opened.size(), 2u);

    // From the keyboard: Enter on the current item picks it.
    Stop_Scan_on_Esc();
    // With the direct connection a pick opens the port once, without the second open of a scan
    // start. The count is cleared first, so that only this pick is counted.
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 0);
    ports->opened.clear();
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Int(COMMU_PORT_NUM), 3);
    EXPECT_EQ(gvCOM, 3);
    EXPECT_EQ(ports->opened.size(), 1u);
    EXPECT_EQ(Status(), "Read FW Error");  // the fake port never answers
}

}  // namespace
