// Between the snapshot page's files: its globals and the steps both the menu and the window use.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "model/snapshot.h"

extern int gvSnap;
extern Snapshot gvSnap_File;
extern std::string gvSnap_Path;
extern Snapshot gvSnap_Other;
extern std::string gvSnap_Other_Path;
extern bool gvSnap_Have_File;

// "the module at address 1 on COM3" in a language.
std::string Snap_Module_Text(int lang);
// A snapshot group's name in the window's language ("alarms" in English, as the files say).
std::string Snap_Group_Text(int group);
// A pop-up titled "Snapshot" with a text of langs/langs_snap.h, in the language in force.
void Snap_Message(int meaning, std::initializer_list<std::string> words = {});
// Runs a long operation under the progress box (titled by a text of langs/langs_snap.h) with
// Cancel; its result.
int Snap_Progress_Run(int title, const std::function<int(const SnapProgress&)>& work);
// The window loaded (once); its handle, or the failure (said to the user).
int Snap_Open_Window(void);
// The comparison into the table, the summary and the file line.
void Snap_Fill_Table(void);
// The module read for the comparison; SNAP_OK or a failure (said to the user).
int Snap_Read_Module(void);
// The window shown with the comparison and an empty report.
void Snap_Show(void);
// A restore of a snapshot's groups, asking before a snapshot of another module goes in.
int Snap_Restore_Run(const Snapshot& file, int mask, const std::string& history,
                     SnapRestoreReport* report);
// The window's labels, title and column titles in language code 0..2 (kept for a window
// loaded later).
void Snap_Window_Language(int code);
