// Control numbers of the bus view ("../ui/ZKL_BUS.uir").
#pragma once

enum {
    BUS_TABLE = 2,    // one row per module: address, SN, PV1..PV4, Tr, status (Bus_Table_F)
    BUS_TIMER = 3,    // one module's turn per tick (T_Bus_F)
    BUS_NOTE = 4,     // collision warning and why a module fails
    BUS_TRAFFIC = 5,  // traffic view button (Bus_Traffic_F)
};

// Control numbers of the traffic view ("../ui/ZKL_TRAFFIC.uir").
enum {
    TRAFFIC_LIST = 2,   // one line per transaction
    TRAFFIC_PAUSE = 3,  // pause switch (Traffic_Pause_F): the list stands still
    TRAFFIC_SLAVE = 4,  // slave filter, 0 for all (Traffic_Slave_F)
    TRAFFIC_COPY = 5,   // copy button (Traffic_Copy_F): the lines shown to the clipboard
    TRAFFIC_SAVE = 6,   // save button (Traffic_Save_F): the lines shown to a text file
    TRAFFIC_NOTE = 7,   // where the file went, or why not
};

// Columns of the table, from 1.
enum { BUS_COL_ADDR = 1, BUS_COL_SN = 2, BUS_COL_PV1 = 3, BUS_COL_TR = 7, BUS_COL_STATUS = 8 };
