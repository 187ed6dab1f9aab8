// Writing the Parameters page back to the module: write all, write select (one channel per
// call) and the single write of the field committed last.
#include <cstdio>
#include <string>

#include "cfg/ZKL_CFG_params.h"
#include "langs/langs_API_DB.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/scaling.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/ui.h"

int gvCtrl = 0;

namespace {

const float kWriteWait = 0.18f;
const int kCtrlOffset = 26;  // CTRL: written only by a single write of its own field
const int kWritable = PARAS_COUNT - 1;

// "W_Paras_Err.txt" / "W_S_Para_Err.txt": the failed write. The value as hex shows a negative
// one in full (-100 reads 0xffffff9c).
void write_error_record(const char* name, int code, int reg, int value) {
    FILE* f = std::fopen(Work_File_Path(name).c_str(), "w");
    if (!f) return;
    std::fprintf(f, "gr = %d\naddr = 0x%02x\ndata = 0x%02x\n", code, reg,
                 static_cast<unsigned>(value));
    std::fclose(f);
}

// A list file that cannot be opened loses its lines, not the writes.
void log_printf(FILE* f, const char* format, int reg, int value, const std::string& name) {
    if (f) std::fprintf(f, format, reg, value, name.c_str());
}

std::string mnemonic(int offset) {
    std::string name;
    Ctrl_idx_search_Paras_name(ID_PARA(offset), &name);
    return name;
}

}  // namespace

int Paras_field_value(int offset) {
    const int id = ID_PARA(offset);
    if (Paras_info(offset)->is_int) return Get_int_Value(id);
    const int precision = Get_Ctrl_Attribute(id, ATTR_PRECISION);
    // The shared encoder gives back every raw value a read showed (plain single precision
    // would send 0.53 at two decimals as 52).
    return Scaled_To_Raw(Get_double_Value(id), precision >= 1 && precision <= 4 ? precision : 0);
}

int Write_all_Paras(int channel) {
    const int base = REG_PARAS(channel);
    const int select = Get_int_Value(ID_SELECT_MODE);
    FILE* list = select ? std::fopen(Work_File_Path("W_Paras_Sel_list.txt").c_str(), "a")
                        : std::fopen(Work_File_Path("W_Paras_list.txt").c_str(), "w");
    if (list) std::fprintf(list, select ? "Write select: Ch%d\n" : "Write all: Ch%d\n", channel);

    // Writes the parameter at offset k; on failure records it and gives the code.
    auto write_one = [&](int k, const char* format) {
        const int reg = base + k;
        const int value = Paras_field_value(k);
        const int r = Mobus_Write(reg, value, kWriteWait);
        if (r < 0) {
            write_error_record("W_Paras_Err.txt", r, reg, value);
            return r;
        }
        log_printf(list, format, reg, value, mnemonic(k));
        return 1;
    };

    int unmarked = 0;
    for (int k = 0; k < PARAS_COUNT; ++k) {
        if (k == kCtrlOffset) continue;
        if (select && Get_Ctrl_Attribute(ID_PARA(k), ATTR_TEXT_BGCOLOR) != PARAS_MARKED) {
            ++unmarked;
            continue;
        }
        const int r = write_one(k, "addr=0x%02x\tdata=%d\n%s\n");
        if (r < 0) {
            if (list) std::fclose(list);
            return r;
        }
    }
    // Nothing marked in select mode: every writable parameter after all, one line each.
    if (unmarked >= kWritable) {
        for (int k = 0; k < PARAS_COUNT; ++k) {
            if (k == kCtrlOffset) continue;
            const int r = write_one(k, "addr=0x%02x\tdata=%d\t%s\n");
            if (r < 0) {
                if (list) std::fclose(list);
                return r;
            }
        }
    }
    if (list) std::fclose(list);
    return 1;
}

int Write_single_Paras(int channel) {
    const int offset = Paras_offset_of_control(gvCtrl);
    if (offset < 0) return -1;  // no parameter field committed
    FILE* list = std::fopen(Work_File_Path("W_S_Para.txt").c_str(), "w");
    // A new DP re-precisions the DP-dependent fields before anything goes out.
    if (offset == PARAS_DP_OFFSET) change_some_ctrls_PRECISION(Get_int_Value(ID_PARA(offset)));
    const int reg = Search_address_from_Ctrl(gvCtrl, channel);
    const int value = Paras_field_value(offset);
    const int r = Mobus_Write(reg, value, kWriteWait);
    if (r < 0) write_error_record("W_S_Para_Err.txt", r, reg, value);
    if (list) {
        std::fprintf(list, "addr=0x%02x\tdata=%d\n", reg, value);
        std::fclose(list);
    }
    return r;
}

int W_Sel_click_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    // Entering select mode preselects the current channel.
    Set_int_Value(ID_CH_TICK(gvChan), on);
    for (int n = 1; n <= 4; ++n) Set_Ctrl_Attribute(ID_CH_TICK(n), ATTR_VISIBLE, on);
    const char* label = Write_button_text(on, gvLang);
    Set_Ctrl_Attribute_TEXT(ID_WRITE_BTN, ATTR_LABEL_TEXT,
                            label ? label : Write_button_text(on, 0));
    if (!on)
        for (int k = 0; k < PARAS_COUNT; ++k)
            Set_Ctrl_Attribute(ID_PARA(k), ATTR_TEXT_BGCOLOR, PARAS_UNMARKED);
    return 0;
}
