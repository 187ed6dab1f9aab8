// The tool's three top-level panels in tests: one place that discards what a test loaded, and
// a load for the layers below the pages, with every callback the panel files name bound to a
// no-op so that no page is needed.
#pragma once

// Discards the top-level panels that are loaded (their pages and menu bars go with them) and
// resets the shared state (Reset_Shared_State).
void Discard_Tool_Panels(void);

// Loads "../ui/UART.uir", "../ui/ZKL_PVM.uir" and "../ui/ZKL_CFG.uir" and takes the menu bars
// and the four tab pages into the shared handles, as start-up does; 0 or the failing result.
int Load_Tool_Panels_Inert(void);
