// Serial numbers: year, month, day and a running number packed into 32 bits, held by the module
// in two registers, low word first. Group 1 is written to 0x2001/0x2002; the three groups read
// back from 198, 201 and 204. Done at once in the buttons' callbacks.
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_others_internal.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/identity.h"
#include "model/registers.h"
#include "platform/ui.h"

namespace {

constexpr float kWait = 0.1f;
enum { kYear = 0, kMonth, kDay, kNumber };

int sn_field(int group, int field) {
    return OTHER_SN1_YEAR + 4 * (group - 1) + field;
}

}  // namespace

int SN_W_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // Each part must stay inside its bits: a part out of its range is refused, nothing written.
    static const int kRange[4] = {FR_SN_YEAR, FR_SN_MONTH, FR_SN_DAY, FR_SN_NUMBER};
    static const char* const kName[4] = {"SN 1 year", "SN 1 month", "SN 1 day", "SN 1 number"};
    int f[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        std::string why;
        if (Get_Field_Raw(panel, sn_field(1, k), kRange[k], &f[k], &why, kName[k]) < 0) {
            Other_Status(why.c_str(), VAL_RED);
            return 0;
        }
    }
    const uint32_t sn = SN_Pack(f[kYear], f[kMonth], f[kDay], f[kNumber]);
    Other_Status("Writing", VAL_BLUE);
    // A failure after the low word leaves the module with the new low and the old high word.
    if (Mobus_Write(REG_SN1, static_cast<int>(sn & 0xFFFF), kWait) < 0 ||
        Mobus_Write(REG_SN2, static_cast<int>((sn >> 16) & 0xFFFF), kWait) < 0) {
        Other_Status("Write SN Error", VAL_RED);
        return 0;
    }
    Other_Status("Write SN OK", VAL_DK_GREEN);
    return 0;
}

int SN_R_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    for (int g = 1; g <= 3; ++g) {
        int w[2] = {0, 0};
        if (Mobus_Read(REG_SN_SHOWN(g), 2, kWait, w) < 0) {
            Other_Status("Read SN Error", VAL_RED);
            return 0;
        }
        int f[4];
        SN_Unpack(w[0], w[1], &f[kYear], &f[kMonth], &f[kDay], &f[kNumber]);
        for (int k = 0; k < 4; ++k) SetCtrlVal(panel, sn_field(g, k), f[k]);
    }
    Other_Status("Read SN OK", VAL_DK_GREEN);
    return 0;
}

int Set_Time_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int month = 0, day = 0, year = 0;
    if (GetSystemDate(&month, &day, &year) < 0) return 0;
    for (int g = 1; g <= 3; ++g) {
        SetCtrlVal(panel, sn_field(g, kYear), year % 100);
        SetCtrlVal(panel, sn_field(g, kMonth), month);
        SetCtrlVal(panel, sn_field(g, kDay), day);
    }
    return 0;
}
