// What each field of the pages can take, so that nothing outside a register's range is ever
// sent and every page names the same range. A field that stands for a register takes the range
// of its row of the register map (model/Search_APIs.h: a parameter offset 0..31 or a RegRow);
// the few typed values that are no register (intervals, serial number parts, the ambient
// temperature, the address the tool talks to) have their rows here. No widgets.
//
// A scaled field shows raw / 10^d; its range is lo..hi at the field's decimals d, so a signed
// register at DP 1 takes -3276.8 .. 3276.7 and at DP 0 -32768 .. 32767.
#pragma once

#include <string>

#include "model/Search_APIs.h"

// Range ids: the register map's rows, then these.
enum FieldRangeId {
    FR_AMBIENT = REG_ROWS,  // ambient temperature the automatic adjustment aims at, tenths
    FR_COMMU_ADDRESS,       // the address the tool talks to, as the communication panel takes it
    FR_COMMU_PORT,          // the COM port number the communication panel opens
    FR_SN_YEAR,             // serial number parts: two-digit year, the rest as wide as their bits
    FR_SN_MONTH,
    FR_SN_DAY,
    FR_SN_NUMBER,
    FR_DO_STEP,      // DO step interval, tenths of a second
    FR_OP_INTERVAL,  // output test interval, tenths of a second
    FR_END
};

struct FieldRange {
    const char* name;  // what the status calls the field when it has no label
    bool is_signed;    // the register holds a two's complement value
    int raw_min;       // range of the raw (register) value
    int raw_max;
    int decimals;  // fixed decimals, or FR_DECIMALS_OF_FIELD: the field's precision
};
enum { FR_DECIMALS_OF_FIELD = -1 };

// The range of an id; an unknown id reads as an unsigned register.
FieldRange Field_Range(int id);
// The decimals the range's values carry when the field shows `field_decimals`.
int Field_Range_Decimals(int id, int field_decimals);
// Bounds in display units at d decimals.
double Field_Range_Min(int id, int decimals);
double Field_Range_Max(int id, int decimals);
// The register value of `value` at d decimals (the shared encoder): 1 with *raw set when it lies
// in the range, -1 (and *raw untouched) otherwise.
int Field_Encode(int id, double value, int decimals, int* raw);
// "SV: −3276.8 … 3276.7": the name and the range at d decimals.
std::string Field_Range_Text(const std::string& name, int id, int decimals);
