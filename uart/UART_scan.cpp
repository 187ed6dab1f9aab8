// The address and baud-rate scan: one combination per tick of the scan timer, baud rate
// fastest, then framing, then address.
#include <cstdio>
#include <string>

#include "modbus/Modbus.h"
#include "model/bus_poll.h"
#include "model/identity.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/ui.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"
#include "uart/UART_panel.h"

namespace {

void found_module(const ModuleVersion& version) {
    gvHW = version.hw;
    gvFW = version.fw;
    char text[64];
    std::snprintf(text, sizeof text, "HW:0x%02X\nFW:0x%02X\n", gvHW, gvFW);
    uart_write_file("ZKL_Mcode.txt", text);
    uart_save_module_settings();
    uart_status("Read ZKL", VAL_DK_GREEN);
    Hand_over_to_PVM();
    uart_end_scan();
}

// Moves to the next combination and re-opens the port with it.
void next_combination(void) {
    if (++gvBAUD_idx <= 3) {
        Set_COM_PORT_on_off(0);
        // The open takes its line settings from the panel's rings, not from gvBAUD_idx or
        // gvRTU_idx, so the ring must be set before the port is opened again.
        SetCtrlVal(gvCommu, COMMU_BAUD, gvBAUD_idx);
        Set_COM_PORT_on_off(1);
        uart_show_scan_step();
        return;
    }
    // The baud rates are used up and start over with the next framing: 115200 with N81 is followed
    // by 9600 with N82.
    gvBAUD_idx = 0;
    if (++gvRTU_idx <= 3) {
        Set_COM_PORT_on_off(0);
        SetCtrlVal(gvCommu, COMMU_BAUD, 0);
        SetCtrlVal(gvCommu, COMMU_FRAMING, gvRTU_idx);
        Set_COM_PORT_on_off(1);
        uart_show_scan_step();
        return;
    }
    gvRTU_idx = 0;
    ++gvID;
    SetCtrlVal(gvCommu, COMMU_ADDR, gvID);
    SetCtrlVal(gvCommu, COMMU_BAUD, 0);
    SetCtrlVal(gvCommu, COMMU_FRAMING, 0);
    Set_COM_PORT_on_off(1);  // the open closes the port number itself first
    // Address 255 is never tried, only reached after 254 has failed with all 16 settings. The
    // check follows the open because the open writes its own status and note, which would replace
    // these.
    if (gvID > kScanLastAddress) {
        uart_status("Scan No ZKL", VAL_RED);
        uart_note("no module answered at any address, baud rate and framing; last try: " +
                  Mobus_Last_Error_Text());
        uart_end_scan();
        return;
    }
    uart_show_scan_step();
}

}  // namespace

void uart_show_scan_step(void) {
    // An address takes 16 steps and a framing 4. Address 2, framing 1, baud index 2 gives 16 + 4 +
    // 2 + 1 = 23; address 254 with both indexes at 3 gives 4064, which equals kScanSteps.
    const int step = (gvID - 1) * 16 + gvRTU_idx * 4 + gvBAUD_idx + 1;
    const bool valid = gvBAUD_idx >= 0 && gvBAUD_idx <= 3 && gvRTU_idx >= 0 && gvRTU_idx <= 3;
    char text[96];
    std::snprintf(text, sizeof text, "Step %d of %d: ADDR %d, %ld, %s", step, kScanSteps, gvID,
                  valid ? kBaudRates[gvBAUD_idx] : 0L, valid ? kFramings[gvRTU_idx].text : "?");
    SetCtrlVal(gvCommu, COMMU_SCAN_IND, text);
    SetCtrlAttribute(gvCommu, COMMU_SCAN_IND, ATTR_VISIBLE, 1);
}

void uart_hide_scan_indicator(void) {
    SetCtrlAttribute(gvCommu, COMMU_SCAN_IND, ATTR_VISIBLE, 0);
}

void uart_end_scan(void) {
    SetCtrlAttribute(gvCommu, COMMU_SCAN_TIMER, ATTR_ENABLED, 0);
    Sync_Work_File("Com_Stat_Used.txt");  // the steps wrote it without waiting for the disk
    SetCtrlAttribute(gvCommu, COMMU_SCAN_TYPE, ATTR_DIMMED, 0);
    SetCtrlAttribute(gvCommu, COMMU_CONNECT, ATTR_DIMMED, 0);
    uart_hide_scan_indicator();
}

int T_Scan_COM_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    // A tick left over after the search ended, or an address the search never tries.
    if (gvID < 1 || gvID > kScanLastAddress) {
        uart_end_scan();
        return 0;
    }
    // The fast scan asks at the survey's short time-out and reads the answer as soon as it is
    // complete; the usual scan pauses and waits the port's time-out.
    ModuleVersion version;
    Bus_Module fast;
    const bool answered = gvFast_Scan
                              ? Bus_Survey_Address(gvID, gvSurvey_Timeout_ms / 1000.0, &fast) > 0
                              : Read_Module_Version(&version) >= 0;
    if (!answered)
        next_combination();
    else
        found_module(gvFast_Scan ? fast.version : version);
    return 0;
}

void Stop_Scan_on_Esc(void) {
    if (Stop_Survey_on_Esc()) return;
    int running = 0;
    if (GetCtrlAttribute(gvCommu, COMMU_SCAN_TIMER, ATTR_ENABLED, &running) < 0 || !running) return;
    Set_COM_PORT_on_off(0);
    uart_end_scan();
    Set_COM_PORT_on_off(1);
    uart_status("---", VAL_BLACK);
}
