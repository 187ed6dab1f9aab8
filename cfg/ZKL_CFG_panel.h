// Control numbers of the configuration panel that are not in the control registry. Registry
// controls keep the numbers the registry gives them; the numbers here avoid those on the same
// panel or page. Numbers from 100 up on the panel and on each page belong to labels and group
// boxes that only the language switch addresses (scripts/panels/gen_cfg_panel.py, LABEL_CTRLS).
#pragma once

#include "model/panels.h"  // CFG_STATUS, which the PV monitor writes too

enum {
    CFG_PV_SWITCH = 20,  // PV read switch (registry id 0)
    CFG_FW = 41,         // firmware field
    CFG_PVTIMER = 42,    // PV timer
    CFG_PV = 43,         // PV field (text)
    CFG_AUX = 44,        // auxiliary value field, one decimal
    CFG_DO_SW1 = 45,     // DO switches 1..4
    CFG_DO_SW2 = 46,
    CFG_DO_SW3 = 47,
    CFG_DO_SW4 = 48,
    CFG_DO_SET = 49,    // DO set button
    CFG_DO_AUTO = 50,   // DO auto switch
    CFG_DO_STEP = 51,   // DO step interval, seconds
    CFG_DO_TIMER = 52,  // DO timer
};

// Menu bar of the configuration panel: menus and items as the registry numbers them (ids
// 103..115).
enum {
    CFG_MENU_FILE = 2,
    CFG_MENU_EXIT = 3,
    CFG_MENU_TOOL = 4,
    CFG_MENU_READ_START = 5,
    CFG_MENU_READ_STOP = 6,
    CFG_MENU_OPTION = 7,
    CFG_MENU_COMMU = 8,
    CFG_MENU_HELP = 9,
    CFG_MENU_CONTENTS = 10,
    CFG_MENU_LANGUAGE = 11,
    CFG_MENU_ENGLISH = 12,
    CFG_MENU_TRAD_CHINESE = 13,
    CFG_MENU_SIMP_CHINESE = 14,
    CFG_MENU_ABOUT = 15,  // the tool's own addition, outside the registry
};

// On the Parameters page (gvCFG).
enum {
    CFG_PAGE_VER1 = 70,      // first version field (register 200)
    CFG_PAGE_VER2 = 71,      // second version field (register 203)
    CFG_PAGE_CHAN = 72,      // channel selector, item index = channel - 1
    CFG_PAGE_STATUS = 73,    // parameter status field
    CFG_PAGE_RW_TIMER = 74,  // read/write timer (one-shot use)
    // Language-specific decorations: a hint and a note per language, one pair visible at a
    // time (English 6 and 9, Traditional Chinese 8 and 11, Simplified Chinese 7 and 10).
    CFG_PAGE_DECO_EN = 6,
    CFG_PAGE_DECO_SC = 7,
    CFG_PAGE_DECO_TC = 8,
};

// On the Alarm & Commu. page (gvAL).
enum {
    AL_SEL1 = 30,  // alarm selectors 1..4
    AL_SEL2 = 31,
    AL_SEL3 = 32,
    AL_SEL4 = 33,
    AL_STATUS = 34,       // alarm status field
    AL_ADDR = 35,         // address setting field
    AL_LINE = 36,         // line-setting ring, item index = line-setting code 0..15
    AL_ADDR_STATUS = 37,  // address status field
    AL_TIMER = 38,        // alarm-tab timer
    AL_ADDR_REASON = 39,  // why the last address or line-setting change went as it did
};

// On the Test & Setting page (gvOther).
enum {
    OTHER_OP_TABLE = 2,        // output test table: one row, column c = channel c
    OTHER_OP_AUTO = 3,         // output test auto switch
    OTHER_OP_INTERVAL = 4,     // output test interval, seconds
    OTHER_OP_TIMER = 5,        // output test timer
    OTHER_STATUS = 6,          // test status field
    OTHER_SN1_YEAR = 10,       // SN group g field f (year, month, day, number) is
                               // OTHER_SN1_YEAR + 4 * (g - 1) + f, 10..21
    OTHER_SN_WRITE = 22,       // SN write button
    OTHER_SN_READ = 23,        // SN read button
    OTHER_SN_DATE = 24,        // date button
    OTHER_TR_MODE = 30,        // Tr mode switch (on = automatic)
    OTHER_TR = 31,             // Tr field
    OTHER_TR_OFFSET = 32,      // Tr offset field
    OTHER_TR_NEW = 33,         // new offset field
    OTHER_TR_READ = 34,        // Tr read switch
    OTHER_AMBIENT = 35,        // ambient temperature field
    OTHER_TR_AUTO = 36,        // automatic adjustment switch
    OTHER_TR_TIMER = 37,       // Tr read timer
    OTHER_TR_AUTO_TIMER = 38,  // automatic adjustment timer
    OTHER_INIT = 40,           // initialisation button
    OTHER_INIT_TIMER = 41,     // initialisation timer
};

// On the Calibration page (gvCali). Reference fields of points 1..6 and the channel boxes are
// registry controls (ids 80..85, 86..89).
enum {
    CALI_SW1 = 30,   // point switches 1..8 are CALI_SW1 + point - 1, 30..37
    CALI_CNT1 = 40,  // count displays 1..8 are CALI_CNT1 + point - 1, 40..47
    CALI_REF7 = 48,  // reference fields of points 7 and 8
    CALI_REF8 = 49,
    CALI_TABLE = 50,          // channel table: one row, column c = channel c
    CALI_TYPE = 51,           // type ring, item index = input type code
    CALI_STATUS = 56,         // calibration status field
    CALI_LIVE = 57,           // live count display (written by the PV timer)
    CALI_LEAVE = 58,          // leave-calibration button
    CALI_SET_ALL = 59,        // Set all range button
    CALI_SET_TYPE = 60,       // set-type button
    CALI_AD_TIMER = 61,       // AD timer
    CALI_STORE_TIMER = 62,    // store timer
    CALI_RANGE_R_TIMER = 63,  // range read timer
    CALI_RANGE_W_TIMER = 64,  // range write timer
    CALI_TYPE_TIMER = 65,     // type timer
};
