// One alarm's six registers and the four shared alarm registers, between the module and the
// page's fields. Values scale by the DP of the alarm's channel.
#include "cfg/Alarm_COM.h"
#include "cfg/Alarm_COM_internal.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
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
};
constexpr BlockField kFields[] = {
    {1, ID_AL_VALUE1, true}, {3, ID_AL_CODE1, false}, {2, ID_AL_VALUE2, true},
    {4, ID_AL_CODE2, false}, {5, ID_AL_VALUE3, true},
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

int Alarm_Field_Value(int id) {
    for (const BlockField& f : kFields) {
        if (f.id != id || !f.scaled) continue;
        const int p = DP_decimals(Get_Ctrl_Attribute(id, ATTR_PRECISION));
        return Scaled_To_Raw(Get_double_Value(id), p);
    }
    return Get_int_Value(id);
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
    const int base = REG_ALARM(alarm);
    int r = Mobus_Write(base, Get_int_Value(ID_AL_CHANNEL), 0.1f);
    if (r < 0) return r;
    for (const BlockField& f : kFields)
        if ((r = Mobus_Write(base + f.offset, Alarm_Field_Value(f.id), 0.1f)) < 0) return r;
    for (int k = 0; k < REG_ALARM_SHARED_COUNT; ++k)
        if ((r = Mobus_Write(REG_ALARM_SHARED + k, Get_int_Value(ID_AL_SHARED(k + 1)), 0.1f)) < 0)
            return r;
    return 1;
}
