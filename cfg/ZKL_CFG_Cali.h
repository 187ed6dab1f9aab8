// The Calibration page: the channel table and its range read, the eight calibration points with
// the AD and store timers, the range values and the input type.
#pragma once

void Cali_register_callbacks(void);
// The page's own state back to the program's start: no point active, nothing pending.
void Cali_Reset_State(void);

// Channel table and range read.
int TABLE_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int R_HL_value_F(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);

// Calibration points.
int Cali_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int R_AD_Cnt_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int W_AD_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Out_Cali_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);

// Ranges and input type.
int VAL_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int btn_W_range_F(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int T_Set_Range_F(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int Cali_type_Set_F(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int T_W_Type_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
