// The port inventory: present devices, the ports among them, the ports that open, and the
// port list and port number field of the communication panel.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/com_map.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"
#include "uart/UART_panel.h"

bool uart_probe_port(int n) {
    // A server on the network is not tried: a connection made only to be dropped costs up to the
    // connect time-out per server, and a server that serves one client at a time may still be
    // busy with it when the real open comes. The open says whether it answers.
    if (ComIsNetworkPort(n)) return true;
    char device[16];
    std::snprintf(device, sizeof device, "COM%d", n);
    const bool opened = OpenCom(n, device) >= 0;
    CloseCom(n);
    if (n == gvCOM && gvPortOpen) {
        gvPortOpen = false;
        gvPortProbed = true;
    }
    return opened;
}

namespace {

// The inventory's files: a failure is the run's cause, unless an earlier one came first. They
// are replaced whole but not waited onto the disk: each run of the inventory (every start and
// refresh) makes them anew from the devices present, so a crash can lose nothing the next
// run would not rewrite, and the start does not wait for the disk five times.
void inventory_write(const char* name, const std::string& content) {
    std::string why;
    if (Write_Work_File_Unsynced(name, content, &why) < 0) uart_inventory_note(why);
}

void inventory_read(const char* name, std::vector<std::string>* lines) {
    if (Read_Work_Lines(name, lines) < 0)
        uart_inventory_note(std::string("Cannot read ") + name + ": " + std::strerror(errno));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// Every inventory run starts here (start-up and the refresh button).
int Get_Windows_Device_info(const char* path) {
    uart_inventory_note("");
    std::string content;
    for (const std::string& name : ListPresentDeviceNames()) content += name + "\n";
    inventory_write(path, content);
    if (!ComMapErrorText().empty()) uart_note("");  // the listing may have found the map bad
    return 0;
}

void ComPort_ToList(void) {
    std::vector<std::string> lines;

    // Devices that carry a port number.
    inventory_read("All_DEV.txt", &lines);
    std::vector<std::string> ports;
    for (const std::string& line : lines)
        if (find_COMx(line.c_str()) != 0) ports.push_back(line);
    inventory_write("ALL_COM.txt", joined(ports));

    // Prolific adapters apart from the rest.
    inventory_read("ALL_COM.txt", &lines);
    std::vector<std::string> prolific, others;
    for (const std::string& line : lines)
        (find_COMx_Prolific(line.c_str()) == 1 ? prolific : others).push_back(line);
    inventory_write("ALL_Prolific_COM.txt", joined(prolific));
    inventory_write("ALL_Not_Prolific_COM.txt", joined(others));

    ClearListCtrl(gvCommu, COMMU_PORT_LIST);
    SetCtrlVal(gvCommu, COMMU_PORT_NUM, 0);

    // The ports that open: Prolific ones first; the field ends on the last Prolific port, or on
    // the last other port when no Prolific port opened.
    std::string opened;
    bool prolific_found = false;
    inventory_read("ALL_Prolific_COM.txt", &lines);
    for (const std::string& line : lines) {
        const int n = find_COMx(line.c_str());
        if (!uart_probe_port(n)) continue;
        InsertListItem(gvCommu, COMMU_PORT_LIST, -1, line.c_str(), n);
        SetCtrlVal(gvCommu, COMMU_PORT_NUM, n);
        opened += std::to_string(n) + "\n";
        prolific_found = true;
    }
    inventory_read("ALL_Not_Prolific_COM.txt", &lines);
    for (const std::string& line : lines) {
        const int n = find_COMx(line.c_str());
        if (!uart_probe_port(n)) continue;
        InsertListItem(gvCommu, COMMU_PORT_LIST, -1, line.c_str(), n);
        opened += "COM" + std::to_string(n) + "\n";
        if (!prolific_found) SetCtrlVal(gvCommu, COMMU_PORT_NUM, n);
    }
    inventory_write("Com_Num.txt", opened);

    // Highlight the list item of the chosen port, so the list and the field agree.
    int chosen = 0, count = 0;
    GetCtrlVal(gvCommu, COMMU_PORT_NUM, &chosen);
    GetNumListItems(gvCommu, COMMU_PORT_LIST, &count);
    for (int i = 0; i < count; i++) {
        SetCtrlIndex(gvCommu, COMMU_PORT_LIST, i);
        int value = 0;
        GetCtrlVal(gvCommu, COMMU_PORT_LIST, &value);
        if (value == chosen) return;
    }
}

int Get_Prolific_COM_to_use(void) {
    std::vector<std::string> lines;
    if (Read_Work_Lines("ALL_Prolific_COM.txt", &lines) < 0) return 0;
    for (const std::string& line : lines) {
        const int n = find_COMx(line.c_str());
        if (uart_probe_port(n)) SetCtrlVal(gvCommu, COMMU_PORT_NUM, n);
    }
    return 1;
}

int AutoScan(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    gvPortProbed = false;
    Get_Windows_Device_info("All_DEV.txt");
    ComPort_ToList();
    // The status still shows the last open; the note says that the port is closed now.
    if (gvPortProbed)
        uart_note("COM" + std::to_string(gvCOM) +
                  " is closed: the refresh tried every port; press Open or pick a port");
    return 0;
}
