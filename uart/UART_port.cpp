// The one serial port: opening it with the line settings the communication panel shows,
// closing it, and restoring the settings of the last session.
#include <cstdio>
#include <string>

#include "modbus/Modbus.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/shared.h"
#include "model/status.h"
#include "model/work_files.h"
#include "platform/com_map.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"
#include "uart/UART_panel.h"

void uart_status(const char* text, int colour) {
    Set_Status(gvCommu, COMMU_STATUS, text, colour);
}

void uart_status_text(const char* text) {
    Set_Status_Text(gvCommu, COMMU_STATUS, text);
}

// The inventory's cause comes first: the later ones (an open of port 0, say) often follow from it.
void uart_note(const std::string& text) {
    // A COM map that cannot be read or saved explains ports that are missing or renumbered; a
    // serial server that keeps its own line settings explains a scan that finds nothing.
    std::string shown = gvInventoryNote;
    for (const std::string& part : {text, ComMapErrorText(), ComLineNote(gvCOM)}) {
        if (part.empty()) continue;
        if (!shown.empty()) shown += "; ";
        shown += part;
    }
    SetCtrlVal(gvCommu, COMMU_REASON, shown.c_str());
}

void uart_note_request_failure(const std::string& otherwise) {
    const std::string& why = Mobus_Last_Error_Text();
    uart_note(why.empty() ? otherwise : why);
}

void uart_inventory_note(const std::string& text) {
    if (!text.empty() && !gvInventoryNote.empty()) return;  // the first cause stays
    gvInventoryNote = text;
    uart_note("");
}

namespace {

// Writes the settings about to be opened; returns 0 or -1 with the reason in *why.
int save_com_stat(int port, int baud_idx, int framing_idx, std::string* why) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%d\n%d\n", port, baud_idx);
    if (framing_idx >= 0 && framing_idx <= 3) {
        const FramingEntry& f = kFramings[framing_idx];
        std::snprintf(text + n, sizeof text - n, "%d\n%d\n%d\n", f.parity, kDataBits, f.stopBits);
    }
    // A scan rewrites the file at each step; its end flushes the last one (uart_end_scan).
    int scanning = 0;
    if (GetCtrlAttribute(gvCommu, COMMU_SCAN_TIMER, ATTR_ENABLED, &scanning) >= 0 && scanning) {
        std::string reason;
        const int r = Write_Work_File_Unsynced("Com_Stat_Used.txt", text, &reason);
        if (r < 0 && why) *why = reason;
        return r;
    }
    return uart_write_file("Com_Stat_Used.txt", text, why);
}

int open_port(void) {
    int port = 0, baud_idx = 0, framing_idx = 0;
    GetCtrlVal(gvCommu, COMMU_PORT_NUM, &port);
    // A typed number no port can have is refused like any field: nothing is saved or opened, the
    // port in use stays. 0 is the inventory's "none found" and fails at the open as before.
    std::string range;
    if (port != 0 &&
        Get_Field_Raw(gvCommu, COMMU_PORT_NUM, FR_COMMU_PORT, &port, &range, "COM port") < 0) {
        uart_note(range);
        return kComErrSettings;
    }
    GetCtrlVal(gvCommu, COMMU_BAUD, &baud_idx);
    GetCtrlVal(gvCommu, COMMU_FRAMING, &framing_idx);
    std::string file_note;
    save_com_stat(port, baud_idx, framing_idx, &file_note);

    // The rings hold only 0..3; anything else would index past the tables.
    const bool known = baud_idx >= 0 && baud_idx <= 3 && framing_idx >= 0 && framing_idx <= 3;
    const long baud = known ? kBaudRates[baud_idx] : 0;
    const FramingEntry framing = known ? kFramings[framing_idx] : FramingEntry{"???", 0, 1};

    // One port at a time: a port still open under an earlier number is let go first.
    if (gvCOM != port) CloseCom(gvCOM);
    gvCOM = port;
    CloseCom(gvCOM);
    char device[16];
    std::snprintf(device, sizeof device, "COM%d", gvCOM);
    const int status = known ? OpenComConfig(gvCOM, device, baud, framing.parity, kDataBits,
                                             framing.stopBits, 0, 0)
                             : kComErrSettings;

    char text[64];
    if (status < 0) {
        std::snprintf(text, sizeof text, "Open COM%d-%ld-%s NG", gvCOM, baud, framing.text);
        uart_status(text, VAL_RED);
        std::string why = known ? ComLastErrorText(gvCOM) : "unknown line settings";
        if (!file_note.empty()) why = file_note + "; " + why;
        uart_note(why);
        CloseCom(gvCOM);
        gvPortOpen = false;
        return status;
    }
    std::snprintf(text, sizeof text, "Open COM%d-%ld-%s OK", gvCOM, baud, framing.text);
    uart_status(text, VAL_DK_GREEN);
    uart_note(file_note);
    SetComTime(gvCOM, 1.0);
    gvPortOpen = true;
    // The list shows the port in use (when it lists it), whoever chose the number.
    SetCtrlVal(gvCommu, COMMU_PORT_LIST, gvCOM);
    return 1;
}

}  // namespace

int Set_COM_PORT_on_off(int on) {
    if (on) return open_port();
    CloseCom(gvCOM);
    gvPortOpen = false;
    uart_status_text("Close COM PORT");
    return 0;
}

int Get_Used_ComStat(void) {
    std::FILE* f = std::fopen(Work_File_Path("Com_Stat_Used.txt").c_str(), "r");
    if (!f) return Get_Prolific_COM_to_use();
    int v[5];
    int count = 0;
    while (count < 5 && std::fscanf(f, "%d\n", &v[count]) == 1) ++count;
    std::fclose(f);

    // A short or damaged file restores what it holds and counts as unrecognised.
    if (count < 1 || v[0] < 0 || v[0] > 256) return 0;
    SetCtrlVal(gvCommu, COMMU_PORT_NUM, v[0]);
    if (count < 2 || v[1] < 0 || v[1] > 3) return 0;
    SetCtrlVal(gvCommu, COMMU_BAUD, v[1]);
    if (count < 5 || v[3] != kDataBits) return 0;
    for (int i = 0; i < 4; ++i) {
        if (kFramings[i].parity == v[2] && kFramings[i].stopBits == v[4]) {
            SetCtrlVal(gvCommu, COMMU_FRAMING, i);
            return 1;
        }
    }
    return 0;
}

int ComSet(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) Set_COM_PORT_on_off(1);
    return 0;
}
