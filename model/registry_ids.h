// Registry ids (0..115) of the controls and menu entries that code addresses through the
// control registry (model/model.h). Per-channel ids take the channel n = 1..4.
#pragma once

// Configuration panel: PV read switch.
enum { ID_CFG_PV_SWITCH = 0 };

// PV monitor panel, channel n.
inline int ID_PVM_PV(int n) {  // PV text
    return n;
}
inline int ID_PVM_AUX(int n) {  // auxiliary value
    return 4 + n;
}
inline int ID_PVM_STATUS(int n) {  // communication status text
    return 8 + n;
}
inline int ID_PVM_CONFIG(int n) {  // "Config" button
    return 12 + n;
}
enum { ID_PVM_TR = 17, ID_PVM_TR_OFFSET = 18, ID_PVM_TIMER = 19 };

// Configuration panel: status lamp of bit 0..3 of the status register, DO lamp of DO1..DO4.
inline int ID_CFG_LAMP(int bit) {
    return 20 + bit;
}
inline int ID_CFG_DO_LAMP(int n) {
    return 23 + n;
}

// Parameters page: the field of register offset 0..31 of the parameter block.
inline int ID_PARA(int offset) {
    return 28 + offset;
}

// Alarm & Commu. page: the alarm fields, then shared field k = 1..4.
enum {
    ID_AL_CHANNEL = 60,
    ID_AL_VALUE1 = 61,
    ID_AL_CODE1 = 62,
    ID_AL_VALUE2 = 63,
    ID_AL_CODE2 = 64,
    ID_AL_VALUE3 = 65,
};
inline int ID_AL_SHARED(int k) {
    return 65 + k;
}

// Buttons and switches.
enum {
    ID_RD_ALL_BTN = 70,      // Parameters page: "Read all (F4)"
    ID_WRITE_BTN = 71,       // Parameters page: "Write select" / "Write to CH"
    ID_RD_ALARM_BTN = 72,    // Alarm & Commu. page: Read Alarm
    ID_WR_ALARM_BTN = 73,    // Alarm & Commu. page: Write Alarm
    ID_RD_ID_BAUD_BTN = 74,  // Alarm & Commu. page: Read ID、BAUD
    ID_SELECT_MODE = 75,     // Parameters page: "Select mode" switch
};
// Parameters page: channel tick box of channel n.
inline int ID_CH_TICK(int n) {
    return 75 + n;
}

// Calibration page: reference field of point p = 1..6, channel box of channel n.
inline int ID_CALI_REF(int p) {
    return 79 + p;
}
inline int ID_CALI_CH_BOX(int n) {
    return 85 + n;
}

// Menu bar of the PV monitor panel.
enum {
    ID_MENU_PVM_FILE = 90,
    ID_MENU_PVM_PV_LOG = 91,
    ID_MENU_PVM_OPEN_LOG = 92,
    ID_MENU_PVM_EXIT = 93,
    ID_MENU_PVM_TOOL = 94,
    ID_MENU_PVM_READ_START = 95,
    ID_MENU_PVM_READ_STOP = 96,
    ID_MENU_PVM_OPTION = 97,
    ID_MENU_PVM_COMMU = 98,
    ID_MENU_PVM_LANGUAGE = 99,
    ID_MENU_PVM_ENGLISH = 100,
    ID_MENU_PVM_TRAD_CHINESE = 101,
    ID_MENU_PVM_SIMP_CHINESE = 102,
};

// Menu bar of the configuration panel.
enum {
    ID_MENU_CFG_FILE = 103,
    ID_MENU_CFG_EXIT = 104,
    ID_MENU_CFG_TOOL = 105,
    ID_MENU_CFG_READ_START = 106,
    ID_MENU_CFG_READ_STOP = 107,
    ID_MENU_CFG_OPTION = 108,
    ID_MENU_CFG_COMMU = 109,
    ID_MENU_CFG_HELP = 110,
    ID_MENU_CFG_CONTENTS = 111,
    ID_MENU_CFG_LANGUAGE = 112,
    ID_MENU_CFG_ENGLISH = 113,
    ID_MENU_CFG_TRAD_CHINESE = 114,
    ID_MENU_CFG_SIMP_CHINESE = 115,
};

// The whole range.
enum { ID_FIRST = 0, ID_LAST = 115 };
