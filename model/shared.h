// What the pages share: the panel, page and menu-bar handles, the quit flag, the channel and
// alarm worked on and the language, with one place that gives them their start values.
#pragma once

extern int gvCommu;     // communication panel ("../ui/UART.uir")
extern int gvZKL_PVM;   // PV monitor panel ("../ui/ZKL_PVM.uir")
extern int gvZKL_CFG;   // configuration panel ("../ui/ZKL_CFG.uir")
extern int gvMenu_PVM;  // menu bar of the PV monitor panel
extern int gvMenu_CFG;  // menu bar of the configuration panel
extern int gvCFG;       // configuration tab page 0: Parameters
extern int gvAL;        // page 1: Alarm & Commu.
extern int gvOther;     // page 2: Test & Setting
extern int gvCali;      // page 3: Calibration
extern int gQuit;       // 1 ends the event loop

enum { CFG_PAGES = 4 };  // pages of the configuration panel's tab control, gvCFG .. gvCali

extern int gvChan;    // channel the next poll tick reads (1..4); also the configuration channel
extern int gvAL_idx;  // alarm shown on the Alarm & Commu. page (1..4)
extern int gvLang;    // language: 0 English, 1 Traditional Chinese (Big5), 2 Simplified (GB2312)

// Every shared value and the link state (Modbus_Reset_State) back to the program's start: no
// panels, channel 1, alarm 1, English, no port, slave address 1. Start-up and every test fixture
// call it; it discards nothing, so panels are discarded first.
void Reset_Shared_State(void);
