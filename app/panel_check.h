// Start-up check of the loaded panel files against what the program addresses in them.
#pragma once

#include <string>

// Every control the registry names and every control the callbacks address by number must be
// on its panel with a kind the program can use; every menu entry of the registry must be on its
// menu bar. 0, or a negative result after a message that names each panel file and its faults.
// Given a panel handle, only the controls of that panel.
int Check_Panel_Controls(int only_panel = 0);
// The controls the check asks for beyond the registry's: on panel *panel, of one of the kinds
// (0: an entry of that menu bar). For the test that ties them to the panels' control numbers.
struct PanelControl {
    const int* panel;
    int control;
    int kinds;
    const char* role;
};
const PanelControl* Panel_Check_Controls(int* count);
// The message of a panel file that cannot be used. The communication panel, when it already
// shows, goes first: the tool stops without a window, as when the file was found unusable
// before it showed.
void Report_Panel_Fault(const std::string& text);
