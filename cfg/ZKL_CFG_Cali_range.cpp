// Calibration page: writing the range values (one as its field is committed, or all six to every
// ticked channel) and the input type of the type ring.
#include "cfg/ZKL_CFG_Cali.h"
#include "cfg/ZKL_CFG_Cali_state.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

enum { kNone = 0, kOneRange = 1, kAllRanges = 2 };

// Range register k (0..5) of a committed range field; -1 for any other control.
int range_of_field(int control) {
    for (int k = 0; k < CALI_RANGES; ++k)
        if (Cali_Ref_Ctrl(k + 1) == control) return k;
    return -1;
}

int range_value(int k) {
    return Scaled_To_Raw(Get_double_Value(ID_CALI_REF(k + 1)), CALI_RANGE_DECIMALS);
}

// Every range field into every ticked channel; a failed write does not stop the others.
// Returns -1 when any write failed.
int write_all_ranges(void) {
    int result = 1;
    for (int n = 1; n <= 4; ++n) {
        if (!Get_int_Value(ID_CALI_CH_BOX(n))) continue;
        for (int k = 0; k < CALI_RANGES; ++k)
            if (Mobus_Write(REG_RANGE(n, k), range_value(k), 0.1f) < 0) result = -1;
    }
    return result;
}

}  // namespace

int VAL_F(int, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int k = range_of_field(control);
    if (k < 0) return 0;
    CFG_Pause_PV();
    Cali_Pause_AD();
    double value = 0;
    GetCtrlVal(gvCali, control, &value);
    gvW_range_addr = REG_RANGE(gvChan, k);
    gvW_range_data = Scaled_To_Raw(value, CALI_RANGE_DECIMALS);
    Cali_Timer(CALI_RANGE_W_TIMER, 1);
    gvW_range_state = kOneRange;
    return 0;
}

int btn_W_range_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    CFG_Pause_PV();
    Cali_Pause_AD();
    Cali_Timer(CALI_RANGE_W_TIMER, 1);
    gvW_range_state = kAllRanges;
    return 0;
}

int T_Set_Range_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    Cali_Timer(CALI_RANGE_W_TIMER, 0);
    if (gvW_range_state == kOneRange) {
        Cali_Status("Set range", VAL_BLUE);
        if (Mobus_Write(gvW_range_addr, gvW_range_data, 0.1f) < 0)
            Cali_Status("Error", VAL_RED);
        else
            Cali_Status("OK", VAL_DK_GREEN);
    } else if (gvW_range_state == kAllRanges) {
        Cali_Status("Set all range", VAL_BLUE);
        if (write_all_ranges() < 0)
            Cali_Status("Error", VAL_RED);
        else
            Cali_Status("OK", VAL_DK_GREEN);
    }
    gvW_range_state = kNone;
    CFG_Resume_PV();
    Cali_Resume_AD();
    return 0;
}

int Cali_type_Set_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    CFG_Pause_PV();
    Cali_Timer(CALI_TYPE_TIMER, 1);
    return 0;
}

int T_W_Type_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    Cali_Timer(CALI_TYPE_TIMER, 0);
    int code = 0;
    GetCtrlVal(gvCali, CALI_TYPE, &code);
    // A good write leaves the status as it was; the live view goes on either way.
    if (Mobus_Write(REG_TYPE(gvChan), code, 0.1f) < 0)
        Cali_Status("Error", VAL_RED);
    else
        Cali_Type_Set(gvChan, code);
    CFG_Resume_PV();
    return 0;
}
