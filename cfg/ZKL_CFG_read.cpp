// Reading one channel's parameter block into the Parameters page.
#include <cstdio>
#include <string>

#include "cfg/ZKL_CFG_pages.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/field_check.h"
#include "model/field_ranges.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/ui.h"

// Brings one channel's parameter block from the module into the fields of the Parameters page.
// Read_All_Paras fetches the DP register first, gives the DP-dependent fields its decimals, then
// reads the whole block, logs it and fills each field at the right scale. gvParas_Read holds the
// channel last read in full, 0 for none; the write commands compare it with the current channel
// before a write all.
int gvParas_Read = 0;

namespace {

// Offsets of the DP-dependent parameters, in the order their precision is updated.
const int kDpOffsets[10] = {0, 1, 12, 14, 15, 19, 20, 23, 24, 2};

const float kParasWait = 0.2f;

// "R_Paras_list.txt": when, which channel, and the raw block by absolute address.
void write_read_list(int channel, const int* raw) {
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    GetSystemDate(&month, &day, &year);
    GetSystemTime(&hours, &minutes, &seconds);
    char line[64];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d\t%02d:%02d:%02d\n", year, month, day, hours,
                  minutes, seconds);
    std::string text = line;
    std::snprintf(line, sizeof line, "Read all: Ch%d\n", channel);
    text += line;
    for (int k = 0; k < PARAS_COUNT; ++k) {
        std::snprintf(line, sizeof line, "addr=0x%02x\tdata=%d\n", REG_PARAS(channel) + k, raw[k]);
        text += line;
    }
    // An unwritable working folder loses the log, not the read.
    Write_Work_File("R_Paras_list.txt", text, nullptr);
}

}  // namespace

// The value is taken out before precision and range change and put back after both. The not-loaded
// mark is saved before that write too, so a field that was never read still counts as unread.
void change_some_ctrls_PRECISION(int dp) {
    const int decimals = DP_decimals(dp);
    for (int offset : kDpOffsets) {
        const int id = ID_PARA(offset);
        if (Get_Ctrl_Attribute(id, ATTR_PRECISION) == decimals) continue;  // nothing to redo
        const double value = Get_double_Value(id);
        const int unread = Get_Ctrl_Attribute(id, ATTR_NOT_LOADED);
        Set_Ctrl_Attribute(id, ATTR_PRECISION, decimals);
        Set_Field_Range_Id(id, offset);  // what the register holds at these decimals
        Set_double_Value(id, value);
        if (unread == 1) Set_Ctrl_Attribute(id, ATTR_NOT_LOADED, 1);  // still no value read
    }
}

// Zero matches no channel, as these run from 1 to 4, so a write all is refused until the next full
// read; the marks on the fields stop a single write likewise.
void Paras_Forget_Block(void) {
    gvParas_Read = 0;
    for (int k = 0; k < PARAS_COUNT; ++k) Set_Ctrl_Attribute(ID_PARA(k), ATTR_NOT_LOADED, 1);
}

// Integer parameters, and offsets without a table entry, give the signed 16-bit value: 65436
// becomes -100. Others are divided by their decimals, fixed or taken from dp: 53 at two decimals
// gives 0.53.
float change_Rd_datas_PRECISION(int id, int raw, int dp) {
    const int offset = id - PARAS_FIRST_ID;
    const ParaInfo* p = Paras_info(offset);
    if (!p || p->is_int) return static_cast<float>(To_Signed16(raw));
    const int decimals = p->decimals == PARAS_DECIMALS_DP ? DP_decimals(dp) : p->decimals;
    return Raw_To_Scaled(raw, decimals);
}

// A negative code from either read is returned before any value is set.
int Read_All_Paras(int channel) {
    const int base = REG_PARAS(channel);
    int dp = 0;
    int r = Mobus_Read(base + PARAS_DP_OFFSET, 1, kParasWait, &dp);
    if (r < 0) return r;
    change_some_ctrls_PRECISION(dp);

    int raw[PARAS_COUNT] = {};
    r = Mobus_Read(base, PARAS_COUNT, kParasWait, raw);
    if (r < 0) return r;
    write_read_list(channel, raw);

    for (int k = 0; k < PARAS_COUNT; ++k) {
        // The search takes the offset within the block, not the absolute register address.
        int is_int = 0;
        const int id = Search_Ctrl_idx_from_addr(k, &is_int);
        if (is_int)
            Set_int_Value(id, raw[k]);
        else
            Set_float_Value(id, change_Rd_datas_PRECISION(id, raw[k], dp));
    }
    gvParas_Read = channel;
    return 1;
}
