// The Alarm & Commu. page: the four alarms with their shared registers, and the module's own
// slave address and line setting. Every alarm read and every write of the page runs on the
// page's timer, one pending command at a time; the alarm shown, gvAL_idx, is shared state
// (model/shared.h).
#pragma once

// Pending command of the page's timer.
enum {
    AL_CMD_NONE = 0,
    AL_CMD_READ = 1,       // read the shown alarm
    AL_CMD_WRITE = 2,      // write the shown alarm and the shared registers
    AL_CMD_WRITE_ONE = 3,  // write one alarm field (gvW_AL_addr, gvW_AL_data)
    AL_CMD_ID_BR = 4,      // write the slave address or the line setting (gvW_ID_BR_*)
};

extern int gvR_W_ALM;       // pending command, AL_CMD_*
extern int gvW_AL_addr;     // register of the pending single-field write
extern int gvW_AL_data;     // its encoded value
extern int gvW_AL_id;       // registry id of its field
extern int gvW_ID_BR_addr;  // register of the pending address or line-setting write, 154 or 155
extern int gvW_ID_BR_data;  // its value

// Registers the page's callbacks with the UI layer.
void Alarm_COM_register_callbacks(void);

// Alarm n = 1..4 from the module into the page, and from the page into the module; 1 when every
// transaction succeeded, else the first failure's negative result (what came before stays).
int Read_Alarm_Paras(int alarm);
int Write_Alarm_Paras(int alarm);

// The baud-rate and framing ring indices of the communication panel for a line-setting code
// 0..15; any other code leaves both outputs as they are.
void BAUD_idx_to_BR_RTU(int code, int* baud_index_out, int* framing_index_out);

int R_ID_BR_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int ID_BR_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int AL_click_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int Rd_AL_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int Wt_AL_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int AL_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RW_AL_COM_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
