// One alarm's six registers and the four shared alarm registers, between the module and the
// page's fields. Values scale by the DP of the alarm's channel.
#include "cfg/Alarm_COM.h"
#include "cfg/Alarm_COM_internal.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/field_check.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "platform/ui.h"

namespace {

// Offsets in an alarm's block, in the order they are read and written.
struct BlockField {
    int offset;
    int id;
    bool scaled;
    int row;  // of the register map: what the register can hold
};
constexpr BlockField kFields[] = {
    {1, ID_AL_VALUE1, true, ROW_AL_VALUE1}, {3, ID_AL_CODE1, false, ROW_AL_CODE1},
    {2, ID_AL_VALUE2, true, ROW_AL_VALUE2}, {4, ID_AL_CODE2, false, ROW_AL_CODE2},
    {5, ID_AL_VALUE3, true, ROW_AL_VALUE3},
};

// Every field Write_Alarm_Paras writes, in its order: registry id and register map row.
struct WrittenField {
    int id;
    int row;
};
const WrittenField kWritten[] = {
    {ID_AL_CHANNEL, ROW_AL_CHANNEL},  {ID_AL_VALUE1, ROW_AL_VALUE1},
    {ID_AL_CODE1, ROW_AL_CODE1},      {ID_AL_VALUE2, ROW_AL_VALUE2},
    {ID_AL_CODE2, ROW_AL_CODE2},      {ID_AL_VALUE3, ROW_AL_VALUE3},
    {ID_AL_SHARED(1), ROW_AL_SHARED}, {ID_AL_SHARED(2), ROW_AL_SHARED},
    {ID_AL_SHARED(3), ROW_AL_SHARED}, {ID_AL_SHARED(4), ROW_AL_SHARED},
};

// The DP of alarm channel 0..3; no DP register exists for any other channel.
int channel_decimals(int channel, int* decimals) {
    *decimals = 0;
    if (channel < 0 || channel > 3) return 1;
    int dp = 0;
    const int r = Mobus_Read(REG_DP(channel + 1), 1, 0.1f, &dp);
    if (r < 0) return r;
    *decimals = DP_decimals(dp);
    return r;
}

int read_one(int reg, int* value) {
    return Mobus_Read(reg, 1, 0.1f, value);
}

}  // namespace

int Alarm_Field_Row(int id) {
    for (const WrittenField& f : kWritten)
        if (f.id == id) return f.row;
    return -1;
}

int Alarm_Field_Raw(int id, int* raw, std::string* why) {
    // Values scale by the field's precision, the decimals of the last read.
    return Get_Field_Raw_Id(id, Alarm_Field_Row(id), raw, why);
}

int Alarm_Field_Value(int id) {
    int raw = 0;
    Alarm_Field_Raw(id, &raw, nullptr);
    return raw;
}

int Alarm_Check_Write(std::string* why) {
    int raw = 0;
    for (const WrittenField& f : kWritten)
        if (Alarm_Field_Raw(f.id, &raw, why) < 0) return -1;
    return 1;
}

int Alarm_Field_Register(int alarm, int id) {
    if (id == ID_AL_CHANNEL) return REG_ALARM(alarm);
    for (const BlockField& f : kFields)
        if (f.id == id) return REG_ALARM(alarm) + f.offset;
    return -1;
}

int Read_Alarm_Paras(int alarm) {
    if (alarm < 1 || alarm > 4) return -1;
    const int base = REG_ALARM(alarm);
    int channel = 0;
    int r = read_one(base, &channel);
    if (r < 0) return r;
    Set_int_Value(ID_AL_CHANNEL, channel);
    int d = 0;
    if ((r = channel_decimals(channel, &d)) < 0) return r;

    for (const BlockField& f : kFields) {
        int raw = 0;
        if ((r = read_one(base + f.offset, &raw)) < 0) return r;
        if (f.scaled) {
            // The precision first, so the field shows the value with its own decimals.
            Set_Ctrl_Attribute(f.id, ATTR_PRECISION, d);
            Set_Field_Range_Id(f.id, f.row);
            Set_float_Value(f.id, Raw_To_Scaled(raw, d));
        } else {
            Set_int_Value(f.id, raw);
        }
    }

    int shared[REG_ALARM_SHARED_COUNT] = {};
    if ((r = Mobus_Read(REG_ALARM_SHARED, REG_ALARM_SHARED_COUNT, 0.2f, shared)) < 0) return r;
    for (int k = 0; k < REG_ALARM_SHARED_COUNT; ++k) Set_int_Value(ID_AL_SHARED(k + 1), shared[k]);
    return 1;
}

int Write_Alarm_Paras(int alarm) {
    if (alarm < 1 || alarm > 4) return -1;
    // Nothing goes out when any field holds what its register cannot.
    if (Alarm_Check_Write(nullptr) < 0) return ALARM_OUT_OF_RANGE;
    const int base = REG_ALARM(alarm);
    // Each field then shows the value that went out.
    auto write = [](int reg, int id) {
        const int raw = Alarm_Field_Value(id);
        const int r = Mobus_Write(reg, raw, 0.1f);
        if (r >= 0) Show_Field_Raw_Id(id, Alarm_Field_Row(id), raw);
        return r;
    };
    int r = write(base, ID_AL_CHANNEL);
    if (r < 0) return r;
    for (const BlockField& f : kFields)
        if ((r = write(base + f.offset, f.id)) < 0) return r;
    for (int k = 0; k < REG_ALARM_SHARED_COUNT; ++k)
        if ((r = write(REG_ALARM_SHARED + k, ID_AL_SHARED(k + 1))) < 0) return r;
    return 1;
}
