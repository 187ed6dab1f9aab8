// The table of the configuration panel's pages and the page steps it names.
#include "cfg/ZKL_CFG_pages.h"

#include "cfg/ZKL_CFG_Cali.h"
#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

// Runs a control's callback as if the user had committed it.
void fire(int panel, int control, int eventData1 = 0, int eventData2 = 0) {
    int result = 0;
    CallCtrlCallback(panel, control, EVENT_COMMIT, eventData1, eventData2, &result);
}

void params_stop(void) {
    SetCtrlAttribute(gvCFG, CFG_PAGE_RW_TIMER, ATTR_ENABLED, 0);
}

// The Parameters page always opens with a fresh read of the current channel.
void params_shown(void) {
    Params_Show_Channel();
    int ctrl[2];
    search_Handle_Ctrl(ID_RD_ALL_BTN, ctrl);
    fire(ctrl[0], ctrl[1]);
}

// Output test, Tr read and automatic adjustment off, and a pending initialisation dropped: it
// must not reach whatever module answers next.
void others_stop(void) {
    SetCtrlVal(gvOther, OTHER_OP_AUTO, 0);
    SetCtrlAttribute(gvOther, OTHER_OP_INTERVAL, ATTR_DIMMED, 0);
    SetCtrlAttribute(gvOther, OTHER_OP_TIMER, ATTR_ENABLED, 0);
    gvOP_Pending = 0;  // an unwritten click, which a later auto switch toggle would write
    SetCtrlVal(gvOther, OTHER_TR_AUTO, 0);
    SetCtrlVal(gvOther, OTHER_TR_READ, 0);
    SetCtrlAttribute(gvOther, OTHER_TR_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(gvOther, OTHER_TR_AUTO_TIMER, ATTR_ENABLED, 0);
    Init_Stop();
}

// The channel table's commit on row 1, column gvChan selects the current channel.
void cali_shown(void) {
    fire(gvCali, CALI_TABLE, 1, gvChan);
}

const CFG_Page kPages[CFG_PAGES] = {
    {&gvCFG, params_stop, Params_Reset_State, params_shown, nullptr},
    {&gvAL, nullptr, Alarm_Reset_State, nullptr, nullptr},  // its queued command still runs
    {&gvOther, others_stop, Others_Reset_State, nullptr, Others_Tr_Off},  // Tr only while shown
    {&gvCali, Cali_Stop, Cali_Reset_State, cali_shown, nullptr},
};

}  // namespace

const CFG_Page* CFG_Page_info(int page) {
    return page >= 0 && page < CFG_PAGES ? &kPages[page] : nullptr;
}

void Params_Show_Channel(void) {
    SetCtrlIndex(gvCFG, CFG_PAGE_CHAN, gvChan - 1);
}

void Others_Tr_Off(void) {
    fire(gvOther, OTHER_TR_MODE);
}
