// The Parameters page's commands: each press only queues its operation and shows that it
// started; the read/write timer's next tick does the Modbus work, so the text is drawn first.
#include <cstdio>
#include <string>

#include "cfg/ZKL_CFG.h"
#include "cfg/ZKL_CFG_pages.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "langs/langs_API_DB.h"
#include "model/Search_APIs.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "model/status.h"
#include "platform/ui.h"

// Carries one parameter operation at a time from a press to its shown result. The read, write and
// field handlers pass a code to queue(), which pauses PV reading, enables the page's timer and
// stores the code in gvR_W_Paras. T_R_W_Paras_F switches on that code, runs the transfer for
// gvChan or the ticked channels, shows the outcome, and puts timer, code and PV reading back. A
// channel pick joins the same path by replaying a press of the read-all button.
int gvR_W_Paras = PARAS_IDLE;

void Params_Reset_State(void) {
    gvR_W_Paras = PARAS_IDLE;
    gvCtrl = 0;
    gvParas_Read = 0;
    CFG_Live_Reset_State();
}

namespace {

// The registry id of a control of the Parameters page; -1 for one that has none.
int id_of(int panel, int control) {
    for (int k = 0; k < PARAS_COUNT; ++k) {
        int ctrl[2];
        search_Handle_Ctrl(ID_PARA(k), ctrl);
        if (ctrl[0] == panel && ctrl[1] == control) return ID_PARA(k);
    }
    return -1;
}

const char* text_of(int meaning) {
    return Lang_status_text(meaning, gvLang);
}

void show(const char* text, int colour) {
    Set_Status(gvCFG, CFG_PAGE_STATUS, text, colour);
}

// Nothing of a channel whose block was not read goes out: its fields would write what the
// panel happened to hold.
const char* not_read_text(void) {
    static char text[48];
    std::snprintf(text, sizeof text, "CH%d %s", gvChan, text_of(LANG_ST_NOT_READ));
    return text;
}

void queue(int operation, const char* text) {
    CFG_Pause_PV();
    SetCtrlAttribute(gvCFG, CFG_PAGE_RW_TIMER, ATTR_ENABLED, 1);
    gvR_W_Paras = operation;  // a newer press replaces one not yet carried out
    show(text, VAL_BLUE);
}

bool any_ticked(void) {
    for (int n = 1; n <= 4; ++n)
        if (Get_int_Value(ID_CH_TICK(n))) return true;
    return false;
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
    queue(PARAS_READ, text_of(LANG_ST_READING));
    return 0;
}

int Wt_Paras_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    queue(PARAS_WRITE, text_of(LANG_ST_WRITING));
    return 0;
}

int Paras_Set_F(int panel, int control, int event, void*, int, int) {
    if (event == EVENT_LEFT_CLICK) {
        if (!Get_int_Value(ID_SELECT_MODE)) return 0;
        int colour = 0;
        GetCtrlAttribute(panel, control, ATTR_TEXT_BGCOLOR, &colour);
        SetCtrlAttribute(panel, control, ATTR_TEXT_BGCOLOR,
                         colour == PARAS_MARKED ? PARAS_UNMARKED : PARAS_MARKED);
        return 0;
    }
    if (event != EVENT_COMMIT) return 0;
    // A value the register cannot hold is refused here: the field shows it, the status names
    // the range, nothing is queued.
    const int offset = id_of(panel, control) - PARAS_FIRST_ID;
    int raw = 0;
    std::string why;
    if (offset >= 0 && offset < PARAS_COUNT && Paras_field_raw(offset, &raw, &why) < 0) {
        show(why.c_str(), VAL_RED);
        return 0;
    }
    gvCtrl = control;
    queue(PARAS_WRITE_SINGLE, "Writing");  // English in every language
    return 0;
}

int T_R_W_Paras_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    const char* text = "---";  // nullptr: the status already says why
    int colour = VAL_BLACK;
    switch (gvR_W_Paras) {
        case PARAS_READ: {
            int r = Read_FW_Version();
            if (r > 0) r = Read_All_Paras(gvChan);
            text = text_of(r > 0 ? LANG_ST_READ_OK : LANG_ST_READ_ERROR);
            colour = r > 0 ? VAL_DK_GREEN : VAL_RED;
            break;
        }
        case PARAS_WRITE: {
            int r = 0;
            bool any = true;
            const bool select = Get_int_Value(ID_SELECT_MODE) != 0;
            std::string why;
            if (select && !any_ticked()) {
                any = false;
            } else if (gvParas_Read != gvChan) {
                text = not_read_text();
                colour = VAL_RED;
                break;
            } else if (Paras_check_write_all(&why) < 0) {
                show(why.c_str(), VAL_RED);
                text = nullptr;
                break;
            } else {
                // What the channels hold goes to the undo history first (a failed read or save
                // keeps no snapshot and stops no write).
                int mask = 0;
                for (int n = 1; n <= 4; ++n)
                    if (select ? Get_int_Value(ID_CH_TICK(n)) != 0 : n == gvChan)
                        mask |= SNAP_BIT(SNAP_CH1 + n - 1);
                Snapshot_before_write(mask, select ? "write-select" : "write-to-CH", nullptr, &why);
                r = select ? write_selected(&any) : Write_all_Paras(gvChan);
            }
            if (!any) {
                text = text_of(LANG_ST_NO_SELECT);
                colour = VAL_RED;
            } else {
                text = text_of(r > 0 ? LANG_ST_WRITE_OK : LANG_ST_WRITE_ERROR);
                colour = r > 0 ? VAL_DK_GREEN : VAL_RED;
            }
            break;
        }
        case PARAS_WRITE_SINGLE: {
            // Enter on a field that holds nothing read nor typed.
            int unread = 0;
            GetCtrlAttribute(gvCFG, gvCtrl, ATTR_NOT_LOADED, &unread);
            if (unread == 1) {
                text = not_read_text();
                colour = VAL_RED;
                break;
            }
            const int r = Write_single_Paras(gvChan);
            if (r == PARAS_OUT_OF_RANGE) {  // changed since its commit
                std::string why;
                int raw = 0;
                for (int k = 0; k < PARAS_COUNT; ++k)
                    if (Paras_info(k)->control == gvCtrl) Paras_field_raw(k, &raw, &why);
                show(why.c_str(), VAL_RED);
                text = nullptr;
                break;
            }
            text = text_of(r < 0 ? LANG_ST_WRITE_ERROR : LANG_ST_WRITE_OK);
            colour = r < 0 ? VAL_RED : VAL_DK_GREEN;
            break;
        }
        default:
            break;
    }
    if (text) show(text, colour);
    CFG_Command_Done(gvCFG, CFG_PAGE_RW_TIMER, &gvR_W_Paras);
    return 0;
}

// The release over the ring comes before the pick, so the pick's commit carries the new channel.
int CH_idx_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int index = 0;
    if (GetCtrlIndex(panel, control, &index) < 0 || index < 0 || index > 3) return 0;
    gvChan = index + 1;
    Paras_Forget_Block();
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
