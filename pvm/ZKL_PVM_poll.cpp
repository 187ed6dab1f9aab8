// The poll tick: one channel per tick, cycling over the four channels.
#include <cmath>
#include <cstdio>
#include <string>

#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/panels.h"
#include "model/pv_values.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"

namespace {

const double kGoodInterval = 0.75;  // seconds to the next tick after a complete one
const double kBadInterval = 2.0;    // after a failure

int read_reg(int reg, int* value) {
    return Mobus_Read(reg, 1, 0.1f, value);
}

void show_status(int n, const char* text, int color) {
    Set_Status_Id(ID_PVM_STATUS(n), text, color);
}

// Why this tick failed, on the panel's red line, named by what was being read.
void show_link_failure(const std::string& what) {
    PVM_Set_Note(PVM_NOTE_LINK, what + ": " + Mobus_Last_Error_Text());
}

void set_interval(double seconds) {
    SetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_INTERVAL, seconds);
}

// Channel 4 closes a cycle; with logging on that cycle becomes one record line.
void advance_channel(int ok) {
    if (gvChan == 4) {
        gvChan = 1;
        const bool recorded = gvlog_On && PV_Record(ok) > 0;
        PVM_MQTT_Cycle(ok);
        PVM_Trend_Cycle(ok, recorded);
    } else {
        ++gvChan;
    }
}

}  // namespace

namespace {

// A value not refreshed by the latest tick stays on show in red, so it never passes for current.
void mark_fresh(int id, bool fresh) {
    Set_Ctrl_Attribute(id, ATTR_TEXT_COLOR, fresh ? VAL_BLACK : VAL_RED);
}

}  // namespace

int T_PVM_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    PVM_MQTT_Tick();
    if (gvChan < 1 || gvChan > 4) gvChan = 1;  // shared with the configuration panel
    const int n = gvChan;
    PVM_Trend_Tick_Start();
    int dp = 0, pv = 0, aux = 0, tr = 0, offset = 0;

    if (read_reg(REG_DP(n), &dp) < 0 || read_reg(REG_PV(n), &pv) < 0) {
        show_status(n, "NG", VAL_RED);
        Set_Status_Id(ID_PVM_PV(n), "RxNG", VAL_RED);
        show_link_failure("CH" + std::to_string(n));
        PVM_MQTT_Channel(n, false, 0, 0, false, 0);
        gvPV_last[n - 1] = NAN;
        mark_fresh(ID_PVM_AUX(n), false);
        mark_fresh(ID_PVM_TR, false);
        mark_fresh(ID_PVM_TR_OFFSET, false);
        gvPVM_Retry_Chan = 0;
        advance_channel(0);
        set_interval(kBadInterval);
        PVM_Trend_Plot();
        return 0;
    }

    std::string text;
    if (Make_PV_text(pv, dp, &text)) Set_String(ID_PVM_PV(n), text.c_str());
    Set_Ctrl_Attribute(ID_PVM_PV(n), ATTR_TEXT_COLOR, VAL_BLACK);
    gvPV_last[n - 1] = PV_value(pv, dp);
    if (dp >= 0 && dp <= 3) SetStripChartTraceDecimals(gvZKL_PVM, PVM_TREND, n - 1, dp);

    const bool aux_read = read_reg(REG_AUX(n), &aux) >= 0;
    if (aux_read) Set_float_Value(ID_PVM_AUX(n), aux / 10.0f);
    PVM_MQTT_Channel(n, dp >= 0 && dp <= 3, pv, dp, aux_read, aux);
    mark_fresh(ID_PVM_AUX(n), aux_read);

    const bool tr_read = read_reg(REG_TR, &tr) >= 0;
    if (tr_read) Set_float_Value(ID_PVM_TR, tr / 10.0f);
    mark_fresh(ID_PVM_TR, tr_read);
    const bool offset_read = tr_read && read_reg(REG_TR_OFFSET, &offset) >= 0;
    if (offset_read) Set_float_Value(ID_PVM_TR_OFFSET, Raw_To_Scaled(offset, 1));
    mark_fresh(ID_PVM_TR_OFFSET, offset_read);

    if (offset_read) {
        show_status(n, "OK", VAL_GREEN);
        gvPVM_Retry_Chan = 0;
        gvPVM_Tr_Failing = 0;
        PVM_Set_Note(PVM_NOTE_LINK, "");
        set_interval(kGoodInterval);
        advance_channel(1);
        PVM_Trend_Plot();
        return 0;
    }

    // Tr or its offset unreadable: the configuration panel's status says so, and so does this
    // channel's own status, since its tick did not complete. The same channel is tried once
    // more; failing again, it counts as a failed tick and the cycle goes on, so the other
    // channels and the record line are not held up by one register. A failure that outlasted
    // its retry is not retried again until Tr and its offset have been read.
    Set_Status(gvZKL_CFG, CFG_STATUS, "NG", VAL_RED);
    show_status(n, "NG", VAL_RED);
    show_link_failure("Tr");
    set_interval(kBadInterval);
    if (gvPVM_Retry_Chan == n || gvPVM_Tr_Failing) {
        gvPVM_Retry_Chan = 0;
        gvPVM_Tr_Failing = 1;
        advance_channel(0);
    } else {
        gvPVM_Retry_Chan = n;
    }
    PVM_Trend_Plot();
    return 0;
}
