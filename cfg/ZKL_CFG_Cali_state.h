// What the files of the Calibration page share: its globals and the small steps they all take
// (status, pausing and resuming the PV and AD timers, the type ring). Only cfg/ZKL_CFG_Cali*.cpp
// include it.
#pragma once

enum { CALI_POINTS = 8, CALI_RANGES = 6, CALI_RANGE_DECIMALS = 2 };

extern int gvAD_Ctrl;     // count display of the active point (0: none yet)
extern int gvVAL_Ctrl;    // reference field of the active point
extern int gvCali_addr;   // calibration register of the active point, for the channel at switch-on
extern int gvCali_point;  // the active point, 1..8 (0: none yet)
extern int gvW_AD_on;     // 1: the active point was switched off; store it after the next good
                          // reading
extern int gvCali_next;   // a point switched on while another point's store was pending: it
                          // starts once that store is done (0: none)
extern int ADC_Reading;   // the AD timer was running when a channel pick or a range command
                          // stopped it; cleared when the readings start again
extern int gvW_range_state;  // pending range command: 0 none, 1 one register, 2 all ranges
extern int gvW_range_addr;   // register of the pending single range write
extern int gvW_range_data;   // value of the pending single range write
extern int gvW_range_field;  // its range field, k = 0..5

// TYPE of each channel (index 1..4; -1 unknown): as read when the channel was loaded (or set
// with "Set type"), and as the page last wrote it. A point's switch-on changes the second;
// leaving calibration with the two apart says so.
extern int gvCali_Type_Loaded[5];
extern int gvCali_Type_Now[5];
void Cali_Type_Read(int channel, int code);     // the channel was loaded
void Cali_Type_Written(int channel, int code);  // a point's switch-on
void Cali_Type_Set(int channel, int code);      // "Set type": the new code is the channel's own

void Cali_Status(const char* text, int colour);

// A timer of the page on or off, and whether it runs.
void Cali_Timer(int control, int on);
int Cali_Timer_Running(int control);

// The AD readings: stopped for a channel pick or a range command, remembering that they ran;
// started again once neither the range read nor a range write is still waiting.
void Cali_Pause_AD(void);
void Cali_Resume_AD(void);

// Shows a type code in the type ring; a code the ring does not hold yet becomes an item.
void Cali_Show_Type(int code);

// Reference field of point 1..8 (control number on the page).
int Cali_Ref_Ctrl(int point);
