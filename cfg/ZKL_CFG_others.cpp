// The Test & Setting page: its globals, what its parts share and its callbacks.
#include "cfg/ZKL_CFG_others.h"

#include "cfg/ZKL_CFG_others_internal.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"

// Keeps the state of the Test & Setting page, binds its callbacks and offers common steps for its
// status line and for the panel's PV timer. Stopping that timer records nothing; resuming it goes
// by the panel's read switch instead.
int gvRUN_addr = 0;
int gvRUN_idx = 0;
int gvHOP_addr = 0;
int gvHOP_data = 0;
int gvOP_Pending = 0;
int gvOP_Auto_Stat = 1;
int gvOP_CH = 1;
int Tr = 0;

// Has to match the initial values above: gvOP_Auto_Stat and gvOP_CH go back to 1, not 0.
void Others_Reset_State(void) {
    gvRUN_addr = gvRUN_idx = gvHOP_addr = gvHOP_data = 0;
    gvOP_Pending = 0;
    gvOP_Auto_Stat = 1;
    gvOP_CH = 1;
    Tr = 0;
}

// Runs from CFG_register_callbacks, before the panel loads.
void Others_register_callbacks(void) {
    RegisterCtrlCallback("OP_TB_F", OP_TB_F);
    RegisterCtrlCallback("At_OP_btn_F", At_OP_btn_F);
    RegisterCtrlCallback("OP_Test_T_F", OP_Test_T_F);
    RegisterCtrlCallback("SN_W_F", SN_W_F);
    RegisterCtrlCallback("SN_R_F", SN_R_F);
    RegisterCtrlCallback("Set_Time_F", Set_Time_F);
    RegisterCtrlCallback("Tr_Auto_click_F", Tr_Auto_click_F);
    RegisterCtrlCallback("R_Tr_btn_F", R_Tr_btn_F);
    RegisterCtrlCallback("R_Tr_T_F", R_Tr_T_F);
    RegisterCtrlCallback("TRoffset_F", TRoffset_F);
    RegisterCtrlCallback("Auto_adj_Tr_btn_F", Auto_adj_Tr_btn_F);
    RegisterCtrlCallback("Auto_Tr_T_F", Auto_Tr_T_F);
    RegisterCtrlCallback("Temper_around_F", Temper_around_F);
    RegisterCtrlCallback("Init_Paras_btn_F", Init_Paras_btn_F);
    RegisterCtrlCallback("Init_T_F", Init_T_F);
}

void Other_Status(const char* text, int colour) {
    Set_Status(gvOther, OTHER_STATUS, text, colour);
}

void Other_Stop_PV(void) {
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 0);
}

// Takes the switch as it stands now, so if it was turned off during the pause the timer stays
// stopped.
void Other_Resume_PV(void) {
    int reading = 0;
    GetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, &reading);
    if (reading) SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 1);
}
