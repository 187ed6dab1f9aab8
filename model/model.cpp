// The control registry and its typed accessors. Each id names one control or menu entry; the
// panel half of a lookup is read from the panel's global at the moment of the call, so the
// registry always names the live panels (and yields handle 0 before they are loaded).
#include "model/model.h"

#include <cstdio>
#include <string>

#include "model/Search_APIs.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/ui.h"

namespace {

int found(int* ctrl, int handle, int control) {
    ctrl[0] = handle;
    ctrl[1] = control;
    return 0;
}

// A programming error: say so, keep the id for the developer, and hand back a pair that every
// toolkit call rejects.
int unknown(int id, int* ctrl) {
    MessagePopup("search_Handle_Ctrl() ", "unknown");
    Write_Work_File("Ctrl_Error.txt", std::to_string(id), nullptr);
    return found(ctrl, -1, -1);
}

}  // namespace

// One line per id, laid out as the table it is.
// clang-format off
int search_Handle_Ctrl(int id, int* ctrl) {
    // Parameters page: the 32 parameter fields, id = 28 + register offset, from the register map.
    if (const ParaInfo* p = Paras_info(id - PARAS_FIRST_ID)) return found(ctrl, gvCFG, p->control);
    switch (id) {
        // Configuration panel: PV read switch.
        case 0: return found(ctrl, gvZKL_CFG, 20);
        // PV monitor: PV text of Ch1..4.
        case 1: return found(ctrl, gvZKL_PVM, 19);
        case 2: return found(ctrl, gvZKL_PVM, 14);
        case 3: return found(ctrl, gvZKL_PVM, 9);
        case 4: return found(ctrl, gvZKL_PVM, 2);
        // PV monitor: auxiliary value of Ch1..4.
        case 5: return found(ctrl, gvZKL_PVM, 24);
        case 6: return found(ctrl, gvZKL_PVM, 23);
        case 7: return found(ctrl, gvZKL_PVM, 21);
        case 8: return found(ctrl, gvZKL_PVM, 22);
        // PV monitor: communication status of Ch1..4.
        case 9: return found(ctrl, gvZKL_PVM, 26);
        case 10: return found(ctrl, gvZKL_PVM, 17);
        case 11: return found(ctrl, gvZKL_PVM, 12);
        case 12: return found(ctrl, gvZKL_PVM, 5);
        // PV monitor: "Config" buttons of Ch1..4.
        case 13: return found(ctrl, gvZKL_PVM, 27);
        case 14: return found(ctrl, gvZKL_PVM, 18);
        case 15: return found(ctrl, gvZKL_PVM, 13);
        case 16: return found(ctrl, gvZKL_PVM, 7);
        // PV monitor: Tr, Tr offset, polling timer.
        case 17: return found(ctrl, gvZKL_PVM, 6);
        case 18: return found(ctrl, gvZKL_PVM, 8);
        case 19: return found(ctrl, gvZKL_PVM, 28);
        // Configuration panel: status lamps for bits 0..3 of register 196.
        case 20: return found(ctrl, gvZKL_CFG, 24);
        case 21: return found(ctrl, gvZKL_CFG, 23);
        case 22: return found(ctrl, gvZKL_CFG, 22);
        case 23: return found(ctrl, gvZKL_CFG, 21);
        // Configuration panel: DO lamps DO1..DO4.
        case 24: return found(ctrl, gvZKL_CFG, 19);
        case 25: return found(ctrl, gvZKL_CFG, 17);
        case 26: return found(ctrl, gvZKL_CFG, 15);
        case 27: return found(ctrl, gvZKL_CFG, 13);
        // Alarm & Commu. page: alarm fields.
        case 60: return found(ctrl, gvAL, 6);   // alarm channel
        case 61: return found(ctrl, gvAL, 7);   // first value
        case 62: return found(ctrl, gvAL, 8);   // first code
        case 63: return found(ctrl, gvAL, 9);   // second value
        case 64: return found(ctrl, gvAL, 10);  // second code
        case 65: return found(ctrl, gvAL, 11);  // third value
        case 66: return found(ctrl, gvAL, 5);   // shared 1
        case 67: return found(ctrl, gvAL, 4);   // shared 2
        case 68: return found(ctrl, gvAL, 3);   // shared 3
        case 69: return found(ctrl, gvAL, 2);   // shared 4
        // Parameters page: Read all and Write buttons.
        case 70: return found(ctrl, gvCFG, 18);
        case 71: return found(ctrl, gvCFG, 19);
        // Alarm & Commu. page: Read Alarm, Write Alarm, Read ID、BAUD.
        case 72: return found(ctrl, gvAL, 12);
        case 73: return found(ctrl, gvAL, 18);
        case 74: return found(ctrl, gvAL, 25);
        // Parameters page: Select mode switch and the channel tick boxes of Ch1..4.
        case 75: return found(ctrl, gvCFG, 59);
        case 76: return found(ctrl, gvCFG, 63);
        case 77: return found(ctrl, gvCFG, 62);
        case 78: return found(ctrl, gvCFG, 61);
        case 79: return found(ctrl, gvCFG, 60);
        // Calibration page: reference fields of points 1..6, channel boxes of Ch1..4.
        case 80: return found(ctrl, gvCali, 26);
        case 81: return found(ctrl, gvCali, 23);
        case 82: return found(ctrl, gvCali, 25);
        case 83: return found(ctrl, gvCali, 22);
        case 84: return found(ctrl, gvCali, 20);
        case 85: return found(ctrl, gvCali, 18);
        case 86: return found(ctrl, gvCali, 55);
        case 87: return found(ctrl, gvCali, 54);
        case 88: return found(ctrl, gvCali, 53);
        case 89: return found(ctrl, gvCali, 52);
        // Menu bar of the PV monitor.
        case 90: return found(ctrl, gvMenu_PVM, 2);    // "File"
        case 91: return found(ctrl, gvMenu_PVM, 3);    // "PV log"
        case 92: return found(ctrl, gvMenu_PVM, 4);    // "Open PV log"
        case 93: return found(ctrl, gvMenu_PVM, 5);    // "Exit"
        case 94: return found(ctrl, gvMenu_PVM, 6);    // "Tool"
        case 95: return found(ctrl, gvMenu_PVM, 7);    // "Read PV (Start)"
        case 96: return found(ctrl, gvMenu_PVM, 8);    // "Read PV (Stop)"
        case 97: return found(ctrl, gvMenu_PVM, 9);    // "Option"
        case 98: return found(ctrl, gvMenu_PVM, 10);   // "Communication"
        case 99: return found(ctrl, gvMenu_PVM, 11);   // "Language"
        case 100: return found(ctrl, gvMenu_PVM, 12);  // "English"
        case 101: return found(ctrl, gvMenu_PVM, 13);  // "Traditional Chinese"
        case 102: return found(ctrl, gvMenu_PVM, 14);  // "Simple Chinese"
        // Menu bar of the configuration panel.
        case 103: return found(ctrl, gvMenu_CFG, 2);   // "File"
        case 104: return found(ctrl, gvMenu_CFG, 3);   // "Exit"
        case 105: return found(ctrl, gvMenu_CFG, 4);   // "Tool"
        case 106: return found(ctrl, gvMenu_CFG, 5);   // "Read PV (Start)"
        case 107: return found(ctrl, gvMenu_CFG, 6);   // "Read PV (Stop)"
        case 108: return found(ctrl, gvMenu_CFG, 7);   // "Option"
        case 109: return found(ctrl, gvMenu_CFG, 8);   // "Communication"
        case 110: return found(ctrl, gvMenu_CFG, 9);   // "Help"
        case 111: return found(ctrl, gvMenu_CFG, 10);  // "Contents"
        case 112: return found(ctrl, gvMenu_CFG, 11);  // "Language"
        case 113: return found(ctrl, gvMenu_CFG, 12);  // "English"
        case 114: return found(ctrl, gvMenu_CFG, 13);  // "Traditional Chinese"
        case 115: return found(ctrl, gvMenu_CFG, 14);  // "Simple Chinese"
        default: return unknown(id, ctrl);
    }
}
// clang-format on

// Each accessor performs exactly one toolkit call on the pair and ignores its status: a bad id
// has already been reported by the lookup, and the toolkit rejects (-1, -1) without harm.

int Set_int_Value(int id, int value) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetCtrlVal(c[0], c[1], value);
    return 0;
}

int Get_int_Value(int id) {
    int c[2];
    int value = 0;
    search_Handle_Ctrl(id, c);
    GetCtrlVal(c[0], c[1], &value);
    return value;
}

int Set_float_Value(int id, float value) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetCtrlVal(c[0], c[1], static_cast<double>(value));
    return 0;
}

float Get_float_Value(int id) {
    int c[2];
    float value = 0.0f;
    search_Handle_Ctrl(id, c);
    GetCtrlVal(c[0], c[1], &value);
    return value;
}

int Set_double_Value(int id, double value) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetCtrlVal(c[0], c[1], value);
    return 0;
}

double Get_double_Value(int id) {
    int c[2];
    double value = 0.0;
    search_Handle_Ctrl(id, c);
    GetCtrlVal(c[0], c[1], &value);
    return value;
}

int Set_String(int id, const char* text) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetCtrlVal(c[0], c[1], text);
    return 0;
}

int Get_String(int id, std::string* text) {
    int c[2];
    search_Handle_Ctrl(id, c);
    GetCtrlVal(c[0], c[1], text);
    return 0;
}

int Set_Ring_Index(int id, int index) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetCtrlIndex(c[0], c[1], index);
    return 0;
}

int Get_Ring_Index(int id) {
    int c[2];
    int index = 0;
    search_Handle_Ctrl(id, c);
    GetCtrlIndex(c[0], c[1], &index);
    return index;
}

int Set_Ctrl_Attribute(int id, int attribute, int value) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetCtrlAttribute(c[0], c[1], attribute, value);
    return 0;
}

int Get_Ctrl_Attribute(int id, int attribute) {
    int c[2];
    int value = 0;
    search_Handle_Ctrl(id, c);
    GetCtrlAttribute(c[0], c[1], attribute, &value);
    return value;
}

int Set_Ctrl_Attribute_TEXT(int id, int attribute, const char* text) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetCtrlAttribute(c[0], c[1], attribute, text);
    return 0;
}

int Get_Ctrl_Attribute_TEXT(int id, int attribute, std::string* text) {
    int c[2];
    search_Handle_Ctrl(id, c);
    GetCtrlAttribute(c[0], c[1], attribute, text);
    return 0;
}

int Set_Menubar_Attribute_TEXT(int id, int attribute, const char* text) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetMenuBarAttribute(c[0], c[1], attribute, text);
    return 0;
}

int Set_Table_int_Value(int id, int column, int row, int value) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetTableCellVal(c[0], c[1], MakePoint(column, row), value);
    return 0;
}

int Get_Table_int_Value(int id, int column, int row) {
    int c[2];
    int value = 0;
    search_Handle_Ctrl(id, c);
    GetTableCellVal(c[0], c[1], MakePoint(column, row), &value);
    return value;
}

int Set_Table_float_Value(int id, int column, int row, float value) {
    int c[2];
    search_Handle_Ctrl(id, c);
    SetTableCellVal(c[0], c[1], MakePoint(column, row), static_cast<double>(value));
    return 0;
}

float Get_Table_float_Value(int id, int column, int row) {
    int c[2];
    float value = 0.0f;
    search_Handle_Ctrl(id, c);
    GetTableCellVal(c[0], c[1], MakePoint(column, row), &value);
    return value;
}
