// The connect button: a direct version check or the start of a scan, and the hand-over to the
// PV monitor that both end in.
#include <string>

#include "cfg/ZKL_CFG.h"
#include "modbus/Modbus.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"
#include "uart/UART_panel.h"

namespace {

void start_scan(void) {
    SetCtrlAttribute(gvCommu, COMMU_SCAN_TYPE, ATTR_DIMMED, 1);
    SetCtrlAttribute(gvCommu, COMMU_CONNECT, ATTR_DIMMED, 1);
    // The port is closed before the combination changes; the open below then finds globals and
    // fields both at address 1, 9600, N81.
    Set_COM_PORT_on_off(0);
    gvID = 1;
    gvBAUD_idx = 0;
    gvRTU_idx = 0;
    SetCtrlVal(gvCommu, COMMU_ADDR, gvID);
    SetCtrlVal(gvCommu, COMMU_BAUD, gvBAUD_idx);
    SetCtrlVal(gvCommu, COMMU_FRAMING, gvRTU_idx);
    uart_show_scan_step();
    Set_COM_PORT_on_off(1);
    SetCtrlAttribute(gvCommu, COMMU_SCAN_TIMER, ATTR_ENABLED, 1);
    // Set after the open, because opening the port writes its own "Open COM..." status, which
    // would replace this text.
    uart_status("Scaning ADDR & BAUD", VAL_BLUE);
}

void connect_directly(void) {
    if (Read_FW_Version() < 0) {
        uart_status("Read FW Error", VAL_RED);
        uart_note_request_failure("slave " + std::to_string(gvID) +
                                  " answered, but not as a ZKL module (hardware code 0x15)");
        return;
    }
    uart_status("Read FW OK", VAL_DK_GREEN);
    uart_note("");
    // The address that answered stays when the field holds one outside its range.
    int address = 0;
    if (Get_Field_Raw(gvCommu, COMMU_ADDR, FR_COMMU_ADDRESS, &address, nullptr) > 0) gvID = address;
    GetCtrlVal(gvCommu, COMMU_BAUD, &gvBAUD_idx);
    GetCtrlVal(gvCommu, COMMU_FRAMING, &gvRTU_idx);
    uart_save_module_settings();
    Hand_over_to_PVM();
}

}  // namespace

namespace {

void (*gHand_over_F)(void) = nullptr;  // the PV monitor's half, set by UART_On_Hand_over

}  // namespace

void UART_On_Hand_over(void (*take_over)(void)) {
    gHand_over_F = take_over;
}

void Hand_over_to_PVM(void) {
    gvChan = 1;
    gvAL_idx = 1;
    if (gHand_over_F) gHand_over_F();
    HidePanel(gvCommu);
}

int Into_form_F(int, int, int event, void*, int, int) {
    // Without this check, other events sent to the button would also start a scan or a connection.
    if (event != EVENT_COMMIT) return 0;
    int scan_type = 0;
    GetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, &scan_type);
    if (scan_type == 1)
        start_scan();
    else
        connect_directly();
    return 0;
}
