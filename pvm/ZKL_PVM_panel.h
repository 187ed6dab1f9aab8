// Control numbers of the PV monitor panel (ui/ZKL_PVM.uir) that the code addresses directly.
// The per-channel indicators, the "Config" buttons and Tr / Tr offset go through the control
// registry (model/registry_ids.h) and keep the numbers it gives them. Numbers 100..111 belong
// to the labels and the trend's group box that only the language switch addresses.
#pragma once

enum {
    PVM_PANEL = 1,    // resource number of the panel in its file
    PVM_TIMER = 28,   // PV polling timer (registry id 19)
    PVM_TREND = 40,   // strip chart of the four PVs
    PVM_LOGMSG = 41,  // why the last record line could not be written; empty when it was
    // The trend's own controls (labels "Day" 110 and "Span" 111).
    PVM_TREND_DAY = 42,     // ring: 0 = today (follows the readings), else yyyymmdd
    PVM_TREND_SPAN = 43,    // ring: 10 min, 1 h, 8 h, 24 h (values 0..3)
    PVM_TREND_PAUSE = 44,   // switch: freezes the view; polling and records go on
    PVM_TREND_RESET = 45,   // button: drops zoom and pan
    PVM_TREND_MARK_A = 46,  // button: marker A at the cursor
    PVM_TREND_MARK_B = 47,  // button: marker B at the cursor
    PVM_TREND_EXPORT = 48,  // button: the readings of the time axis shown to a CSV file
};

// Menu bar of the PV monitor panel: menus and items as the registry numbers them (ids 90..102).
enum {
    PVM_MENU_FILE = 2,
    PVM_MENU_PV_LOG = 3,
    PVM_MENU_OPEN_LOG = 4,
    PVM_MENU_EXIT = 5,
    PVM_MENU_TOOL = 6,
    PVM_MENU_READ_START = 7,
    PVM_MENU_READ_STOP = 8,
    PVM_MENU_OPTION = 9,
    PVM_MENU_COMMU = 10,
    PVM_MENU_LANGUAGE = 11,
    PVM_MENU_ENGLISH = 12,
    PVM_MENU_TRAD_CHINESE = 13,
    PVM_MENU_SIMP_CHINESE = 14,
    PVM_MENU_MQTT = 30,  // "Publish to MQTT", checkable, after "Open PV log"
};
