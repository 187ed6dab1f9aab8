// The port inventory: present devices, the ports among them, the ports that open, and the
// port list and port number field of the communication panel.
#include <cstdio>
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

int Get_Windows_Device_info(const char* path) {
    std::string content;
    for (const std::string& name : ListPresentDeviceNames()) content += name + "\n";
    if (uart_write_file(path, content) >= 0 && !ComMapErrorText().empty()) uart_note("");
    return 0;
}

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

void ComPort_ToList(void) {
    std::vector<std::string> lines;

    // Devices that carry a port number.
    Read_Work_Lines("All_DEV.txt", &lines);
    std::vector<std::string> ports;
    for (const std::string& line : lines)
        if (find_COMx(line.c_str()) != 0) ports.push_back(line);
    uart_write_file("ALL_COM.txt", joined(ports));

    // Prolific adapters apart from the rest.
    Read_Work_Lines("ALL_COM.txt", &lines);
    std::vector<std::string> prolific, others;
    for (const std::string& line : lines)
        (find_COMx_Prolific(line.c_str()) == 1 ? prolific : others).push_back(line);
    uart_write_file("ALL_Prolific_COM.txt", joined(prolific));
    uart_write_file("ALL_Not_Prolific_COM.txt", joined(others));

    ClearListCtrl(gvCommu, COMMU_PORT_LIST);
    SetCtrlVal(gvCommu, COMMU_PORT_NUM, 0);

    // The ports that open: Prolific ones first; the field ends on the last Prolific port, or on
    // the last other port when no Prolific port opened.
    std::string opened;
    bool prolific_found = false;
    Read_Work_Lines("ALL_Prolific_COM.txt", &lines);
    for (const std::string& line : lines) {
        const int n = find_COMx(line.c_str());
        if (!uart_probe_port(n)) continue;
        InsertListItem(gvCommu, COMMU_PORT_LIST, -1, line.c_str(), n);
        SetCtrlVal(gvCommu, COMMU_PORT_NUM, n);
        opened += std::to_string(n) + "\n";
        prolific_found = true;
    }
    Read_Work_Lines("ALL_Not_Prolific_COM.txt", &lines);
    for (const std::string& line : lines) {
        const int n = find_COMx(line.c_str());
        if (!uart_probe_port(n)) continue;
        InsertListItem(gvCommu, COMMU_PORT_LIST, -1, line.c_str(), n);
        opened += "COM" + std::to_string(n) + "\n";
        if (!prolific_found) SetCtrlVal(gvCommu, COMMU_PORT_NUM, n);
    }
    uart_write_file("Com_Num.txt", opened);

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
