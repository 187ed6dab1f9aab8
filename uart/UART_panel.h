// Control numbers of the communication panel ("../ui/UART.uir").
#pragma once

enum {
    COMMU_PORT_LIST = 2,    // list box of openable ports (ListClick)
    COMMU_REFRESH = 3,      // port refresh button (AutoScan)
    COMMU_PORT_NUM = 4,     // port number field
    COMMU_BAUD = 5,         // baud-rate ring
    COMMU_FRAMING = 6,      // framing ring
    COMMU_OPEN = 7,         // open button (ComSet)
    COMMU_ADDR = 8,         // slave address field (ID_F)
    COMMU_SCAN_TYPE = 9,    // scan-type ring (Scan_type_F)
    COMMU_CONNECT = 10,     // connect button (Into_form_F)
    COMMU_STATUS = 11,      // status text
    COMMU_SCAN_TIMER = 12,  // scan timer (T_Scan_COM_F)
    COMMU_SCAN_IND = 13,    // scan indicator: progress of a running scan
    COMMU_MOPTI = 14,       // options button (MOpti_btn_F)
    COMMU_TABLE = 15,       // table switch (Sel_V_table_F)
    COMMU_RAM_FLASH = 16,   // RAM & flash switch (Sel_Ram_Flash_F)
    COMMU_REASON = 17,      // why the last open or request failed, under the status text
    // Several modules on one line.
    COMMU_SURVEY = 18,          // survey button (Survey_F): addresses 1..247 at the open port
    COMMU_SURVEY_TIMEOUT = 19,  // survey time-out field, ms (Survey_Timeout_F)
    COMMU_FAST_SCAN = 20,       // fast scan switch (Fast_Scan_F): the scan at that time-out
    COMMU_SURVEY_TIMER = 21,    // survey timer (T_Survey_F): one address per tick
    COMMU_SURVEY_LIST = 22,     // modules the survey found
    COMMU_BUS_VIEW = 23,        // bus view button (Bus_View_F): watch every module found
};
