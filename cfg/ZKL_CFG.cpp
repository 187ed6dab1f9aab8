// The configuration panel's Parameters page and the panel-wide live view.
#include "cfg/ZKL_CFG.h"

#include <cstdio>

#include "cfg/Alarm_COM.h"
#include "cfg/ZKL_CFG_Cali.h"
#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

// Reads one register and shows its low byte as "0x%02X" on (panel, control).
int show_version_byte(int reg, int panel, int control) {
    int value = 0;
    const int r = Mobus_Read(reg, 1, 0.1f, &value);
    if (r < 0) return r;
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    SetCtrlVal(panel, control, text);
    return r;
}

}  // namespace

// Each page binds its own callbacks before the panel loads.
void CFG_register_callbacks(void) {
    Alarm_COM_register_callbacks();
    Others_register_callbacks();
    Cali_register_callbacks();
    CFG_params_register_callbacks();
}

void CFG_Reset_State(void) {
    CFG_Live_Reset_State();
}

int Read_FW_Version(void) {
    int value = 0;
    int r = Mobus_Read(REG_VERSION, 1, 0.1f, &value);
    if (r < 0) return r;
    if (Version_HW(value) != HW_CODE_ZKL) return -1;
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", Version_FW(value));
    SetCtrlVal(gvZKL_CFG, CFG_FW, text);

    if ((r = show_version_byte(REG_VER1, gvCFG, CFG_PAGE_VER1)) < 0) return r;
    if ((r = show_version_byte(REG_VER2, gvCFG, CFG_PAGE_VER2)) < 0) return r;
    return 1;
}
