// The Parameters page's commands: each press only queues its operation and shows that it
// started; the read/write timer's next tick does the Modbus work, so the text is drawn first.
#include "cfg/ZKL_CFG.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"

// Carries one parameter operation at a time from a press to its shown result. The read, write and
// field handlers pass a code to queue(), which pauses PV reading, enables the page's timer and
// stores the code in gvR_W_Paras. T_R_W_Paras_F switches on that code, runs the transfer for
// gvChan or the ticked channels, shows the outcome, and puts timer, code and PV reading back. A
// channel pick joins the same path by replaying a press of the read-all button.
int gvR_W_Paras = PARAS_IDLE;

namespace {

enum { kReading, kWriting, kReadOk, kReadError, kWriteOk, kWriteError, kNoSelect };

// Rows stand in the order of the enum above, because text_of indexes by it; a new text needs both
// at the same position.
const char* const kTexts[][3] = {
    {"Reading", "讀取中", "读取中"},       {"Writing", "寫入中", "写入中"},
    {"Read OK", "讀取正確", "读取正确"},   {"Read Error", "讀取錯誤", "读取错误"},
    {"Write OK", "寫入正確", "写入正确"},  {"Write Error", "寫入錯誤", "写入错误"},
    {"No Select", "沒選擇CH", "没选择CH"},
};

// A gvLang outside 0..2 falls back to English, but which is not checked, so pass only the enum's
// names.
const char* text_of(int which) {
    return kTexts[which][gvLang >= 0 && gvLang <= 2 ? gvLang : 0];
}

void show(const char* text, int colour) {
    Set_Status(gvCFG, CFG_PAGE_STATUS, text, colour);
}

void queue(int operation, const char* text) {
    CFG_Pause_PV();
    SetCtrlAttribute(gvCFG, CFG_PAGE_RW_TIMER, ATTR_ENABLED, 1);
    gvR_W_Paras = operation;  // a newer press replaces one not yet carried out
    show(text, VAL_BLUE);
}

// Write select: every ticked channel is written, a failure does not stop the others, and the
// outcome is a failure when any channel failed.
int write_selected(bool* any) {
    int result = 1;
    *any = false;
    for (int n = 1; n <= 4; ++n) {
        if (!Get_int_Value(ID_CH_TICK(n))) continue;
        *any = true;
        const int r = Write_all_Paras(n);
        // Keeps the first failure code: if channel 2 gives -1 and channel 3 gives -2, the result
        // stays -1. With nothing ticked it stays 1, so the caller has to look at any first.
        if (r < 0 && result > 0) result = r;
    }
    return result;
}

}  // namespace

int Rd_Paras_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    queue(PARAS_READ, text_of(kReading));
    return 0;
}

int Wt_Paras_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    queue(PARAS_WRITE, text_of(kWriting));
    return 0;
}

int Paras_Set_F(int panel, int control, int event, void*, int, int) {
    if (event == EVENT_LEFT_CLICK) {
        if (!Get_int_Value(ID_SELECT_MODE)) return 0;
        int colour = 0;
        GetCtrlAttribute(panel, control, ATTR_TEXT_BGCOLOR, &colour);
        // The background colour is itself the mark: Write_all_Paras reads it back in select mode
        // to decide which parameters to send.
        SetCtrlAttribute(panel, control, ATTR_TEXT_BGCOLOR,
                         colour == PARAS_MARKED ? PARAS_UNMARKED : PARAS_MARKED);
        return 0;
    }
    if (event != EVENT_COMMIT) return 0;
    // Write_single_Paras finds the parameter from gvCtrl when the tick comes, so the control has
    // to be remembered here.
    gvCtrl = control;
    queue(PARAS_WRITE_SINGLE, "Writing");  // English in every language
    return 0;
}

int T_R_W_Paras_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    const char* text = "---";
    int colour = VAL_BLACK;
    switch (gvR_W_Paras) {
        case PARAS_READ: {
            int r = Read_FW_Version();
            // The parameters are read only after the firmware version was read; a failure of
            // either gives the same Read Error.
            if (r > 0) r = Read_All_Paras(gvChan);
            text = text_of(r > 0 ? kReadOk : kReadError);
            colour = r > 0 ? VAL_DK_GREEN : VAL_RED;
            break;
        }
        case PARAS_WRITE: {
            int r = 0;
            // Stays true outside select mode, where no ticks are consulted and r alone decides the
            // text.
            bool any = true;
            if (!Get_int_Value(ID_SELECT_MODE))
                r = Write_all_Paras(gvChan);
            else
                r = write_selected(&any);
            if (!any) {
                text = text_of(kNoSelect);
                colour = VAL_RED;
            } else {
                text = text_of(r > 0 ? kWriteOk : kWriteError);
                colour = r > 0 ? VAL_DK_GREEN : VAL_RED;
            }
            break;
        }
        case PARAS_WRITE_SINGLE: {
            const int r = Write_single_Paras(gvChan);
            text = text_of(r < 0 ? kWriteError : kWriteOk);
            colour = r < 0 ? VAL_RED : VAL_DK_GREEN;
            break;
        }
        default:
            break;
    }
    show(text, colour);
    // Disabling the timer makes this a single run per press; PV reading, paused in queue(),
    // resumes only after the transfer is over.
    SetCtrlAttribute(gvCFG, CFG_PAGE_RW_TIMER, ATTR_ENABLED, 0);
    gvR_W_Paras = PARAS_IDLE;
    CFG_Resume_PV();
    return 0;
}

// The release over the ring comes before the pick, so the pick's commit carries the new channel.
int CH_idx_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int index = 0;
    if (GetCtrlIndex(panel, control, &index) < 0 || index < 0 || index > 3) return 0;
    // Ring positions 0..3 are channels 1..4, so index 2 selects channel 3. It is set before the
    // replayed press because the queued read takes its channel from gvChan.
    gvChan = index + 1;
    int button[2], result = 0;
    search_Handle_Ctrl(ID_RD_ALL_BTN, button);
    CallCtrlCallback(button[0], button[1], EVENT_COMMIT, 0, 0, &result);
    return 0;
}

void CFG_params_register_callbacks(void) {
    RegisterCtrlCallback("Rd_Paras_btn_F", Rd_Paras_btn_F);
    RegisterCtrlCallback("Wt_Paras_btn_F", Wt_Paras_btn_F);
    RegisterCtrlCallback("Paras_Set_F", Paras_Set_F);
    RegisterCtrlCallback("W_Sel_click_F", W_Sel_click_F);
    RegisterCtrlCallback("T_R_W_Paras_F", T_R_W_Paras_F);
    RegisterCtrlCallback("CH_idx_F", CH_idx_F);
    RegisterCtrlCallback("R_PV_btn_F", R_PV_btn_F);
    RegisterCtrlCallback("R_PV_F", R_PV_F);
    RegisterCtrlCallback("DO_set_F", DO_set_F);
    RegisterCtrlCallback("At_DO_btn_F", At_DO_btn_F);
    RegisterCtrlCallback("T_W_DO_F", T_W_DO_F);
}
