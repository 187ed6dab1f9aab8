// Tr offset: the module measures a reference temperature Tr and adds an offset of its own
// (register 153, signed tenths; register 206 shows the sum). By hand, the Tr read timer shows
// both and writes a typed offset; automatically, its timer rewrites the offset until Tr equals
// the ambient temperature typed on the page.
#include <algorithm>
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_others_internal.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/registers.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

constexpr float kWait = 0.1f;
constexpr int kTrPending = 0x1;  // bit of Tr: a typed offset waits for the Tr read timer

// Tr: unsigned tenths; offset: signed tenths.
int show_tr(int panel, int* tr) {
    const int r = Mobus_Read(REG_TR, 1, kWait, tr);
    if (r < 0) return r;
    SetCtrlVal(panel, OTHER_TR, static_cast<double>(static_cast<float>(*tr & 0xFFFF) / 10.0f));
    return r;
}

int show_offset(int panel, int* offset) {
    const int r = Mobus_Read(REG_TR_OFFSET, 1, kWait, offset);
    if (r < 0) return r;
    SetCtrlVal(panel, OTHER_TR_OFFSET, static_cast<double>(Raw_To_Scaled(*offset, 1)));
    return r;
}

// Both read and shown, or NG.
bool show_tr_and_offset(int panel, int* tr, int* offset) {
    if (show_tr(panel, tr) >= 0 && show_offset(panel, offset) >= 0) return true;
    Other_Status("NG", VAL_RED);
    return false;
}

// A written offset shows at once: the indicator would otherwise keep the old one until the
// next read.
int write_offset(int panel, int raw) {
    const int r = Mobus_Write(REG_TR_OFFSET, raw, kWait);
    if (r >= 0) SetCtrlVal(panel, OTHER_TR_OFFSET, static_cast<double>(Raw_To_Scaled(raw, 1)));
    return r;
}

constexpr int kOutOfRange = -100;  // refused before anything went out

// The typed offset, when its register can hold it; the field then shows what went out.
int write_typed_offset(int panel, std::string* why) {
    int raw = 0;
    if (Get_Field_Raw(panel, OTHER_TR_NEW, ROW_TR_OFFSET, &raw, why) < 0) return kOutOfRange;
    const int r = write_offset(panel, raw);
    if (r >= 0) Show_Field_Raw(panel, OTHER_TR_NEW, ROW_TR_OFFSET, raw);
    return r;
}

// The ambient temperature, when it lies in its range; otherwise the status names the range.
bool ambient_of(int panel, double* ambient) {
    int raw = 0;
    std::string why;
    if (Get_Field_Raw(panel, OTHER_AMBIENT, FR_AMBIENT, &raw, &why) < 0) {
        Other_Status(why.c_str(), VAL_RED);
        return false;
    }
    GetCtrlVal(panel, OTHER_AMBIENT, ambient);
    return true;
}

// A switch's timer on or off. The PV timer pauses while the switch is on (each good tick lets
// it run again) and runs again when the switch goes off.
void run_timer(int panel, int switch_ctrl, int timer) {
    int on = 0;
    GetCtrlVal(panel, switch_ctrl, &on);
    CFG_Pause_PV();
    SetCtrlAttribute(panel, timer, ATTR_ENABLED, on ? 1 : 0);
    if (!on) CFG_Resume_PV();
}

}  // namespace

int Auto_Tr_New_Offset(int tr_reg, int offset_reg, double ambient, int* new_offset) {
    // In whole tenths: a product in single precision truncated toward zero (0.19999981 × 10
    // gives 1) would write the same too-small offset at every tick and never reach the ambient.
    const int tr = tr_reg & 0xFFFF;
    const int offset = To_Signed16(offset_reg);
    const int target = Scaled_To_Raw(ambient, 1);
    if (tr == target) return 0;
    const int wanted = std::clamp(target - (tr - offset), -32768, 32767);
    if (wanted == offset) return 0;  // saturated: writing it again would change nothing
    *new_offset = wanted;
    return 1;
}

int Tr_Auto_click_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int automatic = 0, reading = 0, adjusting = 0;
    GetCtrlVal(panel, OTHER_TR_MODE, &automatic);
    GetCtrlVal(panel, OTHER_TR_READ, &reading);
    GetCtrlVal(panel, OTHER_TR_AUTO, &adjusting);
    for (int c : {OTHER_AMBIENT, OTHER_TR_AUTO})
        SetCtrlAttribute(panel, c, ATTR_VISIBLE, automatic ? 1 : 0);
    for (int c : {OTHER_TR_NEW, OTHER_TR_READ})
        SetCtrlAttribute(panel, c, ATTR_VISIBLE, automatic ? 0 : 1);
    SetCtrlVal(panel, OTHER_TR_AUTO, 0);
    SetCtrlVal(panel, OTHER_TR_READ, 0);
    SetCtrlAttribute(panel, OTHER_TR_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(panel, OTHER_TR_AUTO_TIMER, ATTR_ENABLED, 0);
    // A Tr switch that was on had paused PV polling.
    if (reading || adjusting) CFG_Resume_PV();
    return 0;
}

int R_Tr_btn_F(int panel, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) run_timer(panel, OTHER_TR_READ, OTHER_TR_TIMER);
    return 0;
}

int Auto_adj_Tr_btn_F(int panel, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) run_timer(panel, OTHER_TR_AUTO, OTHER_TR_AUTO_TIMER);
    return 0;
}

// The timer keeps ticking after a failure, so a module that answers again is picked up.
int R_Tr_T_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    int tr = 0, offset = 0;
    if (!show_tr_and_offset(panel, &tr, &offset)) return 0;
    if (Tr & kTrPending) {
        std::string why;
        const int r = write_typed_offset(panel, &why);
        if (r == kOutOfRange) {  // changed since its commit: nothing to try again
            Tr &= ~kTrPending;
            Other_Status(why.c_str(), VAL_RED);
            return 0;
        }
        if (r < 0) {
            Other_Status("NG", VAL_RED);  // still pending: the next tick tries again
            return 0;
        }
        Tr &= ~kTrPending;
    }
    Other_Status("OK", VAL_DK_GREEN);
    CFG_Resume_PV();
    return 0;
}

int TRoffset_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // An offset the register cannot hold is refused at once: nothing is written or queued.
    int raw = 0;
    std::string why;
    if (Get_Field_Raw(panel, OTHER_TR_NEW, ROW_TR_OFFSET, &raw, &why) < 0) {
        Other_Status(why.c_str(), VAL_RED);
        return 0;
    }
    Other_Status("Writing", VAL_BLUE);
    int running = 0;
    GetCtrlAttribute(panel, OTHER_TR_TIMER, ATTR_ENABLED, &running);
    if (running) {
        Tr |= kTrPending;
        return 0;
    }
    if (write_typed_offset(panel, nullptr) < 0)
        Other_Status("NG", VAL_RED);
    else
        Other_Status("OK", VAL_DK_GREEN);
    return 0;
}

int Auto_Tr_T_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    int tr = 0, offset = 0;
    if (!show_tr_and_offset(panel, &tr, &offset)) return 0;
    double ambient = 0;
    if (!ambient_of(panel, &ambient)) return 0;
    int wanted = 0;
    if (Auto_Tr_New_Offset(tr, offset, ambient, &wanted) && write_offset(panel, wanted) < 0) {
        Other_Status("NG", VAL_RED);
        return 0;
    }
    Other_Status("OK", VAL_DK_GREEN);
    CFG_Resume_PV();
    return 0;
}

int Temper_around_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    double value = 0;
    if (!ambient_of(panel, &value)) return 0;  // the file keeps the last good one
    if (Save_Temper_around(value) < 0) Other_Status("Cannot write Temper_around.txt", VAL_RED);
    return 0;
}
