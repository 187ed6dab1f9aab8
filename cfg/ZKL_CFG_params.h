// The Parameters page and the configuration panel's live view: reading and writing a channel's
// parameter block, the page's commands and their timer, the PV reading and the digital outputs.
#pragma once

#include <string>

extern int gvR_W_Paras;  // pending page operation: 0 none, 1 read all, 2 write, 3 single write
extern int gvCtrl;       // the parameter field committed last (control number on the page)
// The channel whose block the fields show as read since the panel opened or the channel
// changed; 0 while they hold no read block. Write all and write select need it to be gvChan.
extern int gvParas_Read;

// Pending operations of gvR_W_Paras.
enum { PARAS_IDLE = 0, PARAS_READ = 1, PARAS_WRITE = 2, PARAS_WRITE_SINGLE = 3 };

// A write refused before anything went out: a field holds what its register cannot.
enum { PARAS_OUT_OF_RANGE = -100 };

// Selection marks: the background of a parameter field.
enum { PARAS_MARKED = 0xFFCC00, PARAS_UNMARKED = 0xECE9D8 };

void CFG_params_register_callbacks(void);

// Reading (the DP register, then the block; "R_Paras_list.txt").
int Read_All_Paras(int channel);
// The ten DP-dependent fields take the decimals that a DP shows: DP 1..3 that many, any other
// DP none (its values are not divided, so they must not be multiplied back either).
void change_some_ctrls_PRECISION(int dp);
float change_Rd_datas_PRECISION(int id, int raw, int dp);
// (DP_decimals of model/Search_APIs.h gives the decimals a DP shows.)

// Writing ("W_Paras_list.txt", "W_Paras_Sel_list.txt", "W_S_Para.txt" and the error records).
int Write_all_Paras(int channel);
int Write_single_Paras(int channel);
// The register value of a parameter field: integer fields as they are, decimal ones scaled by
// their display precision. Paras_field_raw refuses (negative, *why naming the field's range) a
// value the register cannot hold; Paras_field_value gives 0 for it.
int Paras_field_raw(int offset, int* raw, std::string* why);
int Paras_field_value(int offset);
// The range row of the table (model/field_ranges.h) for a parameter offset.
int Paras_field_range(int offset);
// 1 when every field Write to CH / Write select would write holds a value its register can;
// otherwise PARAS_OUT_OF_RANGE, and *why names the first one that does not.
int Paras_check_write_all(std::string* why);

// Callbacks of the Parameters page.
int Rd_Paras_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int Wt_Paras_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int Paras_Set_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int W_Sel_click_F(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int T_R_W_Paras_F(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int CH_idx_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The live view of the configuration panel.
int R_PV_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int R_PV_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int DO_set_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int At_DO_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int T_W_DO_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The PV timer, owned by the live view: every page of the panel stops it while a command of its
// own is pending and starts it again at the end, when the PV read switch is on.
void CFG_Pause_PV(void);
void CFG_Resume_PV(void);
// The end of a page's pending-command tick, whatever the command and its outcome: its timer off,
// nothing pending (when pending is not null) and the PV timer on again if the switch is.
void CFG_Command_Done(int panel, int timer, int* pending);
// Closing the panel: the PV read switch off with its menu marks, the PV and DO timers off.
void CFG_Live_Stop(void);
// The DO sequence, what the DO switches were last set to and a DO failure still shown.
void CFG_Live_Reset_State(void);
