// The configuration panel's menu bar (exit, PV reading, back to the communication panel, help)
// and the Language items of both menu bars.
#include "app/Menu.h"

#include <cstdio>
#include <string>

#include "app/CFG_nav.h"
#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "langs/langs_API_DB.h"
#include "model/language.h"
#include "model/model.h"
#include "model/work_files.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "snap/ZKL_SNAP.h"

#ifndef ZKL_VERSION
#define ZKL_VERSION "?"
#endif

namespace {

const char kLangFile[] = "Lang_type.txt";
const char kHelpTopic[] = "ZKL Configuration.html";
const char kHelpEN[] = "help/ZKL Help EN.chm";  // below the program files
const char kHelpCH[] = "help/ZKL Help CH.chm";  // both Chinese languages
const int kIdPvSwitch = 0;
const int kCharsetOfCode[LANG_CODES] = {VAL_DEFAULT_CHARSET, VAL_BIG5_CHARSET, VAL_GB2312_CHARSET};
// "Help / About" is the tool's own item, outside the label tables' registry.
const char* const kAboutItem[LANG_CODES] = {"About", "關於", "关于"};

bool known_code(int code) {
    return code >= 0 && code < LANG_CODES;
}

// Character set, check marks on both menu bars, texts, and the code for the status texts.
void apply_language(int code) {
    SetPanelCharacterSet(gvZKL_PVM, kCharsetOfCode[code]);
    SetPanelCharacterSet(gvZKL_CFG, kCharsetOfCode[code]);
    for (int bar : {gvMenu_PVM, gvMenu_CFG}) {
        for (int c = 0; c < LANG_CODES; ++c)
            SetMenuBarAttribute(bar, LANG_ITEM_FIRST + c, ATTR_CHECKED, c == code);
    }
    language_Trans(code);
    SetMenuBarAttribute(gvMenu_CFG, CFG_MENU_ABOUT, ATTR_ITEM_NAME, kAboutItem[code]);
    Snap_Language(code);
    PVM_MQTT_Language(code);
    gvLang = code;
    PVM_Trend_Language();
}

}  // namespace

void Menu_register_callbacks(void) {
    RegisterMenuCallback("Exit_F", Exit_F);
    RegisterMenuCallback("CFG_Rd_PV_F", CFG_Rd_PV_F);
    RegisterMenuCallback("Com_Set_F", Com_Set_F);
    RegisterMenuCallback("Help_F", Help_F);
    RegisterMenuCallback("About_F", About_F);
    RegisterMenuCallback("lang_F", lang_F);
}

void Lang_initial(void) {
    int code = LANG_ENGLISH;
    if (FILE* f = std::fopen(Work_File_Path(kLangFile).c_str(), "r")) {
        if (std::fscanf(f, "%d", &code) != 1 || !known_code(code)) code = LANG_ENGLISH;
        std::fclose(f);
    }
    // The panel files check "English"; the marks are set whole so only one stays checked.
    apply_language(code);
}

void Exit_F(int, int, void*, int) {
    DiscardPanel(gvZKL_CFG);
    gQuit = 1;
}

// Both "Read PV" items: the check mark tells which one is in force. The switch is set without
// running its callback; the timer follows it here.
void CFG_Rd_PV_F(int, int menuItem, void*, int) {
    if (menuItem != CFG_MENU_READ_START && menuItem != CFG_MENU_READ_STOP) return;
    SetMenuBarAttribute(gvMenu_CFG, CFG_MENU_READ_START, ATTR_CHECKED, 0);
    SetMenuBarAttribute(gvMenu_CFG, CFG_MENU_READ_STOP, ATTR_CHECKED, 0);
    SetMenuBarAttribute(gvMenu_CFG, menuItem, ATTR_CHECKED, 1);
    const int on = menuItem == CFG_MENU_READ_START;
    Set_int_Value(kIdPvSwitch, on);
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, on);
}

void Com_Set_F(int, int, void*, int) {
    // The page timers would otherwise go on writing to whatever module answers after a
    // reconnect: leave the panel as its close box does.
    CFG_Stop_Timers();
    DisplayPanel(gvCommu);
    HidePanel(gvZKL_CFG);
}

void Help_F(int, int, void*, int) {
    ShowHtmlHelp(nullptr, HH_CLOSE_ALL, nullptr);
    const std::string address =
        Program_File_Path(gvLang == LANG_ENGLISH ? kHelpEN : kHelpCH) + "::/" + kHelpTopic;
    ShowHtmlHelp(address.c_str(), HH_DISPLAY_TOPIC, nullptr);
}

void About_F(int, int, void*, int) {
    MessagePopup("About ZKL Configuration",
                 ("ZKL Configuration " ZKL_VERSION "\n\nThe files of this run:\n" +
                  Work_Dirs_Text(Work_Dirs()))
                     .c_str());
}

void lang_F(int menuBar, int menuItem, void*, int) {
    const int code = menuItem - LANG_ITEM_FIRST;
    if (!known_code(code)) return;
    int checked = 0;
    GetMenuBarAttribute(menuBar, menuItem, ATTR_CHECKED, &checked);
    if (checked) return;
    apply_language(code);
    // The language changes for this run even when the file cannot be written.
    Write_Work_File(kLangFile, std::to_string(code), nullptr);
}
