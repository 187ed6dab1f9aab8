// Control numbers of one panel that another page writes. A page reaches another panel's
// controls only through these, the registry ids of model/registry_ids.h and the helpers here.
#pragma once

// Configuration panel (gvZKL_CFG).
enum {
    CFG_TAB = 2,      // tab control: its pages are gvCFG, gvAL, gvOther, gvCali (CFG_PAGES)
    CFG_STATUS = 40,  // panel status field: "OK", "NG", "---"
};

// Communication panel (gvCommu): what the Alarm & Commu. page sets when the module's address or
// line setting changes, and the open button it fires to reopen the port with them.
enum {
    COMMU_SHARED_BAUD = 5,     // baud-rate ring, item value = index 0..3
    COMMU_SHARED_FRAMING = 6,  // framing ring, item value = index 0..3
    COMMU_SHARED_OPEN = 7,     // open button (ComSet: reopens the port with the rings)
    COMMU_SHARED_ADDR = 8,     // slave address field
};
