// The port inventory: device lines to port files, the port probe, the port list and the port
// number field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "platform/com_map.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

using Items = std::vector<std::pair<std::string, int>>;

// One run of the inventory: devices, mapped and busy are the input, the four strings are the
// expected contents of the files it writes, list holds the expected labels with their port
// numbers, and field is the expected port number on the panel.
struct InventoryCase {
    const char* name;
    std::string devices;      // "All_DEV.txt"
    std::vector<int> mapped;  // ports with a device behind them
    std::vector<int> busy;    // of those, held by another program
    std::string allCom, prolific, others, comNum;
    Items list;
    int field;
};

const std::string kP3 = "Prolific USB-to-Serial Comm Port (COM3)";
const std::string kP7 = "Prolific USB-to-Serial Comm Port (COM7)";
const std::string kC1 = "Communications Port (COM1)";
const std::string kC4 = "USB Serial Port (COM4)";

const InventoryCase kCases[] = {
    {"ProlificFirst",
     "Intel(R) USB 3.0 eXtensible Host Controller\n" + kC1 + "\n" + kP3 + "\n" +
         "Bluetooth Device (RFCOMM Protocol TDI) (COM5)\n" + kP7 + "\n(COM257)\n(COM0)\n" +
         "Prolific USB-to-Serial Comm Port (COM4\n",
     {1, 3, 4, 5, 7},
     {},
     kC1 + "\n" + kP3 + "\n" + kP7 + "\n",
     kP3 + "\n" + kP7 + "\n",
     kC1 + "\n",
     "3\n7\nCOM1\n",
     {{kP3, 3}, {kP7, 7}, {kC1, 1}},
     7},
    {"OnlyOtherPortsOpen",
     kC1 + "\n" + kP3 + "\n" + kC4 + "\n" + "USB Serial Port (COM9)\n",
     {1, 3, 4},
     {3},
     kC1 + "\n" + kP3 + "\n" + kC4 + "\n" + "USB Serial Port (COM9)\n",
     kP3 + "\n",
     kC1 + "\n" + kC4 + "\n" + "USB Serial Port (COM9)\n",
     "COM1\nCOM4\n",
     {{kC1, 1}, {kC4, 4}},
     4},
    {"EmptyDeviceFile", "", {1, 3}, {}, "", "", "", "", {}, 0},
    // Text after the last line end is not a line; a long line is taken whole.
    {"UnterminatedAndLongLines",
     std::string(300, 'x') + " " + kP7 + "\n" + kP3,
     {3, 7},
     {},
     std::string(300, 'x') + " " + kP7 + "\n",
     std::string(300, 'x') + " " + kP7 + "\n",
     "",
     "7\n",
     {{std::string(300, 'x') + " " + kP7, 7}},
     7},
};

void PrintTo(const InventoryCase& c, std::ostream* os) {
    *os << c.name;
}

class Inventory : public CommuTest, public ::testing::WithParamInterface<InventoryCase> {};

TEST_P(Inventory, FilesListAndField) {
    const InventoryCase& c = GetParam();
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts(c.mapped);
    for (int n : c.mapped) ports->status[PathOf(n)] = 0;
    // Status 0 lets a fake port open and -5 refuses it. This loop must come second, because busy
    // ports are also in mapped and have just been given 0.
    for (int n : c.busy) ports->status[PathOf(n)] = -5;
    wd.write("All_DEV.txt", c.devices);
    // The stale number and list item must both be gone afterwards. In the case with no devices
    // that means an empty list and a field of 0, not the old values left standing.
    Set(COMMU_PORT_NUM, 99);
    InsertListItem(gvCommu, COMMU_PORT_LIST, -1, "stale (COM99)", 99);

    ComPort_ToList();

    EXPECT_EQ(wd.read("ALL_COM.txt"), c.allCom);
    EXPECT_EQ(wd.read("ALL_Prolific_COM.txt"), c.prolific);
    EXPECT_EQ(wd.read("ALL_Not_Prolific_COM.txt"), c.others);
    EXPECT_EQ(wd.read("Com_Num.txt"), c.comNum);
    // A result without ports still has to leave the file behind, which matters for the empty
    // device file.
    EXPECT_TRUE(wd.exists("Com_Num.txt"));
    EXPECT_EQ(ListItems(), c.list);
    EXPECT_EQ(Int(COMMU_PORT_NUM), c.field);
    // The probe leaves every port closed.
    for (int n : c.mapped) EXPECT_LT(FlushInQ(n), 0) << "COM" << n;
}

INSTANTIATE_TEST_SUITE_P(Cases, Inventory, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommuTest, InventoryWithoutDeviceFileIsEmpty) {
    LoadPanels();
    UseFakePorts();
    // Without All_DEV.txt the run is treated like one with no ports: the output file is still
    // created, and the 5 set here is replaced by 0.
    Set(COMMU_PORT_NUM, 5);
    ComPort_ToList();
    EXPECT_TRUE(wd.exists("ALL_COM.txt"));
    EXPECT_EQ(wd.read("ALL_COM.txt"), "");
    EXPECT_EQ(wd.read("Com_Num.txt"), "");
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(Int(COMMU_PORT_NUM), 0);
}

TEST_F(CommuTest, RefreshLeavesTheOpenPortClosedAndTheStatusAsItWas) {
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3});
    ports->status[PathOf(3)] = 0;
    Set(COMMU_PORT_NUM, 3);
    ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    wd.write("All_DEV.txt", kP3 + "\n");
    // The probe opens and closes the listed ports, and the one in use is not spared. Whoever
    // refreshes while connected has to open the port again, even though the status line still
    // reports it as open.
    ComPort_ToList();
    EXPECT_EQ(ListItems(), (Items{{kP3, 3}}));  // the open port is listed
    EXPECT_LT(FlushInQ(3), 0);                  // and left closed by its probe
    EXPECT_EQ(Status(), "Open COM3-9600-N81 OK");
    EXPECT_EQ(ports->opened.size(), 2u);  // the open and the probe, no re-open
}

// The return value tells whether the Prolific file was there, not whether a port was found: 0
// without the file, 1 with it. The port number field changes when a port opens and otherwise keeps
// its value, so a caller that needs to know must look at the field.
TEST_F(CommuTest, ProlificPortToUseSkipsPortsThatDoNotOpen) {
    LoadPanels();
    auto ports = UseFakePorts();
    Set(COMMU_PORT_NUM, 2);
    EXPECT_EQ(Get_Prolific_COM_to_use(), 0);  // no Prolific file yet
    EXPECT_EQ(Int(COMMU_PORT_NUM), 2);

    MapPorts({3, 6, 7, 9});
    ports->status = {{PathOf(3), 0}, {PathOf(6), 0}, {PathOf(7), -5}, {PathOf(9), -5}};
    const std::string file =
        "Prolific A (COM3)\nProlific B (COM6)\nProlific C (COM7)\n"
        "Prolific D (COM8)\n";
    wd.write("ALL_Prolific_COM.txt", file);
    EXPECT_EQ(Get_Prolific_COM_to_use(), 1);
    EXPECT_EQ(Int(COMMU_PORT_NUM), 6);  // the last one that opens; 7 is busy, 8 absent

    wd.write("ALL_Prolific_COM.txt", "Prolific C (COM7)\nProlific E (COM9)\n");
    Set(COMMU_PORT_NUM, 2);
    EXPECT_EQ(Get_Prolific_COM_to_use(), 1);  // found none, still 1
    EXPECT_EQ(Int(COMMU_PORT_NUM), 2);
    // This search reads the Prolific file and sets the field; unlike the full inventory it
    // rewrites no file and fills no list.
    EXPECT_EQ(wd.read("ALL_Prolific_COM.txt"), "Prolific C (COM7)\nProlific E (COM9)\n");
    EXPECT_TRUE(ListItems().empty());
    EXPECT_FALSE(wd.exists("Com_Num.txt"));
}

TEST_F(CommuTest, RefreshListsThePresentDevices) {
    LoadPanels();
    auto ports = UseFakePorts();
    // Pinned character devices count as present ports under their numbers.
    wd.write("COM_Map.txt", "COM5=/dev/null\nCOM6=/dev/zero\n");
    ports->status = {{"/dev/null", 0}, {"/dev/zero", 0}};

    int result = -1;
    CallCtrlCallback(gvCommu, COMMU_REFRESH, EVENT_LEFT_CLICK, 0, 0, &result);
    EXPECT_FALSE(wd.exists("All_DEV.txt"));  // only a commit refreshes

    ASSERT_GE(CallCtrlCallback(gvCommu, COMMU_REFRESH, EVENT_COMMIT, 0, 0, &result), 0);
    EXPECT_EQ(result, 0);
    std::string expected;
    // Built from the same device list the refresh uses instead of being written out, so the check
    // does not depend on what else that list returns on the machine running the test.
    for (const std::string& name : ListPresentDeviceNames()) expected += name + "\n";
    EXPECT_EQ(wd.read("All_DEV.txt"), expected);
    EXPECT_NE(expected.find("(COM5)\n"), std::string::npos);
    // Counted instead of compared with a fixed list, since further ports may be listed. A port
    // that appears twice fails as surely as one that is missing.
    int listed5 = 0, listed6 = 0;
    for (const auto& item : ListItems()) {
        listed5 += item.second == 5;
        listed6 += item.second == 6;
    }
    EXPECT_EQ(listed5, 1);
    EXPECT_EQ(listed6, 1);
    EXPECT_NE(wd.read("Com_Num.txt").find("COM5\n"), std::string::npos);
}

TEST_F(CommuTest, UnreadableComMapIsNamedInTheReason) {
    LoadPanels();
    UseFakePorts();
    // A directory in place of the file makes reading fail for root too, which taking away
    // permissions would not do.
    std::filesystem::create_directory("COM_Map.txt");
    int result = -1;
    ASSERT_GE(CallCtrlCallback(gvCommu, COMMU_REFRESH, EVENT_COMMIT, 0, 0, &result), 0);
    // A search backwards from position 0 can match at the very start alone, so this tests for a
    // prefix; what follows the system's message is left open.
    EXPECT_EQ(Text(COMMU_REASON).rfind("read COM_Map.txt: Is a directory", 0), 0u)
        << Text(COMMU_REASON);
    // An open that fails meanwhile names both.
    Set(COMMU_PORT_NUM, 5);
    // With the map unreadable, port 5 has no device. The reason then names the failed open first
    // and adds the map's error after a semicolon.
    EXPECT_LT(Set_COM_PORT_on_off(1), 0);
    EXPECT_NE(Text(COMMU_REASON).find("no device is mapped"), std::string::npos);
    EXPECT_NE(Text(COMMU_REASON).find("; read COM_Map.txt: Is a directory"), std::string::npos)
        << Text(COMMU_REASON);
    EXPECT_TRUE(std::filesystem::is_directory("COM_Map.txt"));
}

}  // namespace

// A folder where a file of the inventory should be: the start-up shows why the port list is
// empty, ahead of what followed from it (the open of port 0).
TEST_F(CommuTest, FirstCauseOfAnEmptyPortListIsShown) {
    // Both files are tried because they are written at different steps: the first takes the device
    // lines, the second the lines that carry a port number.
    for (const char* name : {"All_DEV.txt", "ALL_COM.txt"}) {
        SCOPED_TRACE(name);
        LoadPanels();
        auto ports = UseFakePorts();
        MapPorts({3});
        ports->status[PathOf(3)] = 0;
        // On the second pass the refresh of the first has left a regular file here, and a
        // directory cannot be created over it. Removing a file that does not exist is no error.
        std::filesystem::remove(wd.bin() + "/" + name);
        std::filesystem::create_directory(wd.bin() + "/" + name);
        Commu_initial();
        EXPECT_TRUE(ListItems().empty());
        const std::string reason = Text(COMMU_REASON);
        EXPECT_EQ(reason.rfind(std::string("Cannot write ") + name + ": Is a directory", 0), 0)
            << reason;

        // Mended, the next refresh runs clean and the cause goes.
        std::filesystem::remove(wd.bin() + "/" + name);
        int result = 0;
        CallCtrlCallback(gvCommu, COMMU_REFRESH, EVENT_COMMIT, 0, 0, &result);
        // Set by hand, because the refresh has just rewritten the field from its own findings.
        Set(COMMU_PORT_NUM, 3);
        CallCtrlCallback(gvCommu, COMMU_OPEN, EVENT_COMMIT, 0, 0, &result);
        EXPECT_EQ(Text(COMMU_REASON), "");
        // LoadPanels runs again on the next pass, so the panels and the tool's state are cleared
        // here to give the second file a fresh start.
        DiscardPanel(gvCommu);
        DiscardPanel(gvZKL_PVM);
        DiscardPanel(gvZKL_CFG);
        Reset_Tool_State();
    }
}

TEST_F(CommuTest, ReadOnlyWorkingFolderIsNamedAsTheCause) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    LoadPanels();
    auto ports = UseFakePorts();
    MapPorts({3});
    ports->status[PathOf(3)] = 0;
    // Without write permission on the folder no new file can be created, while an existing one
    // could still be overwritten. The test therefore depends on All_DEV.txt not being there yet.
    std::filesystem::permissions(
        wd.bin(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Commu_initial();
    // Given back before the checks, so the folder is writable again whatever they find.
    std::filesystem::permissions(wd.bin(), std::filesystem::perms::owner_all);
    const std::string reason = Text(COMMU_REASON);
    EXPECT_EQ(reason.rfind("Cannot write All_DEV.txt: Permission denied", 0), 0) << reason;
}
