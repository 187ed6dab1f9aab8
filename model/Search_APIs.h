// The register map of the module, as one table: every register the tool reads or writes, with
// its address (or the formula that gives it per channel), mnemonic, kind, decimals, signedness,
// the raw values a write may send and whether it is read, written or both. The first 32 rows are
// the parameter block of each channel, in offset order, with the control that shows each on the
// Parameters page; the lookups below answer from it.
#pragma once

#include <string>

// Registry id 28 + offset; *is_int = 1 for integer parameters, 0 for scaled ones.
int Search_Ctrl_idx_from_addr(int offset, int* is_int);
// Register address of a parameter control for channel 1..4.
int Search_address_from_Ctrl(int control, int channel);
// 1 when the control shows an integer parameter, else 0.
int Search_type_from_Ctrl(int control);
// Mnemonic of registry ids 28..59 into text; other ids leave it untouched.
int Ctrl_idx_search_Paras_name(int id, std::string* text);

enum {
    PARAS_COUNT = 32,        // registers per channel, also the channel stride
    PARAS_FIRST_ID = 28,     // registry id of offset 0
    PARAS_DP_OFFSET = 18,    // offset of DP, the decimals of the DP-dependent parameters
    PARAS_DECIMALS_DP = -1,  // decimals: follow the channel's DP
    REG_DECIMALS_FIELD = -2  // decimals: the precision of the field the value comes from
};

enum { REG_R = 1, REG_W = 2, REG_RW = 3 };  // access

struct RegInfo {
    const char* name;  // mnemonic
    int control;       // control number on the Parameters page; 0 outside the parameter block
    int is_int;        // 1: integer kind (the value as it is), 0: scaled decimal
    int decimals;      // 0..4, PARAS_DECIMALS_DP or REG_DECIMALS_FIELD; 0 for integers
    int is_signed;     // 1: the register holds a signed 16-bit value
    int lo, hi;        // raw values a write may send (what a read may show, for read-only rows)
    int access;        // REG_R, REG_W or REG_RW
    int base, stride;  // address of item 1, and the step from one item (channel, alarm) to the next
    int items;         // channels, alarms or groups the row repeats for: 4, 3 or 1
    int width;         // registers per item, at address + 0 .. width - 1
    int (*formula)(int item, int k);  // the address where base + stride does not give it
};
using ParaInfo = RegInfo;

// Rows of the map outside the parameter block (whose rows are its offsets 0..31).
enum RegRow {
    ROW_RANGE = PARAS_COUNT,  // range registers k = 0..5 of a channel, in hundredths
    ROW_DO,
    ROW_TR_OFFSET,
    ROW_LINE,
    ROW_ADDR,
    ROW_PV,
    ROW_AUX,
    ROW_AD,
    ROW_STATUS,
    ROW_SN_SHOWN,
    ROW_VER1,
    ROW_VER2,
    ROW_TR,
    ROW_AL_CHANNEL,
    ROW_AL_VALUE1,
    ROW_AL_VALUE2,
    ROW_AL_CODE1,
    ROW_AL_CODE2,
    ROW_AL_VALUE3,
    ROW_AL_SHARED,
    ROW_MOPTI,
    ROW_VERSION,
    ROW_INIT,
    ROW_SN1,
    ROW_SN2,
    ROW_CALI,
    REG_ROWS
};

// The row of the map; nullptr outside 0..REG_ROWS - 1.
const RegInfo* Reg_info(int row);
// The row with this mnemonic, or nullptr.
const RegInfo* Reg_find(const char* name);
// Address of register k of item 1..items of a row; -1 outside the row.
int Reg_address(const RegInfo* r, int item, int k);
// The offset of a parameter control, -1 for any other control.
int Paras_offset_of_control(int control);
// The parameter at a register offset 0..31; nullptr outside.
const ParaInfo* Paras_info(int offset);
// Decimals a DP register value gives the DP-dependent values: 1..3 as they are, anything else
// shows and writes them unscaled.
int DP_decimals(int dp);
// The values a field may take for a row shown with d decimals: the raw range divided by 10^d
// (integers as they are).
void Reg_value_range(const RegInfo* r, int decimals, double* lo, double* hi);
