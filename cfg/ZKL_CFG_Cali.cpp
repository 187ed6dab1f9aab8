// The Calibration page: its globals, its callbacks' registration and the steps its three parts
// share.
#include "cfg/ZKL_CFG_Cali.h"

#include <cstdlib>
#include <string>

#include "cfg/ZKL_CFG_Cali_state.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"

int gvAD_Ctrl = 0;
int gvVAL_Ctrl = 0;
int gvCali_addr = 0;
int gvCali_point = 0;
int gvW_AD_on = 0;
int gvCali_next = 0;
int ADC_Reading = 0;
int gvW_range_state = 0;
int gvW_range_addr = 0;
int gvW_range_data = 0;
int gvW_range_field = 0;
int gvCali_Type_Loaded[5] = {-1, -1, -1, -1, -1};
int gvCali_Type_Now[5] = {-1, -1, -1, -1, -1};

void Cali_register_callbacks(void) {
    RegisterCtrlCallback("TABLE_F", TABLE_F);
    RegisterCtrlCallback("R_HL_value_F", R_HL_value_F);
    RegisterCtrlCallback("Cali_F", Cali_F);
    RegisterCtrlCallback("R_AD_Cnt_F", R_AD_Cnt_F);
    RegisterCtrlCallback("W_AD_F", W_AD_F);
    RegisterCtrlCallback("Out_Cali_F", Out_Cali_F);
    RegisterCtrlCallback("VAL_F", VAL_F);
    RegisterCtrlCallback("btn_W_range_F", btn_W_range_F);
    RegisterCtrlCallback("T_Set_Range_F", T_Set_Range_F);
    RegisterCtrlCallback("Cali_type_Set_F", Cali_type_Set_F);
    RegisterCtrlCallback("T_W_Type_F", T_W_Type_F);
}

void Cali_Reset_State(void) {
    gvAD_Ctrl = gvVAL_Ctrl = gvCali_addr = gvCali_point = 0;
    gvW_AD_on = gvCali_next = ADC_Reading = 0;
    gvW_range_state = gvW_range_addr = gvW_range_data = gvW_range_field = 0;
    for (int c = 0; c < 5; ++c) gvCali_Type_Loaded[c] = gvCali_Type_Now[c] = -1;
}

void Cali_Type_Read(int channel, int code) {
    if (channel < 1 || channel > 4) return;
    // A reload during calibration reads the point's type: the channel's own stays known.
    if (gvCali_Type_Loaded[channel] < 0 || gvCali_Type_Now[channel] == gvCali_Type_Loaded[channel])
        gvCali_Type_Loaded[channel] = code;
    gvCali_Type_Now[channel] = code;
}

void Cali_Type_Written(int channel, int code) {
    if (channel >= 1 && channel <= 4) gvCali_Type_Now[channel] = code;
}

void Cali_Type_Set(int channel, int code) {
    if (channel < 1 || channel > 4) return;
    gvCali_Type_Loaded[channel] = gvCali_Type_Now[channel] = code;
}

void Cali_Stop(void) {
    Cali_Timer(CALI_AD_TIMER, 0);
    Cali_Timer(CALI_STORE_TIMER, 0);
    ADC_Reading = 0;
}

void Cali_Status(const char* text, int colour) {
    Set_Status(gvCali, CALI_STATUS, text, colour);
}

void Cali_Timer(int control, int on) {
    SetCtrlAttribute(gvCali, control, ATTR_ENABLED, on);
}

int Cali_Timer_Running(int control) {
    int on = 0;
    GetCtrlAttribute(gvCali, control, ATTR_ENABLED, &on);
    return on;
}

// A second pause while the timer is already stopped keeps what the first one saw: the readings
// that ran before the first pause still have to come back.
void Cali_Pause_AD(void) {
    if (Cali_Timer_Running(CALI_AD_TIMER)) ADC_Reading = 1;
    Cali_Timer(CALI_AD_TIMER, 0);
}

void Cali_Resume_AD(void) {
    if (!ADC_Reading) return;
    if (Cali_Timer_Running(CALI_RANGE_R_TIMER) || Cali_Timer_Running(CALI_RANGE_W_TIMER)) return;
    ADC_Reading = 0;
    Cali_Timer(CALI_AD_TIMER, 1);
}

// The ring's items are labelled with their codes in rising order; a new code goes where it
// belongs, so the ring stays in order whatever the modules report.
void Cali_Show_Type(int code) {
    code &= 0xFFFF;
    if (SetCtrlVal(gvCali, CALI_TYPE, code) >= 0) return;
    int count = 0;
    GetNumListItems(gvCali, CALI_TYPE, &count);
    int at = count;
    for (int i = 0; i < count; ++i) {
        std::string label;
        GetLabelFromIndex(gvCali, CALI_TYPE, i, &label);
        if (std::atoi(label.c_str()) > code) {
            at = i;
            break;
        }
    }
    InsertListItem(gvCali, CALI_TYPE, at, std::to_string(code).c_str(), code);
    SetCtrlVal(gvCali, CALI_TYPE, code);
}

int Cali_Ref_Ctrl(int point) {
    if (point == 7) return CALI_REF7;
    if (point == 8) return CALI_REF8;
    int ctrl[2] = {0, 0};
    search_Handle_Ctrl(ID_CALI_REF(point), ctrl);
    return ctrl[1];
}
