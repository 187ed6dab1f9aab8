// The configuration panel's four pages, in tab order (CFG_PAGES of model/shared.h): what each
// does when the panel closes, when the tool starts afresh, when its tab is shown and when
// another one is. The moves between panels and pages loop over this table; their labels are in
// the language tables (Main_TAB_database).
#pragma once

struct CFG_Page {
    int* handle;           // gvCFG, gvAL, gvOther, gvCali
    void (*stop)(void);    // the panel is closing: what must not run while it is hidden
    void (*reset)(void);   // the page's own globals back to the program's start
    void (*shown)(void);   // its tab was clicked
    void (*hidden)(void);  // another tab was clicked
};

// Page 0..CFG_PAGES - 1; nullptr outside.
const CFG_Page* CFG_Page_info(int page);

// Steps of opening the panel that name a page's controls, in the order the opening takes them.
// The Parameters page's channel selector shows gvChan.
void Params_Show_Channel(void);
// The fields no longer hold the current channel's block (the panel opens or the channel
// changes): each shows as not loaded until a read fills it or the user types into it.
void Paras_Forget_Block(void);
// The Tr mode switch of the Test & Setting page, fired: both Tr timers and switches off.
void Others_Tr_Off(void);

// The pages' own resets, beside Others_Reset_State and Cali_Reset_State.
void Params_Reset_State(void);
void Alarm_Reset_State(void);
