// The configuration panel: Parameters page and the panel-wide live view.
#pragma once

void CFG_register_callbacks(void);

// Checks the module's version registers; 1 for a supported module (hardware code 0x15), -1 for
// another hardware code, or the failing transaction's negative result.
int Read_FW_Version(void);
