// The survey of the line: every address 1..247 asked for its version register at the open
// port's line settings with a short time-out of its own, one address per tick of the survey
// timer, so the panel stays live and Esc stops it. The modules found are listed and can be
// watched together in the bus view.
#include <cstdio>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "model/bus_poll.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/rs232.h"
#include "platform/ui.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"
#include "uart/UART_panel.h"

int gvSurvey_Timeout_ms = 50;  // the survey's (and the fast scan's) time-out per address
int gvFast_Scan = 0;           // 1: the scan asks at that time-out, without its pause

namespace {

constexpr const char* kTimeoutFile = "Survey_Timeout.txt";
constexpr const char* kFastScanFile = "Fast_Scan_Used.txt";
constexpr int kTimeoutMin = 5;
constexpr int kTimeoutMax = 1000;
constexpr int kTimeoutDefault = 50;

int gvSurvey_Next = 0;  // the address asked on the next tick; 0 while no survey runs
std::vector<Bus_Module> gvSurvey_Found;
void (*gBus_View_F)(const std::vector<Bus_Module>&) = nullptr;  // wiring, set at start-up

std::string row_text(const Bus_Module& m, bool collided) {
    char text[160];
    if (collided) {
        std::snprintf(text, sizeof text,
                      "ADDR %d   answers collide: two modules at this address? (%s)", m.address,
                      m.why.c_str());
        return text;
    }
    std::snprintf(text, sizeof text, "ADDR %d   HW 0x%02X   FW 0x%02X   SN %s", m.address,
                  m.version.hw, m.version.fw, m.serial.empty() ? "?" : m.serial.c_str());
    return text;
}

void show_progress(int address) {
    char text[64];
    std::snprintf(text, sizeof text, "Address %d of %d", address, kBus_Last_Address);
    SetCtrlVal(gvCommu, COMMU_SCAN_IND, text);
    SetCtrlAttribute(gvCommu, COMMU_SCAN_IND, ATTR_VISIBLE, 1);
}

void set_busy(bool busy) {
    for (int c : {COMMU_SCAN_TYPE, COMMU_CONNECT, COMMU_SURVEY, COMMU_FAST_SCAN})
        SetCtrlAttribute(gvCommu, c, ATTR_DIMMED, busy ? 1 : 0);
    SetCtrlAttribute(gvCommu, COMMU_BUS_VIEW, ATTR_DIMMED, busy || gvSurvey_Found.empty());
}

void end_survey(void) {
    gvSurvey_Next = 0;
    SetCtrlAttribute(gvCommu, COMMU_SURVEY_TIMER, ATTR_ENABLED, 0);
    set_busy(false);
    uart_hide_scan_indicator();
}

}  // namespace

void UART_Survey_Reset_State(void) {
    gvSurvey_Timeout_ms = kTimeoutDefault;
    gvFast_Scan = 0;
    gvSurvey_Next = 0;
    gvSurvey_Found.clear();
}

void UART_Survey_initial(void) {
    int value = 0;
    if (Read_Work_Int(kTimeoutFile, &value) >= 0 && value >= kTimeoutMin && value <= kTimeoutMax)
        gvSurvey_Timeout_ms = value;
    SetCtrlVal(gvCommu, COMMU_SURVEY_TIMEOUT, gvSurvey_Timeout_ms);
    if (Read_Work_Int(kFastScanFile, &value) >= 0) gvFast_Scan = value ? 1 : 0;
    SetCtrlVal(gvCommu, COMMU_FAST_SCAN, gvFast_Scan);
    SetCtrlAttribute(gvCommu, COMMU_BUS_VIEW, ATTR_DIMMED, 1);
}

void UART_On_Bus_View(void (*open)(const std::vector<Bus_Module>& modules)) {
    gBus_View_F = open;
}

const std::vector<Bus_Module>& UART_Survey_Found(void) {
    return gvSurvey_Found;
}

int Survey_Timeout_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int value = 0;
    GetCtrlVal(panel, control, &value);
    if (value < kTimeoutMin || value > kTimeoutMax) {
        uart_note("Survey time-out: " + std::to_string(kTimeoutMin) + ".." +
                  std::to_string(kTimeoutMax) + " ms");
        SetCtrlVal(panel, control, gvSurvey_Timeout_ms);
        return 0;
    }
    gvSurvey_Timeout_ms = value;
    uart_write_file(kTimeoutFile, std::to_string(value) + "\n");
    return 0;
}

int Fast_Scan_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    gvFast_Scan = on ? 1 : 0;
    uart_write_file(kFastScanFile, std::to_string(gvFast_Scan) + "\n");
    return 0;
}

int Survey_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT || gvSurvey_Next != 0) return 0;
    gvSurvey_Found.clear();
    ClearListCtrl(gvCommu, COMMU_SURVEY_LIST);
    gvSurvey_Next = kBus_First_Address;
    set_busy(true);
    show_progress(gvSurvey_Next);
    uart_status("Surveying", VAL_BLUE);
    uart_note("");
    SetCtrlAttribute(gvCommu, COMMU_SURVEY_TIMER, ATTR_ENABLED, 1);
    return 0;
}

int T_Survey_F(int, int, int event, void*, int, int) {
    if (event != EVENT_TIMER_TICK) return 0;
    if (gvSurvey_Next < kBus_First_Address || gvSurvey_Next > kBus_Last_Address) {
        end_survey();
        return 0;
    }
    const int address = gvSurvey_Next;
    show_progress(address);
    Bus_Module m;
    const int r = Bus_Survey_Address(address, gvSurvey_Timeout_ms / 1000.0, &m);
    if (r < 0) {
        // The port itself failed (not open, gone): no address can answer.
        end_survey();
        uart_status("Survey Error", VAL_RED);
        uart_note(ComLastErrorText(gvCOM).empty() ? "the port is not open"
                                                  : ComLastErrorText(gvCOM));
        return 0;
    }
    if (r > 0) {
        InsertListItem(gvCommu, COMMU_SURVEY_LIST, -1, row_text(m, r == 2).c_str(), m.address);
        gvSurvey_Found.push_back(m);
    }
    if (++gvSurvey_Next > kBus_Last_Address) {
        end_survey();
        char text[64];
        std::snprintf(text, sizeof text, "Survey: %zu found", gvSurvey_Found.size());
        uart_status(text, gvSurvey_Found.empty() ? VAL_RED : VAL_DK_GREEN);
    }
    return 0;
}

bool Stop_Survey_on_Esc(void) {
    if (gvSurvey_Next == 0) return false;
    end_survey();
    char text[64];
    std::snprintf(text, sizeof text, "Survey stopped: %zu found", gvSurvey_Found.size());
    uart_status(text, VAL_BLACK);
    return true;
}

int Bus_View_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT || gvSurvey_Found.empty() || gvSurvey_Next != 0) return 0;
    if (gBus_View_F) gBus_View_F(gvSurvey_Found);
    return 0;
}
