// Output test: a channel enters the test with RUN = 4 and HOP = 1000 (100.0) and leaves it with
// both 0, by a click on its cell or in the automatic run over all four channels. The writes are
// made by the output test timer, one RUN/HOP pair per tick.
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_others_internal.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

constexpr int kUnderTest = 0xFFCC00;  // selection mark
constexpr int kNotUnderTest = 0xECE9D8;
constexpr int kRunOffset = 6;
constexpr int kHopOffset = 5;
constexpr int kRunTest = 4;
constexpr int kHopTest = 1000;
constexpr int kAutoSteps = 8;  // on and off for each of the four channels
constexpr float kWait = 0.1f;

// The pending pair for channel ch, under test or not.
void set_pending(int ch, bool on) {
    gvRUN_addr = REG_PARAS(ch) + kRunOffset;
    gvHOP_addr = REG_PARAS(ch) + kHopOffset;
    gvRUN_idx = on ? kRunTest : 0;
    gvHOP_data = on ? kHopTest : 0;
    gvOP_Pending = 1;
}

// RUN first, then HOP; HOP is not written when RUN failed.
int write_pending(void) {
    int r = Mobus_Write(gvRUN_addr, gvRUN_idx, kWait);
    if (r >= 0) r = Mobus_Write(gvHOP_addr, gvHOP_data, kWait);
    return r;
}

// A failed write ends the test's ticks; PV polling goes on if the panel is reading.
void fail(int panel, int control) {
    Other_Status("NG", VAL_RED);
    CFG_Command_Done(panel, control, nullptr);
}

void auto_step(int panel, int control) {
    const bool on = gvOP_Auto_Stat % 2 == 1;
    const int ch = gvOP_CH;
    set_pending(ch, on);
    SetTableCellAttribute(panel, OTHER_OP_TABLE, MakePoint(ch, 1), ATTR_TEXT_BGCOLOR,
                          on ? kUnderTest : kNotUnderTest);
    if (!on) ++gvOP_CH;
    if (write_pending() < 0) return fail(panel, control);
    if (++gvOP_Auto_Stat > kAutoSteps) {
        // The run is over; the next tick, with the switch off, writes the last pair once more.
        gvOP_Auto_Stat = 1;
        SetCtrlVal(panel, OTHER_OP_AUTO, 0);
        SetCtrlAttribute(panel, OTHER_OP_INTERVAL, ATTR_DIMMED, 0);
    }
    Other_Status("OK", VAL_DK_GREEN);
    CFG_Resume_PV();
}

void manual_step(int panel, int control) {
    // The auto switch turned on and off before any tick leaves nothing to write: the initial
    // pair would set channel 1's SV (register 0) to 0.
    if (!gvOP_Pending) {
        CFG_Command_Done(panel, control, nullptr);
        return;
    }
    if (write_pending() < 0) return fail(panel, control);
    Other_Status("OK", VAL_DK_GREEN);
    CFG_Command_Done(panel, control, &gvOP_Pending);
}

}  // namespace

int OP_TB_F(int panel, int control, int event, void*, int row, int column) {
    if (event != EVENT_COMMIT || row < 1 || column < 1 || column > 4) return 0;
    const Point cell = MakePoint(column, row);
    int colour = 0;
    if (GetTableCellAttribute(panel, control, cell, ATTR_TEXT_BGCOLOR, &colour) < 0) return 0;
    const bool on = colour == kNotUnderTest;
    SetTableCellAttribute(panel, control, cell, ATTR_TEXT_BGCOLOR, on ? kUnderTest : kNotUnderTest);
    set_pending(column, on);
    SetCtrlAttribute(panel, OTHER_OP_TIMER, ATTR_ENABLED, 1);
    return 0;
}

int At_OP_btn_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int on = 0, tenths = 0;
    GetCtrlVal(panel, control, &on);
    std::string why;
    // An interval out of its range starts no run: the switch goes back off.
    if (on && Get_Field_Raw(panel, OTHER_OP_INTERVAL, FR_OP_INTERVAL, &tenths, &why) < 0) {
        SetCtrlVal(panel, control, 0);
        Other_Status(why.c_str(), VAL_RED);
        return 0;
    }
    CFG_Pause_PV();
    SetCtrlAttribute(panel, OTHER_OP_INTERVAL, ATTR_DIMMED, 1);
    double seconds = 0;
    GetCtrlVal(panel, OTHER_OP_INTERVAL, &seconds);
    SetCtrlAttribute(panel, OTHER_OP_TIMER, ATTR_INTERVAL, seconds);
    gvOP_Auto_Stat = 1;
    gvOP_CH = 1;
    SetCtrlAttribute(panel, OTHER_OP_TIMER, ATTR_ENABLED, 1);
    return 0;
}

int OP_Test_T_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    int automatic = 0;
    GetCtrlVal(panel, OTHER_OP_AUTO, &automatic);
    if (automatic)
        auto_step(panel, control);
    else
        manual_step(panel, control);
    return 0;
}
