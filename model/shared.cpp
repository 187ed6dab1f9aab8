// The shared state and its start values, all in one place.
#include "model/shared.h"

#include "modbus/Modbus.h"

int gvCommu = 0;
int gvZKL_PVM = 0;
int gvZKL_CFG = 0;
int gvMenu_PVM = 0;
int gvMenu_CFG = 0;
int gvCFG = 0;
int gvAL = 0;
int gvOther = 0;
int gvCali = 0;
int gQuit = 0;
int gvChan = 1;
int gvAL_idx = 1;
int gvLang = 0;

void Reset_Shared_State(void) {
    gvCommu = gvZKL_PVM = gvZKL_CFG = 0;
    gvMenu_PVM = gvMenu_CFG = 0;
    gvCFG = gvAL = gvOther = gvCali = 0;
    gQuit = 0;
    gvChan = 1;
    gvAL_idx = 1;
    gvLang = 0;
    Modbus_Reset_State();
}
