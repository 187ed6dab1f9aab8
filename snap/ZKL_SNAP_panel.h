// Control numbers of the snapshot window (ui/ZKL_SNAP.uir) and of the Snapshot menu the page
// adds to the PV monitor's and the configuration panel's menu bars, after their own menus (its
// items are outside the registry; the same numbers on both bars).
#pragma once

enum {
    SNAP_FILE = 2,       // the snapshot file (and the second one) compared
    SNAP_TABLE = 3,      // group, name, register, file value, module value; differing marked
    SNAP_DIFF_ONLY = 4,  // "Differences only"
    SNAP_SUMMARY = 5,    // "3 of 192 registers differ"
    SNAP_CHK_FIRST = 6,  // restore check boxes: CH1..CH4, alarms, ranges, options, line
    SNAP_CHK_LINE = 13,
    SNAP_REPORT = 14,   // the last restore's report
    SNAP_COMPARE = 15,  // compare with the module again
    SNAP_RESTORE = 16,  // restore the ticked groups
    SNAP_CLOSE = 17,
    SNAP_RESTORE_BOX = 18,  // the frame of the restore controls
};

enum {
    SNAP_MENU = 20,        // "Snapshot"
    SNAP_MENU_SAVE = 21,   // "Save snapshot..."
    SNAP_MENU_OPEN = 22,   // "Compare and restore..."
    SNAP_MENU_TWO = 23,    // "Compare two snapshots..."
    SNAP_MENU_UNDO = 24,   // "Undo last write"
    SNAP_MENU_BATCH = 25,  // "Provision batch..."
    SNAP_MENU_ITEMS = 6,
};
