// The module's own slave address and line setting: reading them, queuing a change, and the
// tool following a change at once (new address for every later request, port reopened with
// new line settings).
#include "cfg/Alarm_COM.h"
#include "cfg/Alarm_COM_internal.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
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

// Line-setting code and address from the module into the page's two controls.
int read_id_baud(void) {
    int values[2] = {0, 0};
    const int r = Mobus_Read(REG_LINE, 2, 0.1f, values);
    if (r < 0) return r;
    SetCtrlVal(gvAL, AL_LINE, values[0]);
    SetCtrlVal(gvAL, AL_ADDR, values[1]);
    return r;
}

// The communication panel's open button reopens the port with its rings (closing the port
// number first); the page cannot call the port code itself.
void reopen_port(int code) {
    int baud = 0, framing = 0;
    GetCtrlVal(gvCommu, COMMU_SHARED_BAUD, &baud);
    GetCtrlVal(gvCommu, COMMU_SHARED_FRAMING, &framing);
    BAUD_idx_to_BR_RTU(code, &baud, &framing);
    SetCtrlVal(gvCommu, COMMU_SHARED_BAUD, baud);
    SetCtrlVal(gvCommu, COMMU_SHARED_FRAMING, framing);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_SHARED_OPEN, EVENT_COMMIT, 0, 0, &result);
}

}  // namespace

void BAUD_idx_to_BR_RTU(int code, int* baud_index_out, int* framing_index_out) {
    // The module's framing groups put "N82" first; the framing ring puts "N81" first.
    static const int kFramingOfGroup[4] = {1, 0, 2, 3};
    if (code < 0 || code > 15) return;
    *baud_index_out = code & 3;
    *framing_index_out = kFramingOfGroup[code / 4];
}

int R_ID_BR_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    addr_status("Reading", VAL_BLUE);
    if (read_id_baud() < 0)
        addr_status("NG", VAL_RED);
    else
        addr_status("OK", VAL_DK_GREEN);
    return 0;
}

int ID_BR_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT || panel != gvAL) return 0;
    if (control != AL_ADDR && control != AL_LINE) return 0;
    Alarm_Pause_PV();
    int value = 0;
    GetCtrlVal(gvAL, control, &value);
    gvW_ID_BR_addr = control == AL_ADDR ? REG_ADDR : REG_LINE;
    gvW_ID_BR_data = value;
    Alarm_Queue(AL_CMD_ID_BR);
    addr_status("Writing", VAL_BLUE);
    return 0;
}

AlarmOutcome Apply_ID_BR_Write(void) {
    const AlarmOutcome ok{Alarm_Text(AL_TXT_WRITE_OK), VAL_DK_GREEN};
    const AlarmOutcome error{Alarm_Text(AL_TXT_WRITE_ERR), VAL_RED};
    const int r = Mobus_Write(gvW_ID_BR_addr, gvW_ID_BR_data, 0.2f);
    if (gvW_ID_BR_addr == REG_ADDR) {
        if (r < 0) return error;
        gvID = gvW_ID_BR_data;
        // "ZKL_ID.txt" stays as it is: only the communication panel's own address field
        // saves an address.
        SetCtrlVal(gvCommu, COMMU_SHARED_ADDR, gvID);
        return ok;
    }
    // The module may switch to the new settings before it answers, so the write's own result
    // says nothing; one read over the new settings tells whether both sides changed (it also
    // fails when the port did not reopen).
    reopen_port(gvW_ID_BR_data);
    return read_id_baud() < 0 ? error : ok;
}
