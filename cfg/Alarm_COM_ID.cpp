// The module's own slave address and line setting: reading them, queuing a change, and the
// tool following a change at once (new address for every later request, port reopened with
// new line settings).
#include <string>

#include "cfg/Alarm_COM.h"
#include "cfg/Alarm_COM_internal.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/field_check.h"
#include "model/line_codes.h"
#include "model/panels.h"
#include "model/registers.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"

int gvW_ID_BR_addr = 0;
int gvW_ID_BR_data = 0;

namespace {

void addr_status(const char* text, int colour) {
    Set_Status(gvAL, AL_ADDR_STATUS, text, colour);
}

void addr_reason(const std::string& text) {
    SetCtrlVal(gvAL, AL_ADDR_REASON, text.c_str());
}

std::string line_text(int code) {
    if (code < 0 || code > 15) return "line-setting code " + std::to_string(code);
    return Line_code_text(code);
}

// The line-setting code and the address, register 154 then 155, at slave gvID.
int read_pair(int values[2]) {
    return Mobus_Read(REG_LINE, 2, 0.1f, values);
}

// Line-setting code and address from the module into the page's two controls.
int read_id_baud(void) {
    int values[2] = {0, 0};
    const int r = read_pair(values);
    if (r < 0) return r;
    SetCtrlVal(gvAL, AL_LINE, values[0]);
    SetCtrlVal(gvAL, AL_ADDR, values[1]);
    return r;
}

// The communication panel's baud-rate and framing rings.
struct PortLine {
    int baud = 0;
    int framing = 0;
    bool operator==(const PortLine&) const = default;
};

PortLine port_line(void) {
    PortLine line;
    GetCtrlVal(gvCommu, COMMU_SHARED_BAUD, &line.baud);
    GetCtrlVal(gvCommu, COMMU_SHARED_FRAMING, &line.framing);
    return line;
}

// The module's code for the port's settings; -1 when the rings hold something else.
int code_of(const PortLine& line) {
    return Line_code_of_rings(line.baud, line.framing);
}

// The communication panel's open button reopens the port with its rings (closing the port
// number first); the page cannot call the port code itself.
void reopen_port(const PortLine& line) {
    SetCtrlVal(gvCommu, COMMU_SHARED_BAUD, line.baud);
    SetCtrlVal(gvCommu, COMMU_SHARED_FRAMING, line.framing);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_SHARED_OPEN, EVENT_COMMIT, 0, 0, &result);
}

AlarmOutcome write_ok(void) {
    return {Alarm_Text(AL_TXT_WRITE_OK), VAL_DK_GREEN};
}

AlarmOutcome write_error(void) {
    return {Alarm_Text(AL_TXT_WRITE_ERR), VAL_RED};
}

// A new address. An exception is a refusal; without an answer the module may still have taken
// the address and lost only its echo, so the new address is asked once before giving up.
AlarmOutcome apply_address(void) {
    const int old_id = gvID;
    const int new_id = gvW_ID_BR_data;
    if (Mobus_Write(REG_ADDR, new_id, 0.2f) < 0) {
        const std::string why = Mobus_Last_Error_Text();
        if (Mobus_Last_Exception() != 0) {
            addr_reason("The module refused address " + std::to_string(new_id) + " (" + why +
                        "); it keeps address " + std::to_string(old_id) + ".");
            return write_error();
        }
        int values[2] = {0, 0};
        gvID = new_id;
        const bool moved = read_pair(values) >= 0 && values[1] == new_id;
        gvID = old_id;
        if (!moved) {
            addr_reason("The write went unanswered (" + why + ") and nothing answers at address " +
                        std::to_string(new_id) + "; the tool stays at address " +
                        std::to_string(old_id) + ".");
            return write_error();
        }
        SetCtrlVal(gvAL, AL_LINE, values[0]);
        addr_reason("The module's answer was lost (" + why + "), but it answers at address " +
                    std::to_string(new_id) + " now.");
    }
    gvID = new_id;
    // "ZKL_ID.txt" stays as it is: only the communication panel's own address field saves an
    // address.
    SetCtrlVal(gvAL, AL_ADDR, gvID);
    SetCtrlVal(gvCommu, COMMU_SHARED_ADDR, gvID);
    return write_ok();
}

// A new line setting. An exception is a refusal: the module stays as it was, and so do the port
// and its saved settings. Otherwise the module may switch before it answers, so the write's own
// result says little: one read over the new settings confirms the change; when it fails, the
// old settings are tried once and kept if the module answers there.
AlarmOutcome apply_line(void) {
    const int code = gvW_ID_BR_data;
    const PortLine old_line = port_line();
    const int old_code = code_of(old_line);
    const int r = Mobus_Write(REG_LINE, code, 0.2f);
    if (r < 0 && Mobus_Last_Exception() != 0) {
        addr_reason("The module refused " + line_text(code) + " (" + Mobus_Last_Error_Text() +
                    "); it stays at " + line_text(old_code) + ", and so does the port.");
        if (old_code >= 0) SetCtrlVal(gvAL, AL_LINE, old_code);
        return write_error();
    }
    PortLine new_line = old_line;
    BAUD_idx_to_BR_RTU(code, &new_line.baud, &new_line.framing);
    reopen_port(new_line);
    if (read_id_baud() >= 0) return write_ok();
    const std::string why = Mobus_Last_Error_Text();
    if (!(new_line == old_line)) {
        reopen_port(old_line);
        if (read_id_baud() >= 0) {
            addr_reason("No answer at " + line_text(code) + " (" + why +
                        "); the module still answers at " + line_text(old_code) +
                        ", so the port is back on it.");
            return write_error();
        }
        reopen_port(new_line);
    }
    addr_reason("No answer at " + line_text(code) +
                (new_line == old_line ? "" : " nor at " + line_text(old_code)) + " (" + why +
                "); the module's line setting is unknown: the port stays at " +
                line_text(code_of(new_line)) + "; a scan finds the module.");
    return write_error();
}

}  // namespace

void BAUD_idx_to_BR_RTU(int code, int* baud_index_out, int* framing_index_out) {
    (void)Line_code_rings(code, baud_index_out, framing_index_out);
}

int R_ID_BR_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    addr_status("Reading", VAL_BLUE);
    addr_reason("");
    if (read_id_baud() < 0) {
        addr_status("NG", VAL_RED);
        addr_reason(Mobus_Last_Error_Text());
    } else {
        addr_status("OK", VAL_DK_GREEN);
    }
    return 0;
}

int ID_BR_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT || panel != gvAL) return 0;
    if (control != AL_ADDR && control != AL_LINE) return 0;
    int value = 0;
    std::string why;
    // An address Modbus does not allow is refused: the field shows it, the status names the
    // range, nothing is written.
    if (control == AL_ADDR && Get_Field_Raw(gvAL, AL_ADDR, ROW_ADDR, &value, &why) < 0) {
        addr_status(why.c_str(), VAL_RED);
        addr_reason("");
        return 0;
    }
    CFG_Pause_PV();
    GetCtrlVal(gvAL, control, &value);
    gvW_ID_BR_addr = control == AL_ADDR ? REG_ADDR : REG_LINE;
    gvW_ID_BR_data = value;
    Alarm_Queue(AL_CMD_ID_BR);
    addr_status("Writing", VAL_BLUE);
    addr_reason("");
    return 0;
}

AlarmOutcome Apply_ID_BR_Write(void) {
    return gvW_ID_BR_addr == REG_ADDR ? apply_address() : apply_line();
}
