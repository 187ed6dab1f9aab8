// Control numbers of one panel that another page writes. A page reaches another panel's
// controls only through these, the registry ids of model/registry_ids.h and the helpers here.
#pragma once

// Configuration panel (gvZKL_CFG).
enum {
    CFG_STATUS = 40,  // panel status field: "OK", "NG", "---"
};
