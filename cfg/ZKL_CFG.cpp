// The configuration panel's Parameters page and the panel-wide live view.
#include "cfg/ZKL_CFG.h"

#include <cstdio>

#include "cfg/Alarm_COM.h"
#include "cfg/ZKL_CFG_Cali.h"
#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/identity.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

void show_byte(int panel, int control, int byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte & 0xFF);
    SetCtrlVal(panel, control, text);
}

// Reads one version register and shows its low byte as "0x%02X" on (panel, control).
int show_version_byte(int reg, int panel, int control) {
    int byte = 0;
    const int r = Read_Version_Byte(reg, &byte);
    if (r >= 0) show_byte(panel, control, byte);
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

int Read_FW_Version(void) {
    ModuleVersion version;
    int r = Read_Module_Version(&version);
    if (r < 0) return r;
    if (!Is_ZKL_Module(version)) return -1;
    show_byte(gvZKL_CFG, CFG_FW, version.fw);

    if ((r = show_version_byte(REG_VER1, gvCFG, CFG_PAGE_VER1)) < 0) return r;
    if ((r = show_version_byte(REG_VER2, gvCFG, CFG_PAGE_VER2)) < 0) return r;
    return 1;
}
