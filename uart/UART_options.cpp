// The table and RAM & flash option bits of the module's MOpti register. Every write follows a
// fresh read so that the bits a switch does not own go back as the module just reported them.
#include "modbus/Modbus.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"
#include "uart/UART_panel.h"

namespace {

// Reads the register; negative after showing the failure.
int read_mopti(int* value) {
    if (Mobus_Read(REG_MOPTI, 1, 0.1f, value) < 0) {
        uart_status("Read MOpti Error", VAL_RED);
        uart_note_request_failure("");
        return -1;
    }
    uart_status("Read MOpti OK", VAL_DK_GREEN);
    uart_note("");
    return 0;
}

// Sends the low 16 bits only: 0x12345 would go out as 0x2345. It shows nothing itself, so the
// caller reports a failure.
int write_mopti(int value) {
    return Mobus_Write(REG_MOPTI, value & 0xFFFF, 0.1f);
}

}  // namespace

// Sets both switches from a single read. When that read fails, read_mopti has already shown the
// error and the switches keep their positions.
int MOpti_btn_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int value = 0;
    if (read_mopti(&value) < 0) return 0;
    const int table = (value & MOPTI_TABLE) ? 1 : 0;
    SetCtrlVal(gvCommu, COMMU_TABLE, table);
    if (table) {
        SetCtrlAttribute(gvCommu, COMMU_TABLE, ATTR_LABEL_COLOR, VAL_BLACK);
        // read_mopti has just turned the status green and only the text changes here, so either
        // answer appears in green.
        uart_status_text("It`s Norvik table");
    } else {
        SetCtrlAttribute(gvCommu, COMMU_TABLE, ATTR_LABEL_COLOR, VAL_RED);
        uart_status_text("Not Norvik table");
    }
    SetCtrlVal(gvCommu, COMMU_RAM_FLASH, (value & MOPTI_RAM_FLASH) ? 1 : 0);
    return 0;
}

int Sel_V_table_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    int value = 0;
    if (read_mopti(&value) < 0) return 0;
    // If the mask were 0x0004, a register of 0x0013 would become 0x0017 when switched on, and
    // 0x0017 would return to 0x0013 when switched off.
    const int updated = on ? (value | MOPTI_TABLE) : (value & ~MOPTI_TABLE);
    const int colour = on ? VAL_BLACK : VAL_RED;
    if (write_mopti(updated) < 0) {
        uart_status("Set table Error", VAL_RED);
        uart_note_request_failure("");
        return 0;
    }
    uart_status("Set table OK", VAL_DK_GREEN);
    uart_note("");
    // Reached only after a successful write, so a failed one leaves the label colour as it was.
    SetCtrlAttribute(gvCommu, COMMU_TABLE, ATTR_LABEL_COLOR, colour);
    return 0;
}

int Sel_Ram_Flash_F(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    int value = 0;
    if (read_mopti(&value) < 0) return 0;
    const int updated = on ? (value | MOPTI_RAM_FLASH) : (value & ~MOPTI_RAM_FLASH);
    // Either branch replaces the "Read MOpti OK" left by the read, so the status ends on the
    // outcome of the write.
    if (write_mopti(updated) < 0) {
        uart_status("Set RAM & flash Error", VAL_RED);
        uart_note_request_failure("");
    } else {
        uart_status("Set RAM & flash OK", VAL_DK_GREEN);
        uart_note("");
    }
    return 0;
}
