// The bus view: one row per module of the line, each asked in turn through one queue on the
// open port; a silent module shows NG on its own row, backs off and comes back by itself. Each
// module's complete turns go to its own records, Record/ID<address>/, in the hourly files and
// line format of the PV monitor's. A row opened (double click or Enter) hands that address to
// the PV monitor through the call app/ sets; the view stops polling until it is shown again.
#pragma once

#include <string>
#include <vector>

#include "model/bus_poll.h"

extern int gvZKL_BUS;          // the bus view's panel, 0 until first shown
extern Bus_Queue gvBus_Queue;  // the modules and whose turn is next
extern int gvBus_Log_On;       // 1: each module's turns are recorded

void Bus_register_callbacks(void);
void Bus_Reset_State(void);
// Shows the view for these modules (a new set starts afresh; the same set resumes) and starts
// polling. 0, or negative when the panel cannot be loaded.
int Bus_View_Open(const std::vector<Bus_Module>& modules);
// Stops polling and hides the view.
void Bus_View_Stop(void);
void Bus_On_Open_Module(void (*open)(int address));
// Called with each module after its turn (app/ sets it: the PV monitor's "Publish to MQTT").
void Bus_On_Turn(void (*turn)(const Bus_Module& module));
// The folder of a module's records.
std::string Bus_Record_Dir(int address);

// The traffic view: every request and answer on the line while it is open; closed, the link
// carries no tap at all.
void Traffic_Reset_State(void);
int Traffic_Open(void);
void Traffic_Close(void);
// The lines kept (the last 5000), oldest first, with their slaves.
size_t Traffic_Count(void);
int Bus_Traffic_F(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int Traffic_Pause_F(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int Traffic_Slave_F(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int Traffic_Copy_F(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int Traffic_Save_F(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int ZKL_TRAFFIC_F(int panel, int event, void* callbackData, int eventData1, int eventData2);
extern int gvZKL_TRAFFIC;  // the traffic view's panel, 0 until first shown

int T_Bus_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Bus_Table_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int ZKL_BUS_F(int panel, int event, void* callbackData, int eventData1, int eventData2);
