/*
 * Reads the module's version registers over Modbus and converts serial numbers between their
 * parts, one 32-bit value and two register words. The reads pass on the transaction's result and
 * write their output only when it is not negative.
 */
#include "model/identity.h"

#include <cstdio>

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

// The fields' ranges (year 0..255, month 0..15, day 0..255, number 0..4095) keep each inside
// its bits, so nothing spills into its neighbour; unsigned, so a year above 127 stays defined.
uint32_t SN_Pack(int year, int month, int day, int number) {
    // Year lands in bits 24..31, month in 20..23, day in 12..19 and number in 0..11: 24, 5, 18, 7
    // gives 0x18512007.
    return ((static_cast<uint32_t>(year) * 16 + static_cast<uint32_t>(month)) * 256 +
            static_cast<uint32_t>(day)) *
               4096 +
           static_cast<uint32_t>(number);
}

// The day straddles the two words: w0 = 0x2007 holds its low part 2, w1 = 0x1851 its high part 1,
// so 2 + 1 * 16 = 18.
void SN_Unpack(int w0, int w1, int* year, int* month, int* day, int* number) {
    *number = w0 & 0xFFF;
    *day = ((w0 >> 12) & 0xF) + (w1 & 0xF) * 16;
    *month = (w1 >> 4) & 0xF;
    *year = (w1 >> 8) & 0xFF;
}

std::string Serial_Number_Text(int w0, int w1) {
    int year = 0, month = 0, day = 0, number = 0;
    SN_Unpack(w0, w1, &year, &month, &day, &number);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d #%d", year, month, day, number);
    return text;
}
