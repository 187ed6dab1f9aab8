// Moving between the PV monitor and the configuration panel, and between the panel's pages.
// These are the only places that tie the pages together: each stops or starts the timers of
// several pages and fires other pages' controls.
#pragma once

// Callbacks of the PV monitor's four "Config" buttons, of the configuration panel's tab control
// and of the configuration panel itself (close box).
int btn_to_CFG_F(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int TAB_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ZKL_CFG_F(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Stops every timer of the configuration panel that must not run while it is not shown: the
// close box does this before it returns to the PV monitor.
void CFG_Stop_Timers(void);

void CFG_nav_register_callbacks(void);
