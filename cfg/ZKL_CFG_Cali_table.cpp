// Calibration page: choosing the channel in the channel table and loading its input type and
// range values.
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

enum { kMarked = 0xFFCC00, kUnmarked = 0xECE9D8 };

}  // namespace

// A pick only marks the channel and arms the range timer; R_HL_value_F does the Modbus reads at
// its tick and ends both pauses made here.
int TABLE_F(int, int, int event, void*, int, int column) {
    if (event != EVENT_COMMIT || column < 1 || column > 4) return 0;
    CFG_Pause_PV();
    Cali_Pause_AD();
    gvChan = column;
    for (int c = 1; c <= 4; ++c)
        SetTableCellAttribute(gvCali, CALI_TABLE, MakePoint(c, 1), ATTR_TEXT_BGCOLOR,
                              c == gvChan ? kMarked : kUnmarked);
    // Only the picked channel stays ticked, so "set all ranges" writes to no other channel until
    // the user ticks one.
    for (int n = 1; n <= 4; ++n) Set_int_Value(ID_CALI_CH_BOX(n), 0);
    Set_int_Value(ID_CALI_CH_BOX(gvChan), 1);
    Cali_Timer(CALI_RANGE_R_TIMER, 1);
    return 0;
}

int R_HL_value_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    // One read per pick, even a failed one. Cali_Resume_AD below also needs this timer off, as it
    // waits for a pending range read.
    Cali_Timer(CALI_RANGE_R_TIMER, 0);
    Cali_Status("Read HL", VAL_BLUE);
    int type = 0;
    int ranges[CALI_RANGES] = {};
    if (Mobus_Read(REG_TYPE(gvChan), 1, 0.1f, &type) < 0) {
        Cali_Status("Error", VAL_RED);
    } else {
        Cali_Show_Type(type);
        Cali_Type_Read(gvChan, type);
        // One request fetches all six ranges; if it fails, the fields keep their old values beside
        // the new type.
        if (Mobus_Read(REG_RANGE(gvChan, 0), CALI_RANGES, 0.1f, ranges) < 0) {
            Cali_Status("Error", VAL_RED);
        } else {
            // Two decimals: a raw 1234 shows as 12.34.
            for (int k = 0; k < CALI_RANGES; ++k)
                Set_double_Value(ID_CALI_REF(k + 1), Raw_To_Scaled(ranges[k], CALI_RANGE_DECIMALS));
            Cali_Status("OK", VAL_DK_GREEN);
        }
    }
    // Reached after failed reads too, so an error leaves neither timer paused.
    CFG_Resume_PV();
    Cali_Resume_AD();
    return 0;
}
