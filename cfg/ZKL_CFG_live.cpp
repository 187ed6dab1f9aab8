// The configuration panel's live view of the current channel (PV, auxiliary value, AD count,
// status bits, outputs) and its digital-output tester.
#include <string>

#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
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

// The DO switches and the step interval, dimmed while an automatic run owns the outputs.
void dim_do_controls(int dimmed) {
    for (int n = 0; n < 4; ++n) SetCtrlAttribute(gvZKL_CFG, CFG_DO_SW1 + n, ATTR_DIMMED, dimmed);
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_STEP, ATTR_DIMMED, dimmed);
}

void stop_do_timer(void) {
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_TIMER, ATTR_ENABLED, 0);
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
    return true;
}

}  // namespace

void CFG_Pause_PV(void) {
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 0);
}

void CFG_Resume_PV(void) {
    if (Get_int_Value(ID_CFG_PV_SWITCH)) SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 1);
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
    show(ok ? "OK" : "NG", ok ? VAL_DK_GREEN : VAL_RED);
    // Polling goes on at the slower rate until a whole cycle succeeds again.
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_INTERVAL, ok ? kGoodInterval : kBadInterval);
    return 0;
}

int DO_set_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    CFG_Pause_PV();
    SetCtrlAttribute(gvZKL_CFG, CFG_DO_TIMER, ATTR_ENABLED, 1);
    return 0;
}

int At_DO_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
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
            if (Mobus_Write(REG_DO, static_cast<int>(DO.pattern), 0.2f) < 0) {
                // The run stops where it is; the panel's PV reading must not stop with it.
                show("NG", VAL_RED);
                stop_do_timer();
                CFG_Resume_PV();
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

    // The DO switches, once. This also ends a run whose auto switch was turned off, so the
    // controls the run dimmed come back.
    int s[4] = {};
    for (int n = 0; n < 4; ++n) GetCtrlVal(gvZKL_CFG, CFG_DO_SW1 + n, &s[n]);
    const int bits = (s[0] ? 1 : 0) | (s[1] ? 2 : 0) | (s[2] ? 4 : 0) | (s[3] ? 8 : 0);
    stop_do_timer();
    dim_do_controls(0);
    if (Mobus_Write(REG_DO, bits, 0.1f) < 0) {
        show("NG", VAL_RED);
        CFG_Resume_PV();
        return 0;
    }
    set_do_lamps(bits);
    CFG_Resume_PV();
    show("OK", VAL_DK_GREEN);
    return 0;
}
