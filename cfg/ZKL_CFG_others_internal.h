// What the Test & Setting page's files share among themselves.
#pragma once

// The test status field: text and colour together.
void Other_Status(const char* text, int colour);
// The configuration panel's PV timer: stopped while a page talks to the module, started again
// afterwards when the PV read switch says the panel is reading.
void Other_Stop_PV(void);
void Other_Resume_PV(void);
