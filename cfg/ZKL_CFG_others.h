// The Test & Setting page: output test, serial numbers and date, Tr offset (by hand or adjusted
// to the ambient temperature) and parameter initialisation.
#pragma once

#include <cstdint>

#include "model/identity.h"

// Pending output-test write, shared by the table, the auto switch and the timer.
extern int gvRUN_addr;    // RUN register of the channel addressed
extern int gvRUN_idx;     // value for RUN: 4 under test, 0 not
extern int gvHOP_addr;    // HOP register of the same channel
extern int gvHOP_data;    // value for HOP: 1000 (100.0) under test, 0 not
extern int gvOP_Pending;  // 1 while the pair above waits to be written
// Automatic output test: step 1..8 and the channel under test (1..4; 5 after the last step).
extern int gvOP_Auto_Stat;
extern int gvOP_CH;
// Tr flag word: bit 0 = a new offset typed while the Tr read timer runs waits for its tick.
extern int Tr;

void Others_register_callbacks(void);
// The page's globals back to the program's start.
void Others_Reset_State(void);

// Stops a pending initialisation: the configuration panel is closed or left for the
// communication panel, so the module answering next may not be the one it was meant for.
void Init_Stop(void);

// "Temper_around.txt": one line, the ambient temperature with one decimal and "." as the
// decimal mark, whatever the locale. Restore puts the saved value into the ambient field; a
// missing or unreadable file leaves it unchanged. Results non-negative for success.
int Save_Temper_around(double value);
int Restore_Temper_around(void);
// The text the file holds for a value, and the value of such a text (false: no number).
void Format_Temper_around(double value, char* text, int size);
bool Parse_Temper_around(const char* text, double* value);

// Serial numbers: SN_Pack and SN_Unpack of model/identity.h.

// The automatic adjustment's decision, in tenths: Tr (register 206), its offset (register 153,
// signed) and the ambient temperature. 1 with the new offset in *new_offset when Tr differs
// from the ambient temperature, 0 when they agree (nothing to write).
int Auto_Tr_New_Offset(int tr_reg, int offset_reg, double ambient, int* new_offset);

// Callbacks.
int OP_TB_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int At_OP_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int OP_Test_T_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int SN_W_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SN_R_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Set_Time_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int Tr_Auto_click_F(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int R_Tr_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int R_Tr_T_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int TRoffset_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int Auto_adj_Tr_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int Auto_Tr_T_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int Temper_around_F(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int Init_Paras_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int Init_T_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
