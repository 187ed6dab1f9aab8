// Start-up, the three top-level panels and the event loop.
#include "app/main.h"

#include <cstdio>
#include <string>

#include "app/CFG_nav.h"
#include "app/Menu.h"
#include "app/panel_check.h"
#include "bus/ZKL_BUS.h"
#include "cfg/ZKL_CFG.h"
#include "cfg/ZKL_CFG_pages.h"
#include "modbus/Modbus.h"
#include "model/panels.h"
#include "model/work_files.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "snap/ZKL_SNAP.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

// Panel files are named by their path below the program files ("ui/UART.uir"), in the order
// they load.
const char* const kPanelFiles[] = {"ui/UART.uir", "ui/ZKL_PVM.uir", "ui/ZKL_CFG.uir"};

int cannot_load(const char* name, int result) {
    Report_Panel_Fault("Cannot load the panel " + Program_File_Path(name) + ":\n" +
                       UiLastErrorText());
    return result;
}

int load_one(const char* name, int* handle) {
    *handle = LoadPanel(0, Program_File_Path(name).c_str(), 1);
    return *handle >= 0 ? 0 : cannot_load(name, *handle);
}

// A panel file that loaded without a part the program needs is as unusable as a missing one.
int part_missing(const char* name, const std::string& part, int result) {
    Report_Panel_Fault("The panel " + Program_File_Path(name) + " has no " + part + ".");
    return result;
}

// A row opened in the bus view: that address becomes the slave of every transaction, and the
// PV monitor takes it over as after a direct connection.
void open_bus_module(int address) {
    gvID = address;
    SetCtrlVal(gvCommu, COMMU_ADDR, address);
    Hand_over_to_PVM();
}

void open_bus_view(const std::vector<Bus_Module>& modules) {
    Bus_View_Open(modules);
}

}  // namespace

void Reset_Tool_State(void) {
    Reset_Shared_State();
    UART_Reset_State();
    PVM_Reset_State();
    Bus_Reset_State();
    for (int page = 0; page < CFG_PAGES; ++page) CFG_Page_info(page)->reset();
    Snap_Reset_State();
}

int Load_All_Panels(void) {
    const int r = Load_First_Panels();
    return r < 0 ? r : Load_Later_Panels();
}

int Load_First_Panels(void) {
    RegisterPanelCallback("Commu_F", Commu_F);
    RegisterPanelCallback("ZKL_PVM_F", ZKL_PVM_F);
    UART_register_callbacks();
    UART_On_Hand_over(PVM_Take_over);
    UART_On_Bus_View(open_bus_view);
    Bus_register_callbacks();
    Bus_On_Open_Module(open_bus_module);
    Bus_On_Turn(PVM_MQTT_Module);
    PVM_register_callbacks();
    CFG_register_callbacks();
    CFG_nav_register_callbacks();
    Menu_register_callbacks();
    Snap_register_callbacks();

    // A panel that cannot be loaded leaves the tool without a window: say which and stop. A
    // file that is missing or cannot be read is told before any window shows, as is a
    // communication panel that lacks a control; the others load once that panel is painted.
    int r;
    for (const char* name : kPanelFiles)
        if ((r = CheckPanelFile(Program_File_Path(name).c_str())) < 0) return cannot_load(name, r);
    if ((r = load_one(kPanelFiles[0], &gvCommu)) < 0) return r;
    return Check_Panel_Controls(gvCommu);
}

int Load_Later_Panels(void) {
    int r;
    if ((r = load_one(kPanelFiles[1], &gvZKL_PVM)) < 0) return r;
    gvMenu_PVM = GetPanelMenuBar(gvZKL_PVM);
    if (gvMenu_PVM < 0) return part_missing("ui/ZKL_PVM.uir", "menu bar", gvMenu_PVM);
    if ((r = load_one(kPanelFiles[2], &gvZKL_CFG)) < 0) return r;
    gvMenu_CFG = GetPanelMenuBar(gvZKL_CFG);
    if (gvMenu_CFG < 0) return part_missing("ui/ZKL_CFG.uir", "menu bar", gvMenu_CFG);
    for (int i = 0; i < CFG_PAGES; i++) {
        if ((r = GetPanelHandleFromTabPage(gvZKL_CFG, CFG_TAB, i, CFG_Page_info(i)->handle)) < 0)
            return part_missing("ui/ZKL_CFG.uir", "tab page " + std::to_string(i), r);
    }
    return Check_Panel_Controls();
}

void Commu_initial(void) {
    SetPanelAttribute(gvCommu, ATTR_FLOATING, 1);

    Get_Windows_Device_info("All_DEV.txt");
    ComPort_ToList();

    Set_COM_PORT_on_off(Get_Used_ComStat());

    int scan_type = 0;
    if (Read_Work_Int("Scan_type_Used.txt", &scan_type) >= 0)
        SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, scan_type);
    UART_Survey_initial();

    // A saved address outside the field's range would become the slave of every request; such a
    // file counts as unreadable.
    int shown = 0, id = 0, wrong = 1;
    GetCtrlVal(gvCommu, COMMU_ADDR, &shown);
    if (Read_Work_Int("ZKL_ID.txt", &id) >= 0 && SetCtrlVal(gvCommu, COMMU_ADDR, id) >= 0 &&
        GetCtrlAttribute(gvCommu, COMMU_ADDR, ATTR_OUT_OF_RANGE, &wrong) >= 0 && !wrong) {
        gvID = id;
    } else {
        SetCtrlVal(gvCommu, COMMU_ADDR, shown);
        gvID = shown;
    }

    Lang_initial();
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
