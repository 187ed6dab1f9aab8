// Small callbacks of the communication panel: picking a port, saving the slave address and the
// scan type.
#include <string>

#include "modbus/Modbus.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"
#include "uart/UART_panel.h"

namespace {

// A mouse pick on the list arrives as a release and then as a commit of the same click; the
// pick must open the port and connect once.
const double kSameClickSeconds = 0.5;

// True when this commit is the second half of the click just handled.
bool same_click(int event) {
    const bool pending = gvPickReleased;
    gvPickReleased = false;
    return event == EVENT_COMMIT && pending && ClockNow() - gvPickReleasedAt < kSameClickSeconds;
}

}  // namespace

int ListClick(int panel, int control, int event, void*, int, int) {
    if (same_click(event)) return 0;
    if (event != EVENT_COMMIT && event != EVENT_LEFT_CLICK_UP) return 0;
    int count = 0;
    GetNumListItems(panel, control, &count);
    if (count <= 0) {
        // An empty list has no port to take: going on would open whatever the field holds.
        MessagePopup("", "no COM port available");
        return 0;
    }
    int port = 0;
    if (GetCtrlVal(panel, control, &port) < 0) return 0;
    SetCtrlVal(gvCommu, COMMU_PORT_NUM, port);
    Set_COM_PORT_on_off(1);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    if (event == EVENT_LEFT_CLICK_UP) {
        gvPickReleased = true;
        gvPickReleasedAt = ClockNow();
    }
    return 0;
}

int ID_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // A typed address the field cannot hold is refused: the field shows it, the note says why.
    int address = 0;
    std::string range;
    if (Get_Field_Raw(panel, control, FR_COMMU_ADDRESS, &address, &range, "Address") < 0) {
        uart_note(range);
        return 0;
    }
    gvID = address;
    std::string why;
    if (Write_Saved_Address(gvID, &why) < 0) uart_note(why);
    return 0;
}

// A ring changes from the keyboard as well as by mouse; the release on the closed ring comes
// before a pick from its list, so the commit that follows the pick saves the new index.
int Scan_type_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_LEFT_CLICK_UP && event != EVENT_COMMIT) return 0;
    int index = 0;
    if (GetCtrlIndex(panel, control, &index) < 0) return 0;
    uart_write_file("Scan_type_Used.txt", std::to_string(index));
    return 0;
}
