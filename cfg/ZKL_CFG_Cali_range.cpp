// Calibration page: writing the range values (one as its field is committed, or all six to every
// ticked channel) and the input type of the type ring.
#include <string>

#include "cfg/ZKL_CFG_Cali.h"
#include "cfg/ZKL_CFG_Cali_state.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/field_check.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "platform/ui.h"

namespace {

enum { kNone = 0, kOneRange = 1, kAllRanges = 2 };

// Range register k (0..5) of a committed range field; -1 for any other control.
int range_of_field(int control) {
    for (int k = 0; k < CALI_RANGES; ++k)
        if (Cali_Ref_Ctrl(k + 1) == control) return k;
    return -1;
}

// Range field k as its register holds it: 1 with *raw set, or -1 (*why naming the range) when
// the register cannot hold it.
int range_value(int k, int* raw, std::string* why) {
    return Get_Field_Raw_Id(ID_CALI_REF(k + 1), ROW_RANGE, raw, why);
}

// 1 when every range field can go out; else -1 and *why names the first that cannot.
int check_ranges(std::string* why) {
    int raw = 0;
    for (int k = 0; k < CALI_RANGES; ++k)
        if (range_value(k, &raw, why) < 0) return -1;
    return 1;
}

// Every range field into every ticked channel; a failed write does not stop the others.
// Returns -1 when any write failed.
int write_all_ranges(void) {
    int result = 1;
    for (int n = 1; n <= 4; ++n) {
        if (!Get_int_Value(ID_CALI_CH_BOX(n))) continue;
        for (int k = 0; k < CALI_RANGES; ++k) {
            int raw = 0;
            range_value(k, &raw, nullptr);
            if (Mobus_Write(REG_RANGE(n, k), raw, 0.1f) < 0)
                result = -1;
            else
                Show_Field_Raw_Id(ID_CALI_REF(k + 1), ROW_RANGE, raw);
        }
    }
    return result;
}

}  // namespace

int VAL_F(int, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int k = range_of_field(control);
    if (k < 0) return 0;
    // A range the register cannot hold is refused: nothing is queued, the status says why.
    int raw = 0;
    std::string why;
    if (range_value(k, &raw, &why) < 0) {
        Cali_Status(why.c_str(), VAL_RED);
        return 0;
    }
    CFG_Pause_PV();
    Cali_Pause_AD();
    gvW_range_addr = REG_RANGE(gvChan, k);
    gvW_range_data = raw;
    gvW_range_field = k;
    Cali_Timer(CALI_RANGE_W_TIMER, 1);
    gvW_range_state = kOneRange;
    return 0;
}

int btn_W_range_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    std::string why;
    if (check_ranges(&why) < 0) {
        Cali_Status(why.c_str(), VAL_RED);
        return 0;
    }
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
        if (Mobus_Write(gvW_range_addr, gvW_range_data, 0.1f) < 0) {
            Cali_Status("Error", VAL_RED);
        } else {
            // The field shows what went out.
            Show_Field_Raw_Id(ID_CALI_REF(gvW_range_field + 1), ROW_RANGE, gvW_range_data);
            Cali_Status("OK", VAL_DK_GREEN);
        }
    } else if (gvW_range_state == kAllRanges) {
        std::string why;
        Cali_Status("Set all range", VAL_BLUE);
        if (check_ranges(&why) < 0) {  // changed since the press
            Cali_Status(why.c_str(), VAL_RED);
        } else {
            // The ranges as they were go to the undo history first; a write goes on without.
            Snapshot_before_write(SNAP_BIT(SNAP_RANGES), "set-all-range", nullptr, &why);
            if (write_all_ranges() < 0)
                Cali_Status("Error", VAL_RED);
            else
                Cali_Status("OK", VAL_DK_GREEN);
        }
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
