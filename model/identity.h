// The module's identity: the version register (hardware code and firmware version) and the two
// version bytes, read at slave gvID over the link.
#pragma once

struct ModuleVersion {
    int hw = 0;  // hardware code, 0x15 for the supported module
    int fw = 0;  // firmware version
};

// Reads the version register: 1 for a supported module, -1 for another hardware code (*version
// is set either way), or the failing transaction's negative result.
int Read_Module_Version(ModuleVersion* version);
// The low byte of a version register (REG_VER1, REG_VER2), or the failing transaction's result.
int Read_Version_Byte(int reg, int* byte);
