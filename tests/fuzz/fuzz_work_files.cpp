// The working files as the tool reads them back, with any content: the saved port settings,
// the device and port lists, the Prolific list, the start-up restore of port, scan type and
// address, and "COM_Map.txt". The first input byte picks the reader; the panels are the real ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "modbus/Modbus.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/com_map.h"
#include "platform/com_map_system.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "sim/zkl_sim.h"
#include "tests/fuzz/fuzz_support.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

// Ports 3 and 7 have a device behind them; every other number is absent.
const char kMap[] = "COM3=/sim\nCOM7=/sim\n";
const char* const kFiles[] = {
    "Com_Stat_Used.txt",        "All_DEV.txt", "ALL_COM.txt", "ALL_Prolific_COM.txt",
    "ALL_Not_Prolific_COM.txt", "Com_Num.txt", "ZKL_ID.txt",  "Scan_type_Used.txt"};

int value(int control) {
    int v = -12345;
    GetCtrlVal(gvCommu, control, &v);
    return v;
}

int ring_index(int control) {
    int i = -12345;
    GetCtrlIndex(gvCommu, control, &i);
    return i;
}

// Lines as the tool reads them: text after the last "\n" is no line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0, end;
    while ((end = text.find('\n', at)) != std::string::npos) {
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

void check_port_controls() {
    const int port = value(COMMU_PORT_NUM);
    FUZZ_CHECK(port >= 0 && port <= 256);
    FUZZ_CHECK(ring_index(COMMU_BAUD) >= 0 && ring_index(COMMU_BAUD) <= 3);
    FUZZ_CHECK(ring_index(COMMU_FRAMING) >= 0 && ring_index(COMMU_FRAMING) <= 3);
}

void check_line(const std::string& line) {
    const std::string text = line.c_str();  // the readers pass C strings
    const int n = find_COMx(text.c_str());
    FUZZ_CHECK(n >= 0 && n <= 256);
    if (n) {
        const size_t open = text.find('(');
        FUZZ_CHECK(open != std::string::npos && text.find(')', open) != std::string::npos);
    }
    const int p = find_COMx_Prolific(text.c_str());
    FUZZ_CHECK(p == 0 || p == 1);
    if (p) FUZZ_CHECK(text.find("Prolific") != std::string::npos);
}

void inventory(const std::string& devices) {
    FuzzWrite("All_DEV.txt", devices);
    size_t with_number = 0;
    for (const std::string& line : lines_of(devices)) {
        check_line(line);
        with_number += find_COMx(line.c_str()) != 0;
    }
    ComPort_ToList();
    const auto all = lines_of(FuzzRead("ALL_COM.txt"));
    FUZZ_CHECK(all.size() == with_number);
    for (const std::string& line : all) FUZZ_CHECK(find_COMx(line.c_str()) != 0);
    const auto prolific = lines_of(FuzzRead("ALL_Prolific_COM.txt"));
    const auto others = lines_of(FuzzRead("ALL_Not_Prolific_COM.txt"));
    FUZZ_CHECK(prolific.size() + others.size() == all.size());
    for (const std::string& line : prolific) FUZZ_CHECK(find_COMx_Prolific(line.c_str()) == 1);
    int items = 0;
    GetNumListItems(gvCommu, COMMU_PORT_LIST, &items);
    FUZZ_CHECK(items >= 0 && static_cast<size_t>(items) <= all.size());
    const int field = value(COMMU_PORT_NUM);
    FUZZ_CHECK(field == 0 || field == 3 || field == 7);
    FUZZ_CHECK((items == 0) == (field == 0));
}

void com_map(const std::string& content) {
    FuzzWrite("COM_Map.txt", content);
    for (int n : {0, 1, 2, 3, 7, 99, 255, 256, 257, -1}) {
        const std::string path = ComDevicePath(n);
        if (n < 1 || n > 256) FUZZ_CHECK(path.empty());
        FUZZ_CHECK(path.empty() || (path[0] == '/' && path.find('\n') == std::string::npos));
    }
    SystemSerialPort null_port;
    null_port.device = null_port.stableKey = "/dev/null";
    null_port.description = "Null";
    const std::vector<PresentPort> present = ComEnumerateFrom({null_port});
    int last = 0;
    for (const PresentPort& p : present) {
        FUZZ_CHECK(p.number > last && p.number <= 256);
        last = p.number;
        FUZZ_CHECK(find_COMx(p.friendlyName.c_str()) == p.number);
    }
    // Every line the file held is still there, in its order, whatever was added after them.
    std::string kept;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        kept += content.substr(at, end - at) + "\n";
        at = end + 1;
    }
    const std::string now = FuzzRead("COM_Map.txt");
    FUZZ_CHECK(now == content || now.compare(0, kept.size(), kept) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FuzzEnterScratchDir();
    InitUserInterface(*argc, *argv);
    UiSetPopupHandler([](const std::string&, const std::string&) {});
    ClockSetVirtual(true);
    zklsim::Config config;
    config.thermal = false;
    Rs232SetBackend(zklsim::MakeInProcessBackend(std::make_shared<zklsim::Module>(config)));
    // No serial hardware: the machine's own listing walks udev and /sys on every inventory
    // and would cost most of each input.
    ComSetSystemPortSource([] { return std::vector<SystemSerialPort>(); });
    if (Load_All_Panels() < 0) std::abort();
    FuzzWrite("COM_Map.txt", kMap);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int which = in.byte() % 5;
    // Each input starts from the same files: what one reader writes must not leak into the
    // next input.
    for (const char* name : kFiles) std::remove(name);
    FuzzWrite("COM_Map.txt", kMap);
    for (int port = 1; port <= 256; port++) CloseCom(port);

    switch (which) {
        case 0: {  // saved port settings
            FuzzWrite("Com_Stat_Used.txt", in.part(0));
            const int r = Get_Used_ComStat();
            FUZZ_CHECK(r == 0 || r == 1);
            check_port_controls();
            break;
        }
        case 1:  // device lines to port lists
            inventory(in.part(0));
            break;
        case 2: {  // the Prolific list when no settings are saved
            SetCtrlVal(gvCommu, COMMU_PORT_NUM, 5);
            FuzzWrite("ALL_Prolific_COM.txt", in.part(0));
            FUZZ_CHECK(Get_Prolific_COM_to_use() == 1);
            const int field = value(COMMU_PORT_NUM);
            FUZZ_CHECK(field == 5 || field == 3 || field == 7);
            break;
        }
        case 3: {  // start-up restore: port settings, scan type, slave address
            FuzzWrite("Com_Stat_Used.txt", in.part(0));
            FuzzWrite("Scan_type_Used.txt", in.part(0));
            FuzzWrite("ZKL_ID.txt", in.part(0));
            Commu_initial();
            check_port_controls();
            FUZZ_CHECK(gvID == value(COMMU_ADDR));
            const int scan = ring_index(COMMU_SCAN_TYPE);
            FUZZ_CHECK(scan == 0 || scan == 1);
            break;
        }
        default:
            com_map(in.part(0));
            break;
    }
    ProcessSystemEvents();  // as the event loop would between two user actions
    return 0;
}
