// Putting one language on the panels, tab pages and menu bars.
#include <cstdio>

#include "langs/langs_API_DB.h"
#include "model/model.h"
#include "model/panels.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

const int kIdConfig1 = 13;  // "Config" button of Ch1; Ch2..4 are 14..16
const int kIdPvSwitch = 0;  // PV read switch of the configuration panel
const int kIdReadAll = 70;  // its panel half is the Parameters page
const int kButtonIds[] = {70, 71, 75, 72, 73, 74};
const int kPvmMenus[] = {90, 94, 97, 99};
const int kPvmItems[] = {91, 92, 93, 95, 96, 98, 100, 101, 102};
const int kCfgMenus[] = {103, 105, 108, 110, 112};
const int kCfgItems[] = {104, 106, 107, 109, 111, 113, 114, 115};

const char* const kPvOn[LANG_CODES] = {"Reading", "讀取中", "读取中"};
const char* const kPvOff[LANG_CODES] = {"Monitor", "監控PV", "监控PV"};

// Language-specific decorations of the Parameters page, as pairs (n, n + 3) per code, hidden
// in this order before the pair of the language is shown.
const int kDecorations[] = {6, 9, 8, 11, 7, 10};
const int kDecorationOfCode[LANG_CODES] = {6, 8, 7};

// The registry names the live panels: the panel half of an id is that panel's handle.
int panel_of(int id) {
    int pair[2];
    search_Handle_Ctrl(id, pair);
    return pair[0];
}

void put(char* text, const char* const (&table)[LANG_CODES], int lang) {
    if (lang >= 0 && lang < LANG_CODES) std::snprintf(text, LANG_TEXT_SIZE, "%s", table[lang]);
}

}  // namespace

void language_Trans(int lang) {
    // One buffer for the whole run: a lookup that does not answer applies the text before it,
    // and before any answer an empty text.
    char text[LANG_TEXT_SIZE] = "";

    language_database(kIdConfig1, lang, text);
    for (int id = kIdConfig1; id < kIdConfig1 + 4; ++id)
        Set_Ctrl_Attribute_TEXT(id, ATTR_LABEL_TEXT, text);

    put(text, kPvOn, lang);
    Set_Ctrl_Attribute_TEXT(kIdPvSwitch, ATTR_ON_TEXT, text);
    put(text, kPvOff, lang);
    Set_Ctrl_Attribute_TEXT(kIdPvSwitch, ATTR_OFF_TEXT, text);

    for (int id : kButtonIds) {
        language_database(id, lang, text);
        Set_Ctrl_Attribute_TEXT(id, ATTR_LABEL_TEXT, text);
    }

    const int cfg = panel_of(kIdPvSwitch);
    for (int page = 0; page < CFG_PAGES; ++page) {
        Main_TAB_database(cfg, CFG_TAB, page, lang, text);
        SetTabPageAttribute(cfg, CFG_TAB, page, ATTR_LABEL_TEXT, text);
    }

    for (int id : kPvmMenus) {
        language_database(id, lang, text);
        Set_Menubar_Attribute_TEXT(id, ATTR_MENU_NAME, text);
    }
    for (int id : kPvmItems) {
        language_database(id, lang, text);
        Set_Menubar_Attribute_TEXT(id, ATTR_ITEM_NAME, text);
    }
    for (int id : kCfgMenus) {
        language_database(id, lang, text);
        Set_Menubar_Attribute_TEXT(id, ATTR_MENU_NAME, text);
    }
    for (int id : kCfgItems) {
        language_database(id, lang, text);
        Set_Menubar_Attribute_TEXT(id, ATTR_ITEM_NAME, text);
    }

    const int page = panel_of(kIdReadAll);
    for (int n : kDecorations) SetCtrlAttribute(page, n, ATTR_VISIBLE, 0);
    if (lang >= 0 && lang < LANG_CODES) {
        SetCtrlAttribute(page, kDecorationOfCode[lang], ATTR_VISIBLE, 1);
        SetCtrlAttribute(page, kDecorationOfCode[lang] + 3, ATTR_VISIBLE, 1);
    }

    Lang_put_panel_texts(lang);
}
