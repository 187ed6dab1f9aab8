// The PV monitor: its state, the menu commands of its panel and the registration of its
// callbacks.
#include "pvm/ZKL_PVM.h"

#include <cmath>
#include <string>

#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM_panel.h"

int gvlog_On = 0;                            // 1 while completed polling cycles are recorded
double gvPV_last[4] = {NAN, NAN, NAN, NAN};  // latest PV of Ch1..4 as a number, for the trend
static std::string gvPVM_Notes[3];           // link, record and MQTT notes of the red line
int gvPVM_Retry_Chan = 0;  // channel whose Tr or offset read failed on the last tick, or 0
int gvPVM_Tr_Failing = 0;  // 1 from a failed retry of Tr or its offset until both are read

void PVM_Reset_State(void) {
    gvlog_On = 0;
    for (double& v : gvPV_last) v = NAN;
    for (std::string& n : gvPVM_Notes) n.clear();
    gvPVM_Retry_Chan = 0;
    gvPVM_Tr_Failing = 0;
    PVM_Trend_Reset_State();
    PVM_MQTT_Reset_State();
}

void PVM_Set_Note(int slot, const std::string& text) {
    if (slot < 0 || slot > 2 || gvPVM_Notes[slot] == text) return;
    gvPVM_Notes[slot] = text;
    std::string line;
    for (const std::string& note : gvPVM_Notes) {
        if (note.empty()) continue;
        if (!line.empty()) line += "; ";
        line += note;
    }
    Set_Status(gvZKL_PVM, PVM_LOGMSG, line.c_str(), VAL_RED);
}

void PVM_register_callbacks(void) {
    RegisterCtrlCallback("T_PVM_F", T_PVM_F);
    RegisterMenuCallback("Menu_PV_log_F", Menu_PV_log_F);
    RegisterMenuCallback("Menu_OPEN_log_F", Menu_OPEN_log_F);
    RegisterMenuCallback("Menu_MQTT_F", Menu_MQTT_F);
    RegisterMenuCallback("PVM_Exit_F", PVM_Exit_F);
    RegisterMenuCallback("Rd_PV_F", Rd_PV_F);
    RegisterMenuCallback("PVM_Commu_F", PVM_Commu_F);
    RegisterCtrlCallback("PVM_Trend_Day_F", PVM_Trend_Day_F);
    RegisterCtrlCallback("PVM_Trend_Span_F", PVM_Trend_Span_F);
    RegisterCtrlCallback("PVM_Trend_Pause_F", PVM_Trend_Pause_F);
    RegisterCtrlCallback("PVM_Trend_Reset_F", PVM_Trend_Reset_F);
    RegisterCtrlCallback("PVM_Trend_Marker_F", PVM_Trend_Marker_F);
    RegisterCtrlCallback("PVM_Trend_Export_F", PVM_Trend_Export_F);
}

void PVM_Take_over(void) {
    PVM_Trend_Break();  // the module found may be another one: its trace starts afresh
    PVM_Set_Note(PVM_NOTE_LINK, "");  // and the last link failure is not its own
    SetPanelAttribute(gvZKL_PVM, ATTR_FLOATING, 1);
    DisplayPanel(gvZKL_PVM);
    int ctrl[2];
    if (search_Handle_Ctrl(ID_PVM_TIMER, ctrl) >= 0 && ctrl[0] >= 0)
        SetCtrlAttribute(ctrl[0], ctrl[1], ATTR_ENABLED, 1);
    if (search_Handle_Ctrl(ID_MENU_PVM_READ_START, ctrl) >= 0 && ctrl[0] >= 0)
        SetMenuBarAttribute(ctrl[0], ctrl[1], ATTR_CHECKED, 1);
    if (search_Handle_Ctrl(ID_MENU_PVM_READ_STOP, ctrl) >= 0 && ctrl[0] >= 0)
        SetMenuBarAttribute(ctrl[0], ctrl[1], ATTR_CHECKED, 0);
}

// Both "Read PV" items: the check mark tells which one is in force.
void Rd_PV_F(int, int menuItem, void*, int) {
    if (menuItem != PVM_MENU_READ_START && menuItem != PVM_MENU_READ_STOP) return;
    SetMenuBarAttribute(gvMenu_PVM, PVM_MENU_READ_START, ATTR_CHECKED, 0);
    SetMenuBarAttribute(gvMenu_PVM, PVM_MENU_READ_STOP, ATTR_CHECKED, 0);
    SetMenuBarAttribute(gvMenu_PVM, menuItem, ATTR_CHECKED, 1);
    if (menuItem == PVM_MENU_READ_START) {
        SetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_ENABLED, 1);
    } else {
        SetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_ENABLED, 0);
        for (int n = 1; n <= 4; ++n) Set_Status_Id(ID_PVM_STATUS(n), "---", VAL_WHITE);
        PVM_Set_Note(PVM_NOTE_LINK, "");  // no link in use, so nothing failing
    }
    PVM_Trend_Break();
    gvChan = 1;
    gvPVM_Retry_Chan = 0;
    gvPVM_Tr_Failing = 0;
}

void PVM_Commu_F(int, int, void*, int) {
    SetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_ENABLED, 0);
    PVM_Trend_Break();
    DisplayPanel(gvCommu);
    HidePanel(gvZKL_PVM);
}

void PVM_Exit_F(int, int, void*, int) {
    DiscardPanel(gvZKL_PVM);
    gQuit = 1;
}
