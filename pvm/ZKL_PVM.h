// The PV monitor: polling the four channels, the hourly PV records and the live trend.
#pragma once

#include <string>

#include "model/bus_poll.h"

// The channel polled, gvChan, is shared with the configuration panel (model/shared.h).
extern int gvlog_On;         // 1 while completed polling cycles are recorded
extern double gvPV_last[4];  // latest PV of Ch1..4 as a number; NaN when open or not read
// The channel whose Tr or Tr offset read failed on the last tick (it is polled once more), or 0.
extern int gvPVM_Retry_Chan;
// 1 once such a retry failed too: later channels are not retried until Tr and its offset read.
extern int gvPVM_Tr_Failing;

void PVM_register_callbacks(void);
// The PV monitor's half of the hand-over from the communication panel: a fresh trace and note,
// the panel shown, its polling timer running and the menu's read mark set.
void PVM_Take_over(void);
// The PV monitor's own globals back to their start values: logging off, no PV read.
void PVM_Reset_State(void);

int T_PVM_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void Rd_PV_F(int menuBar, int menuItem, void* callbackData, int panel);
void PVM_Commu_F(int menuBar, int menuItem, void* callbackData, int panel);
void PVM_Exit_F(int menuBar, int menuItem, void* callbackData, int panel);

// Trend: one point per channel on the strip chart, from gvPV_last (PV_value of model/pv_values.h).
void PVM_Trend_Plot(void);

// Ends every trace of the trend here: the next points start new lines, so no line is drawn
// through a time without readings (polling stopped, another panel shown, another module).
void PVM_Trend_Break(void);
// Called as a tick starts: breaks the trend when the last point is older than polling allows.
void PVM_Trend_Tick_Start(void);
void PVM_Trend_Reset_State(void);
// A completed polling cycle (the moment a record line is due, logging on or not). A cycle that
// did not go into the records is kept for the trend's history and export.
void PVM_Trend_Cycle(int ok, bool recorded);
// The trend's controls: day, span, pause, reset, markers, CSV export.
int PVM_Trend_Day_F(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int PVM_Trend_Span_F(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int PVM_Trend_Pause_F(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int PVM_Trend_Reset_F(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int PVM_Trend_Marker_F(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
int PVM_Trend_Export_F(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
// Shows the day and span chosen: the records of that window, then the live readings when it
// reaches now. The day list is read again from the record folder.
void PVM_Trend_Show(void);
// The day and span rings in the language in force.
void PVM_Trend_Language(void);
// Writes the readings of the time axis shown now to a CSV file in the record folder; the path
// in *path. 0, or -1 with the reason in *why.
int PVM_Trend_Export(std::string* path, std::string* why);
// The record folder.
std::string PVM_Record_Dir(void);

// The red line under the channels: why the link fails and why records cannot be written, each
// kept in its own slot; the line shows what is set, and is empty when all works.
enum { PVM_NOTE_LINK = 0, PVM_NOTE_LOG = 1, PVM_NOTE_MQTT = 2 };
void PVM_Set_Note(int slot, const std::string& text);

// Records.
int PV_Record(int ok);
int Make_Record_print_title(const char* fileName);
int Make_TIME_string(char* buffer);
void Menu_PV_log_F(int menuBar, int menuItem, void* callbackData, int panel);
void Menu_OPEN_log_F(int menuBar, int menuItem, void* callbackData, int panel);

// "Publish to MQTT": the menu item, the readings of each channel as its tick reads them, the
// end of a cycle (which publishes it), each tick's turn of the publisher, the item's text in
// the language of code 0..2, and the end of publishing (at exit, and in the reset).
void Menu_MQTT_F(int menuBar, int menuItem, void* callbackData, int panel);
void PVM_MQTT_Channel(int n, bool read, int pv, int dp, bool aux_read, int aux);
void PVM_MQTT_Cycle(int ok);
// A turn of a module of the bus view, published on that module's topics (no aux values).
void PVM_MQTT_Module(const Bus_Module& module);
void PVM_MQTT_Tick(void);
void PVM_MQTT_Language(int code);
void PVM_MQTT_Stop(void);
void PVM_MQTT_Reset_State(void);
