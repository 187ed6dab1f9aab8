// Panel handles and the quit flag, filled at start-up and shared by every module.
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

// Registers every module's callbacks, loads the three panels and takes the menu bars and pages.
// Returns 0, or a negative result when a panel cannot be loaded (the message says which).
int Load_All_Panels(void);
// The restore run at start: port inventory, saved port settings, scan type, slave address.
void Commu_initial(void);
// Event loop: waits for and processes events, batch by batch, until gQuit.
int Run_Event_Loop(void);

int Commu_F(int panel, int event, void* callbackData, int eventData1, int eventData2);
int ZKL_PVM_F(int panel, int event, void* callbackData, int eventData1, int eventData2);
