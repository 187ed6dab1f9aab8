/*
 * Polls the modules of a line from a panel timer and shows each one as a table row. Opening the
 * view loads the panel once, fills the shared queue and starts the timer; each tick then gives one
 * module its turn, redraws its row, optionally records and passes on the result, and sets the
 * delay to the next tick. The queue and the panel outlive a stop, so polling can resume where it
 * left off.
 */
#include "bus/ZKL_BUS.h"

#include <cstdio>
#include <string>

#include "bus/ZKL_BUS_panel.h"
#include "model/pv_record.h"
#include "model/pv_values.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"

int gvZKL_BUS = 0;
Bus_Queue gvBus_Queue;
int gvBus_Log_On = 1;

namespace {

constexpr double kTurnGap = 0.02;   // between two modules' turns: events get their turn
constexpr double kRoundMin = 0.75;  // a round takes at least this, as the PV monitor's cycle
// Can lie in the future: after a finished round it holds the moment the next one is due to begin.
double gvRound_Start = 0;
void (*gOpen_Module_F)(int) = nullptr;         // wiring, set at start-up
void (*gTurn_F)(const Bus_Module&) = nullptr;  // wiring, set at start-up
std::string gvBus_Record_Error;                // why the last record line could not be written

// Takes the row first, while MakePoint wants the column first; swapping them would address the
// wrong cell.
void set_cell(int row, int column, const std::string& text, int colour) {
    SetTableCellVal(gvZKL_BUS, BUS_TABLE, MakePoint(column, row), text.c_str());
    SetTableCellAttribute(gvZKL_BUS, BUS_TABLE, MakePoint(column, row), ATTR_TEXT_COLOR, colour);
}

// The index counts from 0 in the queue, table rows from 1. A channel keeps the text RxNG unless
// both its value and the decimal points were read.
void show_row(int index) {
    const Bus_Module& m = gvBus_Queue.modules[static_cast<size_t>(index)];
    const int row = index + 1;
    set_cell(row, BUS_COL_ADDR, std::to_string(m.address), VAL_BLACK);
    set_cell(row, BUS_COL_SN, m.serial.empty() ? "?" : m.serial, VAL_BLACK);
    for (int ch = 1; ch <= 4; ++ch) {
        std::string text = "RxNG";
        if (m.pv_read[ch - 1] && m.dp_known) Make_PV_text(m.pv[ch - 1], m.dp[ch - 1], &text);
        set_cell(row, BUS_COL_PV1 + ch - 1, text, m.pv_read[ch - 1] ? VAL_BLACK : VAL_RED);
    }
    char tr[16];
    // The reading is held in tenths: 253 is shown as 25.3.
    std::snprintf(tr, sizeof tr, "%.1f", m.tr / 10.0);
    set_cell(row, BUS_COL_TR, m.tr_read ? tr : "RxNG", m.tr_read ? VAL_BLACK : VAL_RED);
    set_cell(row, BUS_COL_STATUS, m.ok ? "OK" : "NG", m.ok ? VAL_GREEN : VAL_RED);
}

// A suspected collision wins over other messages, so the loop goes on after the first failing
// module and stops only at a collision. A module that has had no turn yet is not reported as
// failing.
void show_note(void) {
    std::string note;
    for (const Bus_Module& m : gvBus_Queue.modules) {
        if (Bus_Collision_Suspected(m)) {
            note = "Address " + std::to_string(m.address) +
                   ": answers collide (wrong CRCs): two modules may share this address. Give "
                   "each new module its own address first, alone on the line.";
            break;
        }
        if (!m.ok && note.empty() && m.turns > 0)
            note = "Address " + std::to_string(m.address) + ": " + m.why;
    }
    if (note.empty()) note = gvBus_Record_Error;
    SetCtrlVal(gvZKL_BUS, BUS_NOTE, note.c_str());
}

// A module's turn as one line of its hour's record file, in the PV monitor's format; the
// first failure to write is shown in the note.
void record(const Bus_Module& m) {
    RecordTime t;
    GetSystemDate(&t.month, &t.day, &t.year);
    GetSystemTime(&t.hour, &t.minute, &t.second);
    std::string pv[4];
    for (int ch = 0; ch < 4; ++ch) {
        pv[ch] = "RxNG";
        if (m.pv_read[ch] && m.dp_known) Make_PV_text(m.pv[ch], m.dp[ch], &pv[ch]);
    }
    std::string why;
    // The error text lasts only until the next line is written successfully, even if that line
    // belongs to another module.
    if (Record_Append(Bus_Record_Dir(m.address), t, pv, m.ok, &why) < 0)
        gvBus_Record_Error = "PV log: " + why;
    else
        gvBus_Record_Error.clear();
}

// Only addresses and their order count; a changed serial number alone does not make a new set.
bool same_modules(const std::vector<Bus_Module>& modules) {
    if (modules.size() != gvBus_Queue.modules.size()) return false;
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].address != gvBus_Queue.modules[i].address) return false;
    return true;
}

}  // namespace

std::string Bus_Record_Dir(int address) {
    return Record_Dir_Path() + "/ID" + std::to_string(address);
}

void Bus_register_callbacks(void) {
    RegisterCtrlCallback("T_Bus_F", T_Bus_F);
    RegisterCtrlCallback("Bus_Table_F", Bus_Table_F);
    RegisterPanelCallback("ZKL_BUS_F", ZKL_BUS_F);
    RegisterCtrlCallback("Bus_Traffic_F", Bus_Traffic_F);
    RegisterCtrlCallback("Traffic_Pause_F", Traffic_Pause_F);
    RegisterCtrlCallback("Traffic_Slave_F", Traffic_Slave_F);
    RegisterCtrlCallback("Traffic_Copy_F", Traffic_Copy_F);
    RegisterCtrlCallback("Traffic_Save_F", Traffic_Save_F);
    RegisterPanelCallback("ZKL_TRAFFIC_F", ZKL_TRAFFIC_F);
}

// The two wired handlers are kept; panel, queue, log switch and error text go back to their
// initial state.
void Bus_Reset_State(void) {
    Traffic_Reset_State();
    if (gvZKL_BUS > 0) DiscardPanel(gvZKL_BUS);
    gvZKL_BUS = 0;
    gvBus_Queue = Bus_Queue();
    gvBus_Log_On = 1;
    gvRound_Start = 0;
    gvBus_Record_Error.clear();
}

void Bus_On_Open_Module(void (*open)(int address)) {
    gOpen_Module_F = open;
}

// The handler gets a reference into the queue, which a new set of modules replaces, so it must
// copy what it wants to keep.
void Bus_On_Turn(void (*turn)(const Bus_Module& module)) {
    gTurn_F = turn;
}

int Bus_View_Open(const std::vector<Bus_Module>& modules) {
    if (gvZKL_BUS <= 0) {
        const int handle = LoadPanel(0, Program_File_Path("ui/ZKL_BUS.uir").c_str(), 1);
        if (handle < 0) {
            MessagePopup("Bus view", ("Cannot load the panel: " + UiLastErrorText()).c_str());
            return handle;
        }
        // Stored only after a successful load, so a failed opening leaves 0 and the next call
        // tries again.
        gvZKL_BUS = handle;
    }
    if (!same_modules(modules)) {
        // A fresh queue also drops the old turn position, which belonged to the previous list.
        gvBus_Queue = Bus_Queue();
        gvBus_Queue.modules = modules;
        SetTableRowCount(gvZKL_BUS, BUS_TABLE, static_cast<int>(modules.size()));
        for (size_t i = 0; i < modules.size(); ++i) show_row(static_cast<int>(i));
    }
    DisplayPanel(gvZKL_BUS);
    gvRound_Start = ClockNow();
    SetCtrlAttribute(gvZKL_BUS, BUS_TIMER, ATTR_INTERVAL, kTurnGap);
    SetCtrlAttribute(gvZKL_BUS, BUS_TIMER, ATTR_ENABLED, 1);
    return 0;
}

void Bus_View_Stop(void) {
    if (gvZKL_BUS <= 0) return;
    SetCtrlAttribute(gvZKL_BUS, BUS_TIMER, ATTR_ENABLED, 0);
    HidePanel(gvZKL_BUS);
}

int T_Bus_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    int index = -1;
    bool round_done = false;
    Bus_Queue_Turn(&gvBus_Queue, &index, &round_done);
    if (index >= 0) {
        show_row(index);
        const Bus_Module& m = gvBus_Queue.modules[static_cast<size_t>(index)];
        if (gvBus_Log_On && m.turns > 0) record(m);
        if (gTurn_F && m.turns > 0) gTurn_F(m);
    }
    show_note();
    double wait = kTurnGap;
    if (round_done) {
        const double now = ClockNow();
        // A round that took 0.30 s waits another 0.45 s; one that took 0.90 s waits just the turn
        // gap.
        if (now - gvRound_Start < kRoundMin) wait = kRoundMin - (now - gvRound_Start);
        // Counting from the end of the wait keeps the pause out of the next round's duration;
        // otherwise short rounds would alternate between long and short pauses.
        gvRound_Start = now + wait;
    }
    SetCtrlAttribute(gvZKL_BUS, BUS_TIMER, ATTR_INTERVAL, wait);
    return 0;
}

int Bus_Table_F(int, int, int event, void*, int row, int) {
    if (event != EVENT_LEFT_DOUBLE_CLICK) return 0;
    if (row < 1 || row > static_cast<int>(gvBus_Queue.modules.size())) return 0;
    const int address = gvBus_Queue.modules[static_cast<size_t>(row - 1)].address;
    // Polling stops before the address is handed over, so this timer does not go on asking modules
    // while the handler's side takes over.
    Bus_View_Stop();
    if (gOpen_Module_F) gOpen_Module_F(address);
    return 0;
}

int ZKL_BUS_F(int, int event, void*, int, int) {
    // Closing only hides the panel, so its handle stays valid for the next opening.
    if (event == EVENT_CLOSE) Bus_View_Stop();
    return 0;
}
