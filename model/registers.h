// Holding registers of the module. The parameter block of each channel is model/Search_APIs.h;
// these are the registers around it. Channels n = 1..4; per-channel registers from 156 on repeat
// with a stride of 10.
#pragma once

// First register of the 32-register parameter block of channel n.
constexpr int REG_PARAS(int n) {
    return 32 * (n - 1);
}

// DP and TYPE parameters of channel n (offsets 18 and 13 of its block).
constexpr int REG_DP(int n) {
    return REG_PARAS(n) + 18;
}
constexpr int REG_TYPE(int n) {
    return REG_PARAS(n) + 13;
}

// Range register k = 0..5 of channel n: the reference of calibration point k + 1, in hundredths.
constexpr int REG_RANGE(int n, int k) {
    return 128 + 6 * (n - 1) + k;
}

constexpr int REG_DO = 152;         // outputs DO1..DO4 in bits 0..3
constexpr int REG_TR_OFFSET = 153;  // Tr offset, signed, in tenths
constexpr int REG_LINE = 154;       // the module's line-setting code 0..15 (read with REG_ADDR)
constexpr int REG_ADDR = 155;       // the module's slave address

constexpr int REG_PV(int n) {  // PV, signed, the channel's DP decimals
    return 156 + 10 * (n - 1);
}
constexpr int REG_AUX(int n) {  // auxiliary value, unsigned, in tenths
    return 157 + 10 * (n - 1);
}
constexpr int REG_AD(int n) {  // AD count, signed
    return 164 + 10 * (n - 1);
}

constexpr int REG_STATUS = 196;  // four status bits, bit 0 to bit 3
// Serial number shown in group g = 1..3: two registers, low word first (198, 201, 204).
constexpr int REG_SN_SHOWN(int g) {
    return 198 + 3 * (g - 1);
}
constexpr int REG_VER1 = 200;  // low byte: first version field
constexpr int REG_VER2 = 203;  // low byte: second version field
constexpr int REG_TR = 206;    // Tr, unsigned, in tenths

// First register of the six-register block of alarm a = 1..4.
constexpr int REG_ALARM(int a) {
    return 207 + 6 * (a - 1);
}
constexpr int REG_ALARM_SHARED = 231;  // four shared alarm registers, 231..234
constexpr int REG_ALARM_SHARED_COUNT = 4;

constexpr int REG_MOPTI = 235;  // option bits
constexpr int MOPTI_RAM_FLASH = 0x0001;
constexpr int MOPTI_TABLE = 0x4000;

// High byte: hardware code; low byte: firmware version.
constexpr int REG_VERSION = 0x1F00;
constexpr int HW_CODE_ZKL = 0x15;  // hardware code of the supported module
constexpr int Version_HW(int value) {
    return (value >> 8) & 0xFF;
}
constexpr int Version_FW(int value) {
    return value & 0xFF;
}

constexpr int REG_INIT = 0x2000;  // writing 0 initialises the parameters
constexpr int REG_SN1 = 0x2001;   // serial number written, low word
constexpr int REG_SN2 = 0x2002;   // serial number written, high word

// Calibration register of point 1..8 of channel n. Channel 3 sits at 0x30, not 0x20.
constexpr int REG_CALI(int n, int point) {
    constexpr int kChannelOffset[4] = {0x00, 0x10, 0x30, 0x40};
    return 0x2000 + kChannelOffset[(n - 1) & 3] + 2 + point;
}
