// The working files of the subsystem, with the reason of a failed write shown in the note.
#include <cstdio>

#include "modbus/Modbus.h"
#include "model/work_files.h"
#include "uart/UART.h"
#include "uart/UART_internal.h"

int uart_write_file(const char* name, const std::string& content, std::string* why) {
    std::string reason;
    const int r = Write_Work_File(name, content, &reason);
    if (r < 0) {
        if (why)
            *why = reason;
        else
            uart_note(reason);
    }
    return r;
}

void uart_save_module_settings(void) {
    char text[64];
    std::snprintf(text, sizeof text, "%d\n%d\n%d\n", gvID, gvBAUD_idx, gvRTU_idx);
    uart_write_file("ZKL_ID_BAUD_RTU.txt", text);
    std::string why;
    if (Write_Saved_Address(gvID, &why) < 0) uart_note(why);
}
