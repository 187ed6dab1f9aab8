// Port discovery and connection: the globals the subsystem owns and the registration of the
// communication panel's callbacks.
#include "uart/UART.h"

#include <string>

#include "platform/ui.h"
#include "uart/UART_internal.h"

int gvBAUD_idx = 0;             // baud-rate index under test or last taken, 0..3
int gvRTU_idx = 0;              // framing index under test or last taken, 0..3
int gvHW = 0;                   // hardware code of the module the scan found
int gvFW = 0;                   // firmware code of the module the scan found
bool gvPickReleased = false;    // a port-list release was handled; its commit is still to come
double gvPickReleasedAt = 0.0;  // when that release was handled (seconds, platform/clock.h)
bool gvPortOpen = false;        // the port gvCOM is open, as far as this panel opened it
bool gvPortProbed = false;      // an inventory probe has closed that open port
std::string gvInventoryNote;    // first failure of the last inventory run, or empty

void UART_Reset_State(void) {
    gvBAUD_idx = gvRTU_idx = 0;
    gvHW = gvFW = 0;
    gvPickReleased = false;
    gvPickReleasedAt = 0.0;
    gvPortOpen = gvPortProbed = false;
    gvInventoryNote.clear();
    UART_Survey_Reset_State();
}

void UART_register_callbacks(void) {
    RegisterCtrlCallback("AutoScan", AutoScan);
    RegisterCtrlCallback("ComSet", ComSet);
    RegisterCtrlCallback("ListClick", ListClick);
    RegisterCtrlCallback("ID_F", ID_F);
    RegisterCtrlCallback("Scan_type_F", Scan_type_F);
    RegisterCtrlCallback("T_Scan_COM_F", T_Scan_COM_F);
    RegisterCtrlCallback("Into_form_F", Into_form_F);
    RegisterCtrlCallback("MOpti_btn_F", MOpti_btn_F);
    RegisterCtrlCallback("Sel_V_table_F", Sel_V_table_F);
    RegisterCtrlCallback("Sel_Ram_Flash_F", Sel_Ram_Flash_F);
    RegisterCtrlCallback("Survey_F", Survey_F);
    RegisterCtrlCallback("Survey_Timeout_F", Survey_Timeout_F);
    RegisterCtrlCallback("Fast_Scan_F", Fast_Scan_F);
    RegisterCtrlCallback("T_Survey_F", T_Survey_F);
    RegisterCtrlCallback("Bus_View_F", Bus_View_F);
}
