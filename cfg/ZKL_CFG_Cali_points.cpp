// Calibration page: the eight calibration points. Switching a point on puts the channel into the
// point's input type and starts the AD readings; switching it off stores the point after the
// next good reading.
#include <cstdio>
#include <string>

#include "cfg/ZKL_CFG_Cali.h"
#include "cfg/ZKL_CFG_Cali_state.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/field_check.h"
#include "model/registers.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

struct PointInfo {
    int type;       // input type code written to TYPE at switch-on
    int reference;  // value stored; -1: the reference field scaled by its decimals
};
constexpr PointInfo kPoints[CALI_POINTS] = {{2, 400}, {2, 2000}, {3, 0},  {3, 5000},
                                            {4, 0},   {4, 1000}, {5, -1}, {5, -1}};

constexpr double kGoodInterval = 0.75;
constexpr double kBadInterval = 3.0;

// Setting a running timer's interval restarts its countdown from the end of the tick: set it
// only when it changes, so good readings come every 0.75 s and not 0.75 s plus a transaction.
void set_ad_interval(double seconds) {
    double now = 0;
    GetCtrlAttribute(gvCali, CALI_AD_TIMER, ATTR_INTERVAL, &now);
    if (now != seconds) SetCtrlAttribute(gvCali, CALI_AD_TIMER, ATTR_INTERVAL, seconds);
}

int switch_of(int point) {
    return CALI_SW1 + point - 1;
}

void dim_others(int point, int dimmed) {
    for (int p = 1; p <= CALI_POINTS; ++p)
        if (p != point) SetCtrlAttribute(gvCali, switch_of(p), ATTR_DIMMED, dimmed);
}

// A store is still to come: its point was switched off and readings are running (or will run
// again after a channel pick or range command), or the store timer is about to write it.
bool store_pending(void) {
    if (Cali_Timer_Running(CALI_STORE_TIMER)) return true;
    return gvW_AD_on && (Cali_Timer_Running(CALI_AD_TIMER) || ADC_Reading);
}

void make_active(int point) {
    gvCali_point = point;
    gvAD_Ctrl = CALI_CNT1 + point - 1;
    gvVAL_Ctrl = Cali_Ref_Ctrl(point);
    gvCali_addr = REG_CALI(gvChan, point);
}

// Switch-on: the channel goes to the point's type, then the readings start.
void begin_point(int point) {
    make_active(point);
    dim_others(point, 1);
    Cali_Status("Reading AD", VAL_BLUE);
    const int type = kPoints[point - 1].type;
    if (Mobus_Write(REG_TYPE(gvChan), type, 0.1f) < 0) {
        Cali_Status("Error", VAL_RED);
        // No readings take the PV timer's place, so the live view goes on.
        CFG_Resume_PV();
        return;
    }
    Cali_Show_Type(type);
    Cali_Type_Written(gvChan, type);
    SetCtrlAttribute(gvCali, CALI_TYPE, ATTR_DIMMED, 1);
    Cali_Timer(CALI_AD_TIMER, 1);
    gvW_AD_on = 0;
}

void switch_off(int point) {
    if (point == gvCali_next) {
        // It never started: the pending store of the point before it goes on alone.
        gvCali_next = 0;
        dim_others(point, 0);
        return;
    }
    make_active(point);
    dim_others(point, 0);
    gvW_AD_on = 1;
    SetCtrlAttribute(gvCali, CALI_TYPE, ATTR_DIMMED, 0);
    // Without readings there is no store to wait for.
    if (!store_pending()) CFG_Resume_PV();
}

// The reference a store writes: 1 with *raw set, or -1 when the reference field of points 7
// and 8 holds what the register cannot (then *why names the range).
int reference_value(int point, int* raw, std::string* why) {
    const int fixed = kPoints[point - 1].reference;
    if (fixed >= 0) {
        *raw = fixed;
        return 1;
    }
    return Get_Field_Raw(gvCali, gvVAL_Ctrl, ROW_CALI, raw, why);
}

}  // namespace

int Cali_F(int, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int point = control - CALI_SW1 + 1;
    if (point < 1 || point > CALI_POINTS) return 0;
    CFG_Pause_PV();
    int on = 0;
    GetCtrlVal(gvCali, control, &on);
    if (!on) {
        switch_off(point);
    } else if (point != gvCali_point && store_pending()) {
        // The pending store belongs to the point switched off; this one waits for it, so the
        // store goes to its own register while the input is still at its own type.
        gvCali_next = point;
        dim_others(point, 1);
    } else {
        begin_point(point);
    }
    return 0;
}

int R_AD_Cnt_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    int count = 0;
    if (Mobus_Read(REG_AD(gvChan), 1, 0.1f, &count) < 0) {
        Cali_Status("Error", VAL_RED);
        set_ad_interval(kBadInterval);
        return 0;
    }
    if (gvAD_Ctrl) SetCtrlVal(gvCali, gvAD_Ctrl, To_Signed16(count));
    Cali_Status("OK", VAL_DK_GREEN);
    set_ad_interval(kGoodInterval);
    if (gvW_AD_on) {
        Cali_Timer(CALI_AD_TIMER, 0);
        Cali_Timer(CALI_STORE_TIMER, 1);
        gvW_AD_on = 0;
    }
    return 0;
}

int W_AD_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    Cali_Timer(CALI_STORE_TIMER, 0);
    Cali_Status("Writing", VAL_BLUE);
    int raw = 0;
    std::string why;
    if (gvCali_point >= 1 && reference_value(gvCali_point, &raw, &why) < 0)
        Cali_Status(why.c_str(), VAL_RED);  // nothing stored
    else if (gvCali_point < 1 || Mobus_Write(gvCali_addr, raw, 0.1f) < 0)
        Cali_Status("Error", VAL_RED);
    else {
        // A typed reference (points 7 and 8) shows what went out.
        if (kPoints[gvCali_point - 1].reference < 0)
            Show_Field_Raw(gvCali, gvVAL_Ctrl, ROW_CALI, raw);
        Cali_Status("OK", VAL_DK_GREEN);
    }
    if (gvCali_next) {
        // The point switched on meanwhile starts now (its type write, then its readings).
        const int next = gvCali_next;
        gvCali_next = 0;
        begin_point(next);
        return 0;
    }
    CFG_Resume_PV();
    return 0;
}

int Out_Cali_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Nothing is written: a store waiting for a reading, for its timer or for a range command
    // to end is dropped with the readings.
    Cali_Timer(CALI_AD_TIMER, 0);
    Cali_Timer(CALI_STORE_TIMER, 0);
    gvW_AD_on = 0;
    gvCali_next = 0;
    ADC_Reading = 0;
    SetCtrlAttribute(gvCali, CALI_TYPE, ATTR_DIMMED, 0);
    for (int p = 1; p <= CALI_POINTS; ++p) {
        SetCtrlAttribute(gvCali, switch_of(p), ATTR_DIMMED, 0);
        SetCtrlVal(gvCali, switch_of(p), 0);
    }
    // The channel stays on the point's input type: say so, with the type it had, so that
    // "Set type" is not forgotten. Said once; the next load starts afresh.
    std::string changed;
    for (int c = 1; c <= 4; ++c) {
        const int was = gvCali_Type_Loaded[c], now = gvCali_Type_Now[c];
        if (was < 0 || now < 0 || was == now) continue;
        char text[48];
        std::snprintf(text, sizeof text, "%sCH%d TYPE %d (was %d)", changed.empty() ? "" : ", ", c,
                      now, was);
        changed += text;
        gvCali_Type_Loaded[c] = gvCali_Type_Now[c] = -1;
    }
    if (!changed.empty()) Cali_Status(changed.c_str(), VAL_RED);
    CFG_Resume_PV();
    return 0;
}
