// Control numbers of the bus view ("../ui/ZKL_BUS.uir").
#pragma once

enum {
    BUS_TABLE = 2,  // one row per module: address, SN, PV1..PV4, Tr, status (Bus_Table_F)
    BUS_TIMER = 3,  // one module's turn per tick (T_Bus_F)
    BUS_NOTE = 4,   // collision warning and why a module fails
};

// Columns of the table, from 1.
enum { BUS_COL_ADDR = 1, BUS_COL_SN = 2, BUS_COL_PV1 = 3, BUS_COL_TR = 7, BUS_COL_STATUS = 8 };
