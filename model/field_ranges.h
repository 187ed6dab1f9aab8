// What each register (or typed field) of the pages can take: one table, so that nothing outside
// a register's range is ever sent and every page names the same range. No widgets here.
//
// A scaled field shows raw / 10^d; its range is raw_min..raw_max at the field's decimals d, so
// a signed register at DP 1 takes -3276.8 .. 3276.7 and at DP 0 -32768 .. 32767.
#pragma once

#include <string>

enum FieldRangeId {
    FR_PARA_SCALED,    // scaled parameter of the block: signed 16 bits
    FR_PARA_INT,       // integer parameter of the block: the register as it is
    FR_ALARM_CHANNEL,  // alarm channel: a channel number 0..3 to be written
    FR_ALARM_VALUE,    // alarm value: signed 16 bits at the alarm channel's DP
    FR_ALARM_CODE,     // alarm codes and the shared alarm registers
    FR_SLAVE_ADDRESS,  // the module's slave address, as Modbus allows
    FR_COMMU_ADDRESS,  // the address the tool talks to, as the communication panel takes it
    FR_TR_OFFSET,      // Tr offset: signed tenths
    FR_AMBIENT,        // ambient temperature the automatic adjustment aims at, tenths
    FR_RANGE_REF,      // range registers (references of points 1..6): signed hundredths
    FR_CALI_REF,       // references of points 7 and 8: signed 16 bits at the field's decimals
    FR_SN_YEAR,        // serial number fields: the ranges the packing keeps apart
    FR_SN_MONTH,
    FR_SN_DAY,
    FR_SN_NUMBER,
    FR_DO_STEP,      // DO step interval, tenths of a second
    FR_OP_INTERVAL,  // output test interval, tenths of a second
    FR_COUNT
};

enum { FR_DECIMALS_OF_FIELD = -1 };

struct FieldRange {
    const char* name;  // what the status calls the field when it has no label
    bool is_signed;    // the register holds a two's complement value
    int raw_min;       // range of the raw (register) value
    int raw_max;
    int decimals;  // fixed decimals, or FR_DECIMALS_OF_FIELD: the field's precision
};

// The row of a range id; an unknown id reads as an unsigned register.
const FieldRange& Field_Range(int id);
// The decimals the row's values carry when the field shows `field_decimals`.
int Field_Range_Decimals(int id, int field_decimals);
// Bounds in display units at d decimals.
double Field_Range_Min(int id, int decimals);
double Field_Range_Max(int id, int decimals);
// The register value of `value` at d decimals (the shared encoder): 1 with *raw set when it lies
// in the range, -1 (and *raw untouched) otherwise.
int Field_Encode(int id, double value, int decimals, int* raw);
// "SV: −3276.8 … 3276.7": the name and the range at d decimals.
std::string Field_Range_Text(const std::string& name, int id, int decimals);
