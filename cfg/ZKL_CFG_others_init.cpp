// Parameter initialisation: one write of 0 to register 0x2000, made by the initialisation
// timer so that "Initing" is drawn first, and repeated at each tick until the module accepts
// it or the configuration panel is left.
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_others_internal.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "langs/langs_snap.h"
#include "modbus/Modbus.h"
#include "model/registers.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "platform/ui.h"

// The factory reset of the module's settings: asked first, naming the module, and what it held
// goes to the undo history before the write.
int Init_Paras_btn_F(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const char* title = Lang_snap_text(LANG_SN_INIT_TITLE, gvLang);
    const std::string module =
        Lang_snap(LANG_SN_MODULE, gvLang, {std::to_string(gvID), std::to_string(gvCOM)});
    const std::string question = Lang_snap(LANG_SN_INIT_QUESTION, gvLang, {module});
    if (ConfirmPopup(title, question.c_str()) != 1) return 0;
    std::string why;
    ProgressPopupBegin(title, Lang_snap_text(LANG_SN_INIT_SAVING, gvLang));
    const std::string saved = Snapshot_before_write(
        SNAP_SETTINGS, "initialise",
        [](int done, int total) { return ProgressPopupStep(done, total) != 0; }, &why);
    ProgressPopupEnd();
    if (saved.empty() &&
        ConfirmPopup(title, Lang_snap(LANG_SN_INIT_NO_UNDO, gvLang, {why}).c_str()) != 1)
        return 0;
    CFG_Pause_PV();
    SetCtrlAttribute(panel, OTHER_INIT_TIMER, ATTR_ENABLED, 1);
    Other_Status("Initing", VAL_BLUE);
    return 0;
}

int Init_T_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    if (Mobus_Write(REG_INIT, 0, 0.1f) < 0) {
        Other_Status("Init NG", VAL_RED);  // the timer stays on: the next tick tries again
        return 0;
    }
    Other_Status("Init OK", VAL_DK_GREEN);
    CFG_Command_Done(panel, control, nullptr);
    return 0;
}

void Init_Stop(void) {
    int pending = 0;
    GetCtrlAttribute(gvOther, OTHER_INIT_TIMER, ATTR_ENABLED, &pending);
    if (!pending) return;
    SetCtrlAttribute(gvOther, OTHER_INIT_TIMER, ATTR_ENABLED, 0);
    Other_Status("Init NG", VAL_RED);  // not done: "Initing" would stay blue for ever
}
