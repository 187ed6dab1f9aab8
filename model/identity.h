// The module's identity: the version register (hardware code and firmware version) and the two
// version bytes, read at slave gvID over the link.
#pragma once

#include <cstdint>
#include <string>

struct ModuleVersion {
    int hw = 0;  // hardware code, 0x15 for the supported module
    int fw = 0;  // firmware version
};

// Reads the version register into *version: the transaction's result (non-negative when an
// answer came, whatever its hardware code; *version is then set).
int Read_Module_Version(ModuleVersion* version);
// The hardware code of the supported module.
bool Is_ZKL_Module(const ModuleVersion& version);
// The low byte of a version register (REG_VER1, REG_VER2), or the failing transaction's result.
int Read_Version_Byte(int reg, int* byte);

// Serial numbers: year, month, day and a running number packed into 32 bits, held by the module
// in two registers, low word first (REG_SN_SHOWN of model/registers.h).
uint32_t SN_Pack(int year, int month, int day, int number);
void SN_Unpack(int w0, int w1, int* year, int* month, int* day, int* number);
// "YY-MM-DD #N" of the two registers, as a list shows a module.
std::string Serial_Number_Text(int w0, int w1);
