// The Alarm & Commu. page's commands: the callbacks queue one command, the page's timer carries
// it out on its next tick. A newer command replaces one not yet carried out.
#include "cfg/Alarm_COM.h"

#include <string>

#include "cfg/Alarm_COM_internal.h"
#include "cfg/ZKL_CFG_pages.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/field_check.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"

int gvR_W_ALM = AL_CMD_NONE;
int gvW_AL_addr = 0;
int gvW_AL_data = 0;
int gvW_AL_id = 0;  // registry id of the field of the pending single write

void Alarm_Reset_State(void) {
    gvR_W_ALM = AL_CMD_NONE;
    gvW_AL_addr = gvW_AL_data = 0;
    gvW_ID_BR_addr = gvW_ID_BR_data = 0;
}

namespace {

constexpr int kSelectors[4] = {AL_SEL1, AL_SEL2, AL_SEL3, AL_SEL4};

// English, Traditional Chinese, Simplified Chinese.
void alarm_status(const char* text, int colour) {
    Set_Status(gvAL, AL_STATUS, text, colour);
}

// Exactly one selector on: the one of the alarm the page reads and writes.
void show_selector(int alarm) {
    for (int n = 1; n <= 4; ++n) SetCtrlVal(gvAL, kSelectors[n - 1], n == alarm ? 1 : 0);
}

int alarm_of_selector(int panel, int control) {
    if (panel != gvAL) return 0;
    for (int n = 1; n <= 4; ++n)
        if (kSelectors[n - 1] == control) return n;
    return 0;
}

// The registry id of the alarm field at (panel, control); 0 for any other control.
int alarm_field_id(int panel, int control) {
    for (int id = ID_AL_CHANNEL; id <= ID_AL_VALUE3; ++id) {
        int ctrl[2];
        search_Handle_Ctrl(id, ctrl);
        if (ctrl[0] == panel && ctrl[1] == control) return id;
    }
    return 0;
}

AlarmOutcome outcome(bool good, AlarmText ok, AlarmText error) {
    return good ? AlarmOutcome{Alarm_Text(ok), VAL_DK_GREEN}
                : AlarmOutcome{Alarm_Text(error), VAL_RED};
}

}  // namespace

const char* Alarm_Text(AlarmText which) {
    return Lang_status_text(which, gvLang);
}

void Alarm_Queue(int command) {
    SetCtrlAttribute(gvAL, AL_TIMER, ATTR_ENABLED, 1);
    gvR_W_ALM = command;
}

void Alarm_COM_register_callbacks(void) {
    RegisterCtrlCallback("R_ID_BR_btn_F", R_ID_BR_btn_F);
    RegisterCtrlCallback("ID_BR_F", ID_BR_F);
    RegisterCtrlCallback("AL_click_F", AL_click_F);
    RegisterCtrlCallback("Rd_AL_btn_F", Rd_AL_btn_F);
    RegisterCtrlCallback("Wt_AL_btn_F", Wt_AL_btn_F);
    RegisterCtrlCallback("AL_F", AL_F);
    RegisterCtrlCallback("RW_AL_COM_F", RW_AL_COM_F);
}

int AL_click_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int alarm = alarm_of_selector(panel, control);
    if (alarm == 0) return 0;
    show_selector(alarm);
    gvAL_idx = alarm;
    int ctrl[2];
    search_Handle_Ctrl(ID_RD_ALARM_BTN, ctrl);
    int result = 0;
    CallCtrlCallback(ctrl[0], ctrl[1], EVENT_COMMIT, 0, 0, &result);
    return 0;
}

int Rd_AL_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    CFG_Pause_PV();
    // The opening of the panel sets gvAL_idx without a selector: show the alarm read, so its
    // values never appear under another alarm's mark.
    show_selector(gvAL_idx);
    Alarm_Queue(AL_CMD_READ);
    alarm_status(Alarm_Text(AL_TXT_READING), VAL_BLUE);
    return 0;
}

int Wt_AL_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // A field that holds what its register cannot (a channel outside 0..3, say): nothing is
    // written, the status names the range.
    std::string why;
    if (Alarm_Check_Write(&why) < 0) {
        alarm_status(why.c_str(), VAL_RED);
        return 0;
    }
    CFG_Pause_PV();
    Alarm_Queue(AL_CMD_WRITE);
    alarm_status(Alarm_Text(AL_TXT_WRITING), VAL_BLUE);
    return 0;
}

int AL_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const int id = alarm_field_id(panel, control);
    if (id == 0) return 0;
    int raw = 0;
    std::string why;
    if (Alarm_Field_Raw(id, &raw, &why) < 0) {
        alarm_status(why.c_str(), VAL_RED);
        return 0;
    }
    CFG_Pause_PV();
    gvW_AL_addr = Alarm_Field_Register(gvAL_idx, id);
    gvW_AL_data = raw;
    gvW_AL_id = id;
    Alarm_Queue(AL_CMD_WRITE_ONE);
    alarm_status("Writing", VAL_BLUE);
    return 0;
}

int RW_AL_COM_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    int field = AL_STATUS;
    AlarmOutcome shown{nullptr, VAL_BLACK};
    switch (gvR_W_ALM) {
        case AL_CMD_READ:
            shown = outcome(Read_Alarm_Paras(gvAL_idx) > 0, AL_TXT_READ_OK, AL_TXT_READ_ERR);
            break;
        case AL_CMD_WRITE: {
            std::string why;
            if (Alarm_Check_Write(&why) < 0) {  // changed since the press
                Set_Status(gvAL, AL_STATUS, why.c_str(), VAL_RED);
                break;
            }
            shown = outcome(Write_Alarm_Paras(gvAL_idx) > 0, AL_TXT_WRITE_OK, AL_TXT_WRITE_ERR);
            break;
        }
        case AL_CMD_WRITE_ONE: {
            const bool good = gvW_AL_addr >= 0 && Mobus_Write(gvW_AL_addr, gvW_AL_data, 0.2f) >= 0;
            // The field shows what went out.
            if (good) Show_Field_Raw_Id(gvW_AL_id, Alarm_Field_Row(gvW_AL_id), gvW_AL_data);
            shown = outcome(good, AL_TXT_WRITE_OK, AL_TXT_WRITE_ERR);
            break;
        }
        case AL_CMD_ID_BR:
            field = AL_ADDR_STATUS;
            shown = Apply_ID_BR_Write();
            break;
        default:  // nothing pending: nothing to show
            break;
    }
    // Common end, whatever the command and its outcome.
    if (shown.text) Set_Status(gvAL, field, shown.text, shown.colour);
    CFG_Command_Done(gvAL, AL_TIMER, &gvR_W_ALM);
    return 0;
}
