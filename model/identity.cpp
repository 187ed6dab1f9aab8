#include "model/identity.h"

#include "modbus/Modbus.h"
#include "model/registers.h"

int Read_Module_Version(ModuleVersion* version) {
    int value = 0;
    const int r = Mobus_Read(REG_VERSION, 1, 0.1f, &value);
    if (r < 0) return r;
    version->hw = Version_HW(value);
    version->fw = Version_FW(value);
    return r;
}

bool Is_ZKL_Module(const ModuleVersion& version) {
    return version.hw == HW_CODE_ZKL;
}

int Read_Version_Byte(int reg, int* byte) {
    int value = 0;
    const int r = Mobus_Read(reg, 1, 0.1f, &value);
    if (r >= 0) *byte = value & 0xFF;
    return r;
}
