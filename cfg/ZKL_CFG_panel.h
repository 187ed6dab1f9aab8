// Control numbers of the configuration panel that are not in the control registry. Registry
// controls keep the numbers the registry gives them.
#pragma once

enum {
    CFG_TAB = 2,         // tab control; pages 0..3
    CFG_PV_SWITCH = 20,  // PV read switch (registry id 0)
    CFG_STATUS = 40,     // panel status field: "OK", "NG", "---"
    CFG_FW = 41,         // firmware field
    CFG_PVTIMER = 42,    // PV timer
};

// On the Parameters page (gvCFG).
enum {
    CFG_PAGE_VER1 = 70,  // first version field (register 200)
    CFG_PAGE_VER2 = 71,  // second version field (register 203)
};
