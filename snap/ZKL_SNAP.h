// Module snapshots in the tool: the Snapshot menu on the PV monitor's and the configuration
// panel's menu bars, and the snapshot window (compare a file with the module or another file,
// restore ticked groups). The work itself is the device core's (model/snapshot.h).
#pragma once

#include <string>

#include "model/snapshot.h"

// The page's callbacks, by the names its panel file and the menu bars give.
void Snap_register_callbacks(void);
// Its globals back to the program's start; the window, if loaded, goes.
void Snap_Reset_State(void);
// The Snapshot menu's texts in language code 0..2, on both menu bars.
void Snap_Language(int code);
// A restore's report as the lines a user reads, in a language (0..2): the result, the reason,
// the undo snapshot, the counts and each register that failed or did not take.
std::string Snap_Report_Text(const SnapRestoreReport& report, int lang);

// The menu items.
void Snap_Save_F(int menuBar, int menuItem, void* callbackData, int panel);
void Snap_Open_F(int menuBar, int menuItem, void* callbackData, int panel);
void Snap_Two_F(int menuBar, int menuItem, void* callbackData, int panel);
void Snap_Undo_F(int menuBar, int menuItem, void* callbackData, int panel);
void Snap_Batch_F(int menuBar, int menuItem, void* callbackData, int panel);

// The window's controls.
int Snap_Panel_F(int panel, int event, void* callbackData, int eventData1, int eventData2);
int Snap_Diff_Only_F(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int Snap_Compare_F(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int Snap_Restore_F(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int Snap_Close_F(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);

// The window's handle (0 until a menu item opens it) and its last summary, for tests and the
// screenshots.
int Snap_Panel(void);
