// The configuration panel's menu commands, the Language items of both menu bars, help, and the
// language restored at start-up.
#pragma once

// Binds the callback names of the menu items handled here; call before the panels load.
void Menu_register_callbacks(void);
// Last step of the start-up restore: the language saved in "Lang_type.txt" (English when the
// file is missing or holds anything but 0, 1 or 2) on both panels and both menu bars.
void Lang_initial(void);

void Exit_F(int menuBar, int menuItem, void* callbackData, int panel);
void CFG_Rd_PV_F(int menuBar, int menuItem, void* callbackData, int panel);
void Com_Set_F(int menuBar, int menuItem, void* callbackData, int panel);
void Help_F(int menuBar, int menuItem, void* callbackData, int panel);
// "Help / About": the version and where this run keeps its settings, logs and PV records.
void About_F(int menuBar, int menuItem, void* callbackData, int panel);
void lang_F(int menuBar, int menuItem, void* callbackData, int panel);
