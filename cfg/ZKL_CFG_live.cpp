// The configuration panel's live view of the current channel (PV, auxiliary value, AD count,
// status bits, outputs) and its digital-output tester.
#include <string>

#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/model.h"
#include "model/panels.h"
#include "model/pv_values.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"

namespace {

// The automatic DO sequence: five writes (patterns 1, 2, 4, 8, 0) and a closing tick.
struct DoSequence {
    unsigned step;
    unsigned pattern;  // 4 bits
} DO = {0, 1};

// What the program last put into the DO switches. The switches follow the outputs the module
// reports as long as the user has not ticked them otherwise since, so "Set DO" never switches
// off an output the user did not touch. The panel starts with all four off.
int do_switches_set = 0;

// A failed DO write stays on the status field until the next DO action: the PV ticks that go
// on after it must not cover it with "OK".
bool do_failed = false;

const double kGoodInterval = 1.0;  // PV timer after a complete cycle
const double kBadInterval = 3.0;   // after a failed read
const int kLastWriteStep = 5;

void show(const char* text, int colour) {
    Set_Status(gvZKL_CFG, CFG_STATUS, text, colour);
}

void check_menu_id(int id, int checked) {
    int item[2];
    search_Handle_Ctrl(id, item);
    SetMenuBarAttribute(item[0], item[1], ATTR_CHECKED, checked);
}

void set_do_lamps(int bits) {
    for (int n = 1; n <= 4; ++n) Set_int_Value(ID_CFG_DO_LAMP(n), (bits >> (n - 1)) & 1);
}

int do_switches(void) {
    int bits = 0;
    for (int n = 0; n < 4; ++n) {
        int on = 0;
        GetCtrlVal(gvZKL_CFG, CFG_DO_SW1 + n, &on);
        if (on) bits |= 1 << n;
    }
    return bits;
}

void follow_outputs(int outputs) {
    if (do_switches() != do_switches_set) return;  // the user's ticks wait for "Set DO"
    for (int n = 0; n < 4; ++n) SetCtrlVal(gvZKL_CFG, CFG_DO_SW1 + n, (outputs >> n) & 1);
    do_switches_set = outputs & 0xF;
}

void stop_do_timer(void) {
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_TIMER, ATTR_ENABLED, 0);
}

void do_failure(void) {
    do_failed = true;
    show("NG", VAL_RED);
    stop_do_timer();
    CFG_Resume_PV();
}

// The DO switches and the step interval, dimmed while an automatic run owns the outputs.
void dim_do_controls(int dimmed) {
    for (int n = 0; n < 4; ++n) SetCtrlAttribute(gvZKL_CFG, CFG_DO_SW1 + n, ATTR_DIMMED, dimmed);
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_STEP, ATTR_DIMMED, dimmed);
}

// The PV text; a DP outside 0..3 divides by nothing, as the parameter fields do.
std::string pv_text(int raw, int dp) {
    std::string text;
    if (!Make_PV_text(raw, dp, &text)) Make_PV_text(raw, 0, &text);
    return text;
}

// One cycle of the live view; false at the first failed read (what came before stays shown).
bool read_live(int ch) {
    int pv = 0, ad = 0, aux = 0, status = 0, outputs = 0;
    if (Mobus_Read(REG_PV(ch), 1, 0.2f, &pv) < 0) return false;
    SetCtrlVal(gvZKL_CFG, CFG_PV, pv_text(pv, Get_int_Value(ID_PARA(PARAS_DP_OFFSET))).c_str());
    if (Mobus_Read(REG_AD(ch), 1, 0.1f, &ad) < 0) return false;
    SetCtrlVal(gvCali, CALI_LIVE, To_Signed16(ad));
    if (Mobus_Read(REG_AUX(ch), 1, 0.2f, &aux) < 0) return false;
    SetCtrlVal(gvZKL_CFG, CFG_AUX, (aux & 0xFFFF) / 10.0);
    if (Mobus_Read(REG_STATUS, 1, 0.1f, &status) < 0) return false;
    for (int bit = 0; bit < 4; ++bit) Set_int_Value(ID_CFG_LAMP(bit), (status >> bit) & 1);
    if (Mobus_Read(REG_DO, 1, 0.1f, &outputs) < 0) return false;
    set_do_lamps(outputs);
    follow_outputs(outputs);
    return true;
}

}  // namespace

void CFG_Live_Reset_State(void) {
    DO = {0, 1};
    do_switches_set = 0;
    do_failed = false;
}

void CFG_Pause_PV(void) {
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 0);
}

void CFG_Resume_PV(void) {
    if (Get_int_Value(ID_CFG_PV_SWITCH)) SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 1);
}

void CFG_Command_Done(int panel, int timer, int* pending) {
    SetCtrlAttribute(panel, timer, ATTR_ENABLED, 0);
    if (pending) *pending = 0;
    CFG_Resume_PV();
}

void CFG_Live_Stop(void) {
    SetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, 0);
    check_menu_id(ID_MENU_CFG_READ_START, 0);
    check_menu_id(ID_MENU_CFG_READ_STOP, 1);
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_TIMER, ATTR_ENABLED, 0);
}

int R_PV_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int on = Get_int_Value(ID_CFG_PV_SWITCH) ? 1 : 0;
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, on);
    check_menu_id(ID_MENU_CFG_READ_START, on);
    check_menu_id(ID_MENU_CFG_READ_STOP, !on);
    if (!on) show("---", VAL_BLACK);
    return 0;
}

int R_PV_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    const int ch = gvChan >= 1 && gvChan <= 4 ? gvChan : 1;
    const bool ok = read_live(ch);
    show(ok && !do_failed ? "OK" : "NG", ok && !do_failed ? VAL_DK_GREEN : VAL_RED);
    // Polling goes on at the slower rate until a whole cycle succeeds again.
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_INTERVAL, ok ? kGoodInterval : kBadInterval);
    return 0;
}

int DO_set_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    do_failed = false;
    CFG_Pause_PV();
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_TIMER, ATTR_ENABLED, 1);
    return 0;
}

int At_DO_btn_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // A step interval out of its range starts no run: the switch goes back off.
    int on = 0, tenths = 0;
    std::string why;
    GetCtrlVal(panel, control, &on);
    if (on && Get_Field_Raw(gvZKL_CFG, CFG_DO_STEP, FR_DO_STEP, &tenths, &why) < 0) {
        SetCtrlVal(panel, control, 0);
        show(why.c_str(), VAL_RED);
        return 0;
    }
    do_failed = false;
    CFG_Pause_PV();
    dim_do_controls(1);
    double step = 1.0;
    GetCtrlVal(gvZKL_CFG, CFG_DO_STEP, &step);
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_TIMER, ATTR_INTERVAL, step);
    DO = {0, 1};
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_TIMER, ATTR_ENABLED, 1);
    return 0;
}

int T_W_DO_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    int automatic = 0;
    GetCtrlVal(gvZKL_CFG, CFG_DO_AUTO, &automatic);
    if (automatic) {
        if (DO.step < kLastWriteStep) {
            set_do_lamps(0);
            // A failure stops the run where it is; the panel's PV reading goes on.
            if (Mobus_Write(REG_DO, static_cast<int>(DO.pattern), 0.2f) < 0) {
                do_failure();
                return 0;
            }
            if (DO.step < 4) Set_int_Value(ID_CFG_DO_LAMP(static_cast<int>(DO.step) + 1), 1);
            DO.pattern = (DO.pattern << 1) & 0xF;
        } else {
            set_do_lamps(0);
            dim_do_controls(0);
            SetCtrlVal(gvZKL_CFG, CFG_DO_AUTO, 0);
            stop_do_timer();
            CFG_Resume_PV();
        }
        ++DO.step;
        show("OK", VAL_DK_GREEN);
        return 0;
    }

    // The DO switches, once. This also ends a run whose auto switch was turned off; what the
    // run dimmed stays dimmed until an automatic run ends.
    const int bits = do_switches();
    stop_do_timer();
    if (Mobus_Write(REG_DO, bits, 0.1f) < 0) {
        do_failure();
        return 0;
    }
    set_do_lamps(bits);
    do_switches_set = bits;
    CFG_Resume_PV();
    show("OK", VAL_DK_GREEN);
    return 0;
}
