// Opening the configuration panel from the PV monitor, switching its pages and closing it.
#include "app/CFG_nav.h"

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_pages.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/model.h"
#include "model/panels.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"

namespace {

const int kPageParameters = 0;

// Runs a control's callback as if the user had committed it. A control whose page has no
// callback for it yet simply does nothing.
void fire(int panel, int control) {
    int result = 0;
    CallCtrlCallback(panel, control, EVENT_COMMIT, 0, 0, &result);
}

void fire_id(int id) {
    int ctrl[2];
    search_Handle_Ctrl(id, ctrl);
    fire(ctrl[0], ctrl[1]);
}

void set_timer_id(int id, int enabled) {
    int ctrl[2];
    search_Handle_Ctrl(id, ctrl);
    SetCtrlAttribute(ctrl[0], ctrl[1], ATTR_ENABLED, enabled);
}

void check_menu_id(int id, int checked) {
    int ctrl[2];
    search_Handle_Ctrl(id, ctrl);
    SetMenuBarAttribute(ctrl[0], ctrl[1], ATTR_CHECKED, checked);
}

// The channel of a "Config" button; 0 for any other control.
int channel_of_button(int panel, int control) {
    for (int n = 1; n <= 4; ++n) {
        int ctrl[2];
        search_Handle_Ctrl(ID_PVM_CONFIG(n), ctrl);
        if (ctrl[0] == panel && ctrl[1] == control) return n;
    }
    return 0;
}

}  // namespace

void CFG_nav_register_callbacks(void) {
    RegisterCtrlCallback("btn_to_CFG_F", btn_to_CFG_F);
    RegisterCtrlCallback("TAB_F", TAB_F);
    RegisterPanelCallback("ZKL_CFG_F", ZKL_CFG_F);
}

int btn_to_CFG_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int channel = channel_of_button(panel, control);
    if (channel == 0) return 0;

    // 1. The PV monitor stops polling while the configuration panel talks to the module.
    set_timer_id(ID_PVM_TIMER, 0);
    PVM_Trend_Break();
    check_menu_id(ID_MENU_PVM_READ_START, 0);
    check_menu_id(ID_MENU_PVM_READ_STOP, 1);
    // 2, 3. The Parameters page of that channel, whose fields hold nothing read yet.
    gvChan = channel;
    Paras_Forget_Block();
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, kPageParameters);
    Params_Show_Channel();
    // 4. Tr mode switch: both Tr timers off, both Tr switches off.
    Others_Tr_Off();
    // 5. Read ID、BAUD: the one transaction made here, at once.
    fire_id(ID_RD_ID_BAUD_BTN);
    // 6. The ambient temperature saved last time (a missing file leaves the field as it is).
    Restore_Temper_around();
    // 7.
    SetPanelAttribute(gvZKL_CFG, ATTR_FLOATING, 1);
    // 8. The channel's parameters, queued on the Parameters page's timer.
    fire_id(ID_RD_ALL_BTN);
    // 9. The panel's own PV polling on.
    check_menu_id(ID_MENU_CFG_READ_START, 1);
    check_menu_id(ID_MENU_CFG_READ_STOP, 0);
    Set_int_Value(ID_CFG_PV_SWITCH, 1);
    fire_id(ID_CFG_PV_SWITCH);
    // 10. Alarm 1, queued on the Alarm & Commu. page's timer.
    gvAL_idx = 1;
    fire_id(ID_RD_ALARM_BTN);
    // 11.
    DisplayPanel(gvZKL_CFG);
    HidePanel(gvZKL_PVM);
    return 0;
}

int TAB_F(int, int, int event, void*, int, int) {
    if (event != EVENT_LEFT_CLICK_UP) return 0;
    int shown = 0;
    GetActiveTabPage(gvZKL_CFG, CFG_TAB, &shown);
    // First what the pages not shown stop (the Tr timers run only while their page is shown),
    // then what the page shown does.
    for (int page = 0; page < CFG_PAGES; ++page) {
        const CFG_Page* p = CFG_Page_info(page);
        if (page != shown && p->hidden) p->hidden();
    }
    if (const CFG_Page* p = CFG_Page_info(shown); p && p->shown) p->shown();
    return 0;
}

void CFG_Stop_Timers(void) {
    CFG_Live_Stop();
    for (int page = 0; page < CFG_PAGES; ++page)
        if (const CFG_Page* p = CFG_Page_info(page); p->stop) p->stop();
}

int ZKL_CFG_F(int, int event, void*, int, int) {
    if (event != EVENT_CLOSE) return 0;
    CFG_Stop_Timers();
    // Back to the PV monitor, polling again, with its menu mark where polling is.
    set_timer_id(ID_PVM_TIMER, 1);
    check_menu_id(ID_MENU_PVM_READ_START, 1);
    check_menu_id(ID_MENU_PVM_READ_STOP, 0);
    DisplayPanel(gvZKL_PVM);
    HidePanel(gvZKL_CFG);
    return 0;
}
