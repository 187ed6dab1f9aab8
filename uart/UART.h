// Port discovery and connection: the port inventory, opening the port with its line settings,
// the address and baud-rate scan, the connect button and the option bits of the module.
#pragma once

#include <string>
#include <vector>

// The port number gvCOM and the slave address gvID are the link's (modbus/Modbus.h).
extern int gvBAUD_idx;  // baud-rate index 0..3 (9600, 19200, 38400, 115200)
extern int gvRTU_idx;   // framing index 0..3 ("N81", "N82", "O81", "E81")
extern int gvHW;        // hardware code of the module the scan found
extern int gvFW;        // firmware code of the module the scan found

// Registers the callbacks of the communication panel with the UI layer.
void UART_register_callbacks(void);
// The subsystem's own globals back to their start values.
void UART_Reset_State(void);

// Inventory.
int Get_Windows_Device_info(const char* path);
void ComPort_ToList(void);
int find_COMx(const char* text);
int find_COMx_Prolific(const char* text);
int Get_Prolific_COM_to_use(void);

// Port and saved settings.
int Set_COM_PORT_on_off(int on);
int Get_Used_ComStat(void);

// Hand-over to the PV monitor, shared by the direct connection and the scan: the polling starts
// at channel 1 and alarm 1, the call set here shows the PV monitor and starts it, and the
// communication panel is hidden. The call is wiring, set once at start-up, not state.
void Hand_over_to_PVM(void);
void UART_On_Hand_over(void (*take_over)(void));
// The Esc branch of the communication panel's callback: stops a running scan.
void Stop_Scan_on_Esc(void);

// The survey of the line: the modules found, the time-out a survey (and a fast scan) waits
// for each answer, and whether the scan runs fast. The bus view is opened through the call set
// by UART_On_Bus_View, with the modules found.
struct Bus_Module;
extern int gvSurvey_Timeout_ms;
extern int gvFast_Scan;
void UART_Survey_Reset_State(void);
// The saved survey time-out and fast-scan switch onto the panel (at start-up).
void UART_Survey_initial(void);
void UART_On_Bus_View(void (*open)(const std::vector<Bus_Module>& modules));
// The modules of the last survey.
const std::vector<Bus_Module>& UART_Survey_Found(void);
// The Esc branch for a running survey; true when one was stopped.
bool Stop_Survey_on_Esc(void);
int Survey_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Survey_Timeout_F(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int Fast_Scan_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int T_Survey_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int Bus_View_F(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);

// Control callbacks of the communication panel.
int AutoScan(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ComSet(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ListClick(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int ID_F(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Scan_type_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int T_Scan_COM_F(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int Into_form_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int MOpti_btn_F(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int Sel_V_table_F(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int Sel_Ram_Flash_F(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
