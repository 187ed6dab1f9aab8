// Start-up check of the loaded panel files against what the program addresses in them.
#pragma once

// Every control the registry names and every control the callbacks address by number must be
// on its panel with a kind the program can use; every menu entry of the registry must be on its
// menu bar. 0, or a negative result after a message that names each panel file and its faults.
int Check_Panel_Controls(void);
