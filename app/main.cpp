// Start-up, the three top-level panels and the event loop.
#include "app/main.h"

#include <cstdio>
#include <string>

#include "cfg/ZKL_CFG.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

int gvCommu = 0;     // communication panel
int gvZKL_PVM = 0;   // PV monitor panel
int gvZKL_CFG = 0;   // configuration panel
int gvMenu_PVM = 0;  // menu bar of the PV monitor
int gvMenu_CFG = 0;  // menu bar of the configuration panel
int gvCFG = 0;       // page 0: Parameters
int gvAL = 0;        // page 1: Alarm & Commu.
int gvOther = 0;     // page 2: Test & Setting
int gvCali = 0;      // page 3: Calibration
int gQuit = 0;       // 1 ends the event loop

namespace {

const int kTabControl = 2;  // tab control of the configuration panel

int load_one(const char* path, int* handle) {
    *handle = LoadPanel(0, path, 1);
    if (*handle >= 0) return 0;
    const std::string why = UiLastErrorText();
    MessagePopup("ZKL Configuration",
                 ("Cannot load the panel " + std::string(path) + ":\n" + why).c_str());
    return *handle;
}

// A panel file that loaded without a part the program needs is as unusable as a missing one.
int part_missing(const char* path, const std::string& part, int result) {
    MessagePopup("ZKL Configuration",
                 ("The panel " + std::string(path) + " has no " + part + ".").c_str());
    return result;
}

// Reads one "%d" number from a working file; false when the file is missing or holds none.
bool read_int_file(const char* name, int* value) {
    FILE* f = std::fopen(name, "r");
    if (!f) return false;
    const bool ok = std::fscanf(f, "%d\n", value) == 1;
    std::fclose(f);
    return ok;
}

}  // namespace

int Load_All_Panels(void) {
    RegisterPanelCallback("Commu_F", Commu_F);
    RegisterPanelCallback("ZKL_PVM_F", ZKL_PVM_F);
    UART_register_callbacks();
    PVM_register_callbacks();
    CFG_register_callbacks();

    // A panel that cannot be loaded leaves the tool without a window: say which and stop.
    int r;
    if ((r = load_one("../ui/UART.uir", &gvCommu)) < 0) return r;
    if ((r = load_one("../ui/ZKL_PVM.uir", &gvZKL_PVM)) < 0) return r;
    if ((r = load_one("../ui/ZKL_CFG.uir", &gvZKL_CFG)) < 0) return r;

    gvMenu_PVM = GetPanelMenuBar(gvZKL_PVM);
    if (gvMenu_PVM < 0) return part_missing("../ui/ZKL_PVM.uir", "menu bar", gvMenu_PVM);
    gvMenu_CFG = GetPanelMenuBar(gvZKL_CFG);
    if (gvMenu_CFG < 0) return part_missing("../ui/ZKL_CFG.uir", "menu bar", gvMenu_CFG);
    int* const pages[] = {&gvCFG, &gvAL, &gvOther, &gvCali};
    for (int i = 0; i < 4; i++) {
        if ((r = GetPanelHandleFromTabPage(gvZKL_CFG, kTabControl, i, pages[i])) < 0)
            return part_missing("../ui/ZKL_CFG.uir", "tab page " + std::to_string(i), r);
    }
    return 0;
}

void Commu_initial(void) {
    SetPanelAttribute(gvCommu, ATTR_FLOATING, 1);

    Get_Windows_Device_info("All_DEV.txt");
    ComPort_ToList();

    Set_COM_PORT_on_off(Get_Used_ComStat());

    int scan_type = 0;
    if (read_int_file("Scan_type_Used.txt", &scan_type))
        SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, scan_type);

    // A saved address the field cannot hold would be clamped on the panel while every request
    // went to another slave; such a file counts as unreadable.
    int shown = 0, id = 0, held = 0;
    GetCtrlVal(gvCommu, COMMU_ADDR, &shown);
    if (read_int_file("ZKL_ID.txt", &id) && SetCtrlVal(gvCommu, COMMU_ADDR, id) >= 0 &&
        GetCtrlVal(gvCommu, COMMU_ADDR, &held) >= 0 && held == id) {
        gvID = id;
    } else {
        SetCtrlVal(gvCommu, COMMU_ADDR, shown);
        gvID = shown;
    }
}

// Each batch blocks until the next event or timer instead of sleeping a fixed time: the idle
// tool stays asleep, and a timer tick or a click is handled as soon as it is due.
int Run_Event_Loop(void) {
    while (!gQuit) WaitAndProcessSystemEvents();
    return 0;
}

int Commu_F(int panel, int event, void*, int eventData1, int) {
    if (event == EVENT_CLOSE) {
        DiscardPanel(panel);
        gQuit = 1;
    } else if (event == EVENT_KEYPRESS && eventData1 == VAL_ESC_VKEY) {
        Stop_Scan_on_Esc();
    }
    return 0;
}

int ZKL_PVM_F(int panel, int event, void*, int, int) {
    if (event == EVENT_CLOSE) {
        DiscardPanel(panel);
        gQuit = 1;
    }
    return 0;
}
