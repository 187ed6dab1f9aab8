// Writing the Parameters page back to the module: write all, write select (one channel per
// call) and the single write of the field committed last.
#include <cstdio>
#include <string>

#include "cfg/ZKL_CFG_params.h"
#include "langs/langs_API_DB.h"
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

int gvCtrl = 0;

namespace {

const float kWriteWait = 0.18f;
const int kCtrlOffset = 26;  // CTRL: written only by a single write of its own field
const int kWritable = PARAS_COUNT - 1;

// "W_Paras_Err.txt" / "W_S_Para_Err.txt": the failed write, replaced whole. The value as hex
// shows a negative one in full (-100 reads 0xffffff9c).
void write_error_record(const char* name, int code, int reg, int value) {
    char text[96];
    std::snprintf(text, sizeof text, "gr = %d\naddr = 0x%02x\ndata = 0x%02x\n", code, reg,
                  static_cast<unsigned>(value));
    Write_Work_File(name, text, nullptr);
}

// The log of one write all or write select: each line is in the file as soon as its write has
// reached the module, so that a kill or a full disk midway loses no line of what was sent. A
// list rewritten by each run is replaced whole after each line (a full disk leaves the old
// one); an appended list is flushed line by line. A list that cannot be written loses its
// lines, not the writes.
class WriteLog {
  public:
    WriteLog(const char* name, bool append) : name_(name) {
        if (append) file_ = std::fopen(Work_File_Path(name).c_str(), "a");
    }
    ~WriteLog() {
        if (file_) std::fclose(file_);
    }
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;

    void add(const char* format, int a, int b = 0, const char* name = "") {
        char line[128];
        std::snprintf(line, sizeof line, format, a, b, name);
        if (file_) {
            std::fputs(line, file_);
            std::fflush(file_);
        } else {
            text_ += line;
            Write_Work_File(name_, text_, nullptr);
        }
    }

  private:
    const char* name_;
    std::FILE* file_ = nullptr;
    std::string text_;
};

std::string mnemonic(int offset) {
    std::string name;
    Ctrl_idx_search_Paras_name(ID_PARA(offset), &name);
    return name;
}

// Whether Write_all_Paras writes offset k: all but CTRL; in select mode the marked ones, or
// all of them when none is marked.
bool written_by_write_all(int k, bool select, bool any_marked) {
    if (k == kCtrlOffset) return false;
    return !select || !any_marked ||
           Get_Ctrl_Attribute(ID_PARA(k), ATTR_TEXT_BGCOLOR) == PARAS_MARKED;
}

bool any_marked(void) {
    for (int k = 0; k < PARAS_COUNT; ++k)
        if (k != kCtrlOffset && Get_Ctrl_Attribute(ID_PARA(k), ATTR_TEXT_BGCOLOR) == PARAS_MARKED)
            return true;
    return false;
}

}  // namespace

int Paras_field_range(int offset) {
    return offset;  // the parameter rows of the register map are its offsets
}

int Paras_field_raw(int offset, int* raw, std::string* why) {
    // The shared encoder gives back every raw value a read showed (plain single precision
    // would send 0.53 at two decimals as 52); a value the register cannot hold is refused.
    return Get_Field_Raw_Id(ID_PARA(offset), Paras_field_range(offset), raw, why,
                            mnemonic(offset).c_str());
}

int Paras_field_value(int offset) {
    int raw = 0;
    Paras_field_raw(offset, &raw, nullptr);
    return raw;
}

int Paras_check_write_all(std::string* why) {
    const bool select = Get_int_Value(ID_SELECT_MODE) != 0;
    const bool marked = select && any_marked();
    for (int k = 0; k < PARAS_COUNT; ++k) {
        int raw = 0;
        if (written_by_write_all(k, select, marked) && Paras_field_raw(k, &raw, why) < 0)
            return PARAS_OUT_OF_RANGE;
    }
    return 1;
}

int Write_all_Paras(int channel) {
    // Nothing goes out when any field to be written holds what its register cannot.
    if (Paras_check_write_all(nullptr) < 0) return PARAS_OUT_OF_RANGE;
    const int base = REG_PARAS(channel);
    const int select = Get_int_Value(ID_SELECT_MODE);
    WriteLog list(select ? "W_Paras_Sel_list.txt" : "W_Paras_list.txt", select != 0);
    list.add(select ? "Write select: Ch%d\n" : "Write all: Ch%d\n", channel);

    // Writes the parameter at offset k; on failure records it and gives the code. The field
    // then shows what went out.
    auto write_one = [&](int k, const char* format) {
        const int reg = base + k;
        int value = 0;
        if (Paras_field_raw(k, &value, nullptr) < 0) return static_cast<int>(PARAS_OUT_OF_RANGE);
        const int r = Mobus_Write(reg, value, kWriteWait);
        if (r < 0) {
            write_error_record("W_Paras_Err.txt", r, reg, value);
            return r;
        }
        Show_Field_Raw_Id(ID_PARA(k), Paras_field_range(k), value);
        list.add(format, reg, value, mnemonic(k).c_str());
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
        if (r < 0) return r;
    }
    // Nothing marked in select mode: every writable parameter after all, one line each.
    if (unmarked >= kWritable) {
        for (int k = 0; k < PARAS_COUNT; ++k) {
            if (k == kCtrlOffset) continue;
            const int r = write_one(k, "addr=0x%02x\tdata=%d\t%s\n");
            if (r < 0) return r;
        }
    }
    return 1;
}

int Write_single_Paras(int channel) {
    const int offset = Paras_offset_of_control(gvCtrl);
    if (offset < 0) return -1;  // no parameter field committed
    int value = 0;
    if (Paras_field_raw(offset, &value, nullptr) < 0) return PARAS_OUT_OF_RANGE;
    // A new DP re-precisions the DP-dependent fields before anything goes out.
    if (offset == PARAS_DP_OFFSET) change_some_ctrls_PRECISION(Get_int_Value(ID_PARA(offset)));
    const int reg = Search_address_from_Ctrl(gvCtrl, channel);
    const int r = Mobus_Write(reg, value, kWriteWait);
    if (r < 0)
        write_error_record("W_S_Para_Err.txt", r, reg, value);
    else
        Show_Field_Raw_Id(ID_PARA(offset), Paras_field_range(offset), value);
    char line[64];
    std::snprintf(line, sizeof line, "addr=0x%02x\tdata=%d\n", reg, value);
    Write_Work_File("W_S_Para.txt", line, nullptr);  // replaced whole: never left empty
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
