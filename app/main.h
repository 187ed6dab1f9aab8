// Start-up, the three top-level panels and the event loop. The handles they fill are shared
// state of model/shared.h.
#pragma once

#include "model/shared.h"

// Every shared value (Reset_Shared_State) and every page's own globals back to their start
// values; start-up and the test fixtures call it. A page with globals of its own adds its reset
// here.
void Reset_Tool_State(void);

// Registers every module's callbacks, loads the three panels and takes the menu bars and pages.
// Returns 0, or a negative result when a panel cannot be loaded or lacks a control the program
// uses, or holds it as another kind (the message says which).
int Load_All_Panels(void);
// The same in two steps, so that the communication panel can show before the rest loads: the
// callbacks, a check that every panel file can be read, the communication panel and the check
// of its controls; then the PV monitor, the configuration panel, its pages and the check of
// every panel's controls.
int Load_First_Panels(void);
int Load_Later_Panels(void);
// The restore run at start: port inventory, saved port settings, scan type, slave address,
// and last the saved language.
void Commu_initial(void);
// Event loop: waits for and processes events, batch by batch, until gQuit.
int Run_Event_Loop(void);

int Commu_F(int panel, int event, void* callbackData, int eventData1, int eventData2);
int ZKL_PVM_F(int panel, int event, void* callbackData, int eventData1, int eventData2);
