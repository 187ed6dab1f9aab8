// "COM_Map.txt": parsing, numbering, stable keys, pinned paths, names, and a rewrite that fails.
#include "platform/com_map.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>

#include "platform/com_map_names.h"
#include "platform/com_map_system.h"
#include "tests/platform_serial/pty_pair.h"
#include "tests/support/test_workdir.h"

namespace fs = std::filesystem;

namespace {

// Builds one entry as the system's listing would give it. Without an explicit key the device path
// doubles as the stable key, so the map then records the path itself; with a key, as in the
// replugging test, the map records the key. A vendorId of -1 means that no USB vendor is known.
SystemSerialPort systemPort(const std::string& device, const std::string& description = "",
                            const std::string& manufacturer = "", int vendorId = -1,
                            const std::string& key = "") {
    SystemSerialPort p;
    p.device = device;
    p.stableKey = key.empty() ? device : key;
    p.description = description;
    p.manufacturer = manufacturer;
    p.vendorId = vendorId;
    return p;
}

// Keeps the order of the listing, so comparing the result with a Listing checks the order of the
// ports as well as their numbers and names.
std::vector<std::pair<int, std::string>> numbersAndNames(const std::vector<PresentPort>& ports) {
    std::vector<std::pair<int, std::string>> out;
    for (const PresentPort& p : ports) out.emplace_back(p.number, p.friendlyName);
    return out;
}

using Listing = std::vector<std::pair<int, std::string>>;

TEST(ComMapFile, OnlyWellFormedLinesMap) {
    TestWorkdir work;
    // Each line tries one rule: blanks around name and path are dropped, the path must be
    // absolute, the number must lie in 1..256 without leading zeros, and "COM" is upper case. A
    // carriage return before the line end is not part of the path, and the first valid mapping of
    // a number wins.
    work.write("COM_Map.txt",
               "# pinned by hand\n"
               "COM1=/dev/ttyUSB0\n"
               "  COM4 = /dev/serial/by-id/usb-x  \n"
               "COM4=/dev/ttyUSB9\n"  // second mapping of 4: ignored
               "COM5=relative/path\n"
               "COM0=/dev/ttyS0\n"
               "COM257=/dev/ttyS1\n"
               "COM0007=/dev/ttyS2\n"
               "COMx=/dev/ttyS3\n"
               "COM8\n"
               "COM9=\n"
               "#COM10=/dev/ttyS4\n"
               "com11=/dev/ttyS5\n"
               "COM12=/dev/ttyACM0\r\n"
               "COM256=/dev/pts/7");  // no line end after the last line
    // An empty path means that the number is not mapped. The numbers 0 and 257 lie just outside
    // the range and must give the same answer as a number that no line mentions.
    const std::vector<std::pair<int, std::string>> expected = {{1, "/dev/ttyUSB0"},
                                                               {4, "/dev/serial/by-id/usb-x"},
                                                               {5, ""},
                                                               {7, ""},
                                                               {8, ""},
                                                               {9, ""},
                                                               {10, ""},
                                                               {11, ""},
                                                               {12, "/dev/ttyACM0"},
                                                               {256, "/dev/pts/7"},
                                                               {0, ""},
                                                               {257, ""}};
    for (const auto& [number, path] : expected) EXPECT_EQ(ComDevicePath(number), path) << number;
}

TEST(ComMapFile, MissingFileMapsNothing) {
    TestWorkdir work;
    EXPECT_EQ(ComDevicePath(1), "");
    EXPECT_TRUE(ComEnumerateFrom({}).empty());
    EXPECT_FALSE(work.exists("COM_Map.txt"));  // nothing to record, nothing written
}

// Each test gets its own work folder and three live ptys, whose slave paths stand in for devices
// that really exist. The folder is also the current directory, which is why some tests below reach
// COM_Map.txt by its bare name.
class ComMapNumbering : public ::testing::Test {
  protected:
    TestWorkdir work;
    PtyPair a, b, c;
};

TEST_F(ComMapNumbering, NewPortsTakeTheLowestFreeNumbersAndOtherLinesStay) {
    const std::string original =
        "# my ports\n"
        "COM1=/dev/gone-a\n"
        "garbage line\n"
        "COM3=/dev/gone-b\r\n"
        "COM2 = relative\n";
    work.write("COM_Map.txt", original);
    const std::vector<SystemSerialPort> system = {systemPort(a.slavePath(), "USB Serial", "FTDI"),
                                                  systemPort(b.slavePath(), "Modem")};
    // COM1 and COM3 name absent devices, which are not listed but still hold their numbers. "COM2
    // = relative" is no mapping and holds nothing, so the first port gets 2 and the second, with 3
    // taken, gets 4.
    const Listing expected = {{2, "FTDI USB Serial (COM2)"}, {4, "Modem (COM4)"}};
    EXPECT_EQ(numbersAndNames(ComEnumerateFrom(system)), expected);
    // New mappings go after the existing text, which stays byte for byte, including the garbage
    // line and the carriage return. The invalid COM2 line stays too, and the valid one appended
    // below it is the one that counts.
    const std::string saved = original + "COM2=" + a.slavePath() + "\nCOM4=" + b.slavePath() + "\n";
    EXPECT_EQ(work.read("COM_Map.txt"), saved);
    EXPECT_EQ(ComDevicePath(4), b.slavePath());

    // The next run, with the ports listed the other way round, finds the same numbers.
    EXPECT_EQ(numbersAndNames(ComEnumerateFrom({system[1], system[0]})), expected);
    EXPECT_EQ(work.read("COM_Map.txt"), saved);
    EXPECT_EQ(ComMapErrorText(), "");
}

TEST_F(ComMapNumbering, StableNameKeepsTheNumberAcrossReplugging) {
    const std::string link = work.root() + "/usb-Prolific_Technology_Inc._USB-Serial-if00-port0";
    fs::create_symlink(a.slavePath(), link);
    const Listing first = {{1, "Prolific Technology Inc. USB-Serial Controller (COM1)"},
                           {2, "Other (COM2)"}};
    EXPECT_EQ(
        numbersAndNames(ComEnumerateFrom({systemPort(a.slavePath(), "USB-Serial Controller",
                                                     "Prolific Technology Inc.", 0x067B, link),
                                          systemPort(b.slavePath(), "Other")})),
        first);
    // The map holds the stable link, not the pty node behind it; that is what lets the number
    // survive when the node changes.
    EXPECT_EQ(ComDevicePath(1), link);

    // Unplugged and plugged into another socket: a new device node, the same stable name, while
    // the other adapter is gone.
    a.closeMaster();
    b.closeMaster();
    // The link has to go first, since create_symlink throws when the name already exists. The
    // third pty was opened while the first was still alive, so its node is certain to differ from
    // the old one.
    fs::remove(link);
    fs::create_symlink(c.slavePath(), link);
    const std::string before = work.read("COM_Map.txt");
    const Listing second = {{1, "Prolific Technology Inc. USB-Serial Controller (COM1)"}};
    EXPECT_EQ(
        numbersAndNames(ComEnumerateFrom({systemPort(c.slavePath(), "USB-Serial Controller",
                                                     "Prolific Technology Inc.", 0x067B, link)})),
        second);
    // Nothing needs saving: the COM1 line already names the link, and the COM2 line stays for the
    // absent adapter, so its number is not given away.
    EXPECT_EQ(work.read("COM_Map.txt"), before);
}

TEST_F(ComMapNumbering, PinnedPathsThatExistAreListedOnceWithWhatTheyAre) {
    const std::string link = work.root() + "/ttyV0";
    fs::create_symlink(b.slavePath(), link);
    work.write("plain.txt", "not a device");
    const std::string map = "COM9=" + a.slavePath() + "\nCOM12=" + link +
                            "\nCOM3=" + a.slavePath() +  // the same pty again, lower number
                            "\nCOM14=/dev/pts/999999\n"  // absent
                            "COM15=" +
                            work.bin() +
                            "/plain.txt\n"  // not a device
                            "COM20=" +
                            c.slavePath() + "\n";  // also listed by the system
    work.write("COM_Map.txt", map);
    // COM9 and COM3 lead to the same pty and the lower number wins, although COM9 comes first in
    // the file. COM20 is also in the system's listing, so it takes the description from there
    // instead of the name of a pinned path.
    const Listing expected = {{3, "Virtual serial port " + a.slavePath() + " (COM3)"},
                              {12, "Virtual serial port " + link + " (COM12)"},
                              {20, "Adapter (COM20)"}};
    EXPECT_EQ(numbersAndNames(ComEnumerateFrom({systemPort(c.slavePath(), "Adapter")})), expected);
    // Entries left out of the listing, whether duplicate, absent or not a device, keep their lines
    // in the file.
    EXPECT_EQ(work.read("COM_Map.txt"), map);
}

// Network servers are kept like pinned paths: listed with their address (once, under their
// lowest number) after the ports of this machine, malformed addresses ignored, the file as
// the user wrote it.
TEST_F(ComMapNumbering, ServersOnTheNetworkAreListedWithTheirAddressAfterTheLocalPorts) {
    const std::string map = "COM1=tcp://10.0.0.5:4001\n"
                            "COM12=tcp://127.0.0.1:4002\n"
                            "COM5=TCP://127.0.0.1:4002\n"  // the same server, lower number
                            "COM6=tcp://10.0.0.5\n"        // no port: not a mapping
                            "COM7=tcp://bad host:1\n"
                            "COM30=" +
                            a.slavePath() + "\n";
    work.write("COM_Map.txt", map);
    // Local ports come first and servers second, each group by rising number, hence 2, 30, 1, 5.
    // The adapter gets 2 because the server on COM1 holds that number. The scheme is compared
    // without regard to case, so COM5 and COM12 are one server, shown as spelled on the COM5 line.
    const Listing expected = {{2, "Adapter (COM2)"},
                              {30, "Virtual serial port " + a.slavePath() + " (COM30)"},
                              {1, "Serial server tcp://10.0.0.5:4001 (COM1)"},
                              {5, "Serial server TCP://127.0.0.1:4002 (COM5)"}};
    EXPECT_EQ(numbersAndNames(ComEnumerateFrom({systemPort(c.slavePath(), "Adapter")})), expected);
    EXPECT_EQ(work.read("COM_Map.txt"), map + "COM2=" + c.slavePath() + "\n");
    // Listing the server under COM5 only does not take COM12 away: its mapping still resolves.
    EXPECT_EQ(ComDevicePath(12), "tcp://127.0.0.1:4002");
    EXPECT_EQ(ComDevicePath(6), "");
    EXPECT_EQ(ComDevicePath(7), "");
}

// Makes every write of this process that grows a file fail, as a full disk would; unlike a
// read-only folder it also stops root.
class FileSizeLimit {
  public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Passing the limit raises SIGXFSZ, whose default action ends the process. With the signal
        // ignored, the write fails with an error that the code under test can handle.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges. A new file may still take its first byte before the
        // next write fails, which also exercises a partly written file.
        tiny.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old signal action returns, so no write can meet the tiny
        // limit while the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(ComMapNumbering, FailedRewriteKeepsTheFileAndTheNumbersOfThisRun) {
    const std::string original = "# kept\nCOM1=/dev/gone\n";
    work.write("COM_Map.txt", original);
    const std::vector<SystemSerialPort> system = {systemPort(a.slavePath(), "Adapter")};
    {
        // The limit holds for the whole process, so the block keeps it to this one enumeration.
        FileSizeLimit limit;
        EXPECT_EQ(numbersAndNames(ComEnumerateFrom(system)), (Listing{{2, "Adapter (COM2)"}}));
    }
    EXPECT_EQ(work.read("COM_Map.txt"), original);
    EXPECT_NE(ComMapErrorText(), "");
    EXPECT_EQ(ComDevicePath(2), a.slavePath());  // still usable in this run
    for (const auto& e : fs::directory_iterator(work.bin()))
        EXPECT_EQ(e.path().filename(), "COM_Map.txt") << "left behind: " << e.path();

    // Saved by the next enumeration once writing works again.
    EXPECT_EQ(numbersAndNames(ComEnumerateFrom(system)), (Listing{{2, "Adapter (COM2)"}}));
    // The number handed out while saving failed is the one now recorded, and its line appears
    // once.
    EXPECT_EQ(work.read("COM_Map.txt"), original + "COM2=" + a.slavePath() + "\n");
    EXPECT_EQ(ComMapErrorText(), "");
}

TEST_F(ComMapNumbering, ReadOnlyFolderKeepsTheFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string original = "COM1=/dev/gone\n";
    work.write("COM_Map.txt", original);
    fs::permissions(work.bin(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto present = ComEnumerateFrom({systemPort(a.slavePath(), "Adapter")});
    // The result is already held in a variable, so the folder gets its rights back before anything
    // is checked.
    fs::permissions(work.bin(), fs::perms::owner_all);
    EXPECT_EQ(numbersAndNames(present), (Listing{{2, "Adapter (COM2)"}}));
    // A folder without write permission blocks new names, not writes to a file already in it. The
    // map must still stay as it was, with the failure reported.
    EXPECT_EQ(work.read("COM_Map.txt"), original);
    EXPECT_NE(ComMapErrorText(), "");
}

// Runs the enumeration as a user who may not read a mode-000 file: the test's own user, or
// "nobody" in a child when the test runs as root (root reads any file). The child's exit code
// says whether the reason came back; the caller checks the file.
bool EnumerateWithoutReadPermission(const TestWorkdir& work,
                                    const std::vector<SystemSerialPort>& system) {
    chmod("COM_Map.txt", 0);
    if (geteuid() != 0) {
        ComEnumerateFrom(system);
        return ComMapErrorText().find("read COM_Map.txt: Permission denied") == 0;
    }
    // The child needs a way through the outer folder and full rights in the inner one. Only the
    // mode of the map then stands in its way, and if the map stays, that is not because the folder
    // forbade replacing it.
    chmod(work.root().c_str(), 0755);
    chmod(work.bin().c_str(), 0777);
    const pid_t pid = fork();
    if (pid == 0) {
        // The group must change first: after setuid the process no longer has the privilege to do
        // it. This happens in a child because a root process cannot take back a setuid. Exit code
        // 2 marks a failed switch, apart from 1 for a wrong result.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const auto present = ComEnumerateFrom(system);
        const bool said = ComMapErrorText().find("read COM_Map.txt: Permission denied") == 0;
        // _exit skips destructors and exit handlers, so the child does not run cleanup that
        // belongs to the parent. The size check expects the system's port alone, as the COM7 pin
        // could not be read.
        _exit(said && present.size() == system.size() ? 0 : 1);
    }
    // If fork fails, waitpid has no child to report and status stays -1. WIFEXITED is false for
    // that value, so the function returns false instead of passing by accident.
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ComMapNumbering, MapThatCannotBeReadIsNeverReplaced) {
    const std::vector<SystemSerialPort> system = {systemPort(a.slavePath(), "Adapter")};
    const std::string pinned = "# by hand\nCOM7=" + b.slavePath() + "\n";

    // No read permission.
    work.write("COM_Map.txt", pinned);
    EXPECT_TRUE(EnumerateWithoutReadPermission(work, system));
    chmod("COM_Map.txt", 0644);
    EXPECT_EQ(work.read("COM_Map.txt"), pinned);

    // A link to a map on a share that is not mounted, and a folder in the file's place.
    fs::remove("COM_Map.txt");
    const std::string target = work.root() + "/share/COM_Map.txt";
    // Opening a dangling link gives the same error as a missing file, yet the two must be told
    // apart: a missing map counts as empty, while a link whose target is away must not be replaced
    // by a new file.
    fs::create_symlink(target, "COM_Map.txt");
    EXPECT_EQ(numbersAndNames(ComEnumerateFrom(system)), (Listing{{1, "Adapter (COM1)"}}));
    EXPECT_EQ(ComMapErrorText().rfind("read COM_Map.txt: No such file or directory", 0), 0u)
        << ComMapErrorText();
    // An assertion that stops the test, because read_symlink throws when the path is no longer a
    // link.
    ASSERT_TRUE(fs::is_symlink("COM_Map.txt"));
    EXPECT_EQ(fs::read_symlink("COM_Map.txt"), target);
    EXPECT_EQ(ComDevicePath(1), a.slavePath());  // numbered for this run all the same

    fs::remove("COM_Map.txt");
    fs::create_directory("COM_Map.txt");
    ComEnumerateFrom(system);
    EXPECT_EQ(ComMapErrorText().rfind("read COM_Map.txt: Is a directory", 0), 0u)
        << ComMapErrorText();
    for (const auto& e : fs::directory_iterator(work.bin()))
        EXPECT_EQ(e.path().filename(), "COM_Map.txt") << "left behind: " << e.path();

    // Readable again: the pins count and the reason is gone.
    fs::remove("COM_Map.txt");
    work.write("COM_Map.txt", pinned);
    EXPECT_EQ(
        numbersAndNames(ComEnumerateFrom(system)),
        (Listing{{1, "Adapter (COM1)"}, {7, "Virtual serial port " + b.slavePath() + " (COM7)"}}));
    EXPECT_EQ(ComMapErrorText(), "");
}

TEST(ComMapSystem, PresentDevicesCarryTheirNumberInTheInventoryForm) {
    TestWorkdir work;
    PtyPair pty;
    work.write("COM_Map.txt", "COM200=" + pty.slavePath() + "\n");
    // This lists the real devices of the machine running the test, so the checks are about how
    // entries relate; only the pinned COM200 is known beforehand.
    const std::vector<PresentPort> ports = ComEnumeratePresent();
    const std::vector<std::string> names = ListPresentDeviceNames();
    ASSERT_EQ(names.size(), ports.size());
    int last = 0;
    for (size_t i = 0; i < ports.size(); i++) {
        // Strictly rising numbers also rule out duplicates. The order holds over the whole list
        // because this map names no network servers, which would come after the local ports.
        EXPECT_GT(ports[i].number, last);
        last = ports[i].number;
        EXPECT_EQ(names[i], ports[i].friendlyName);
        const std::string tail = " (COM" + std::to_string(ports[i].number) + ")";
        ASSERT_GE(names[i].size(), tail.size());
        EXPECT_EQ(names[i].substr(names[i].size() - tail.size()), tail);
        // The first parenthesis in the name must be the one that opens the number. For "Adapter
        // (COM7)" the sizes are 14 and 7, so it is expected at 14 - 7 + 1 = 8, the 1 skipping the
        // blank.
        EXPECT_EQ(names[i].find('('), names[i].size() - tail.size() + 1) << names[i];
        EXPECT_EQ(ComDevicePath(ports[i].number), ports[i].path);
    }
    EXPECT_NE(std::find(names.begin(), names.end(),
                        "Virtual serial port " + pty.slavePath() + " (COM200)"),
              names.end());
}

TEST(ComMapNames, NamesSayWhatTheDeviceIs) {
    struct Case {
        const char* description;
        const char* manufacturer;
        int vendorId;
        const char* expected;
    };
    // The manufacturer goes in front unless the description already says it. Without one, vendor
    // 0x067B supplies "Prolific", while other vendors add nothing. With neither description nor
    // manufacturer the device path fills in, and runs of white space shrink to one blank.
    const Case cases[] = {
        {"USB-Serial Controller", "Prolific Technology Inc.", 0x067B,
         "Prolific Technology Inc. USB-Serial Controller (COM3)"},
        {"USB-Serial Controller", "", 0x067B, "Prolific USB-Serial Controller (COM3)"},
        {"", "", 0x067B, "Prolific Serial port /dev/ttyUSB0 (COM3)"},
        // "PProlific" does not count as Prolific for the inventory.
        {"PProlific adapter", "", 0x067B, "Prolific PProlific adapter (COM3)"},
        {"Prolific USB-to-Serial Comm Port", "Prolific", 0x067B,
         "Prolific USB-to-Serial Comm Port (COM3)"},
        {"FT232R USB UART", "FTDI", 0x0403, "FTDI FT232R USB UART (COM3)"},
        {"", "FTDI", 0x0403, "FTDI (COM3)"},
        {"", "", -1, "Serial port /dev/ttyUSB0 (COM3)"},
        // Parentheses would hide the number from the inventory.
        {"USB Serial (CH340)", "", 0x1A86, "USB Serial [CH340] (COM3)"},
        {"Bluetooth (RFCOMM Protocol)", "", -1, "Bluetooth [RFCOMM Protocol] (COM3)"},
        {"two\nlines\t here", "", -1, "two lines here (COM3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComFriendlyName(c.description, c.manufacturer, c.vendorId, "/dev/ttyUSB0", 3),
                  c.expected);
    // The text is cut to 200 characters before the number is added, so a long description cannot
    // push the number out: 200 + 9 = 209 here.
    EXPECT_EQ(ComFriendlyName(std::string(400, 'x'), "", -1, "/dev/ttyUSB0", 256).size(),
              200u + std::string(" (COM256)").size());
    EXPECT_EQ(ComPinnedName("/dev/pts/4", true, 9), "Virtual serial port /dev/pts/4 (COM9)");
    EXPECT_EQ(ComPinnedName("/dev/ttyX(1)", false, 9), "Serial port /dev/ttyX[1] (COM9)");
}

TEST(ComMapNames, ProlificMatchesLikeTheInventory) {
    // The results fit a scan that starts over after a mismatch without trying the mismatched
    // letter as a new start. In "PProlific" the second P fails against "r" and is used up, and
    // "rolific" cannot match. In "xProlific" the x fails at the very start, so the P after it
    // still counts.
    const std::pair<const char*, bool> cases[] = {{"Prolific USB", true}, {"xProlific", true},
                                                  {"prolific", false},    {"PProlific", false},
                                                  {"Prolifi", false},     {"ProProlific", false}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ComNameSaysProlific(text), expected) << text;
}

}  // namespace
