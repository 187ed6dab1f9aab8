#include "sim/sim_registers.h"

namespace zklsim {

namespace {

// Calibration registers sit at 0x2003..0x200A plus this offset; channel 3 skips 0x20.
constexpr int kCalibrationOffset[kChannels] = {0x00, 0x10, 0x30, 0x40};

// Parameter block of a fresh channel; SV and the engineering values use DP = 1.
constexpr uint16_t kBlockDefaults[kBlockSize] = {
    250,                           // SV 25.0 (raised per channel below)
    0,                             // RAMP
    0,                             // SSV
    0,                             // SOP
    0,                             // SOFT
    0,                             // HOP
    0,                             // RUN: 0 controls, 4 holds the output at HOP
    50,                            // PB 5.0
    240,                           // TI
    60,                            // TD
    0,                             // MR
    1000,                          // AR 100.0
    10,                            // HYS 1.0
    2,                             // TYPE
    0,                             // SCAL
    10000,                         // SCAH 1000.0
    0,                             // CUT
    0,                             // UNIT
    1,                             // DP
    static_cast<uint16_t>(-1000),  // LOLT -100.0
    10000,                         // HILT 1000.0
    10,                            // FILT 1.0
    0,                             // EROP
    0,                             // SPOF
    0,                             // PVOF
    10000,                         // PVSE 1.0000
    0,                             // CTRL
    2,                             // OPCT: output cycle in seconds
    0,                             // OPCH
    0,                             // OPCL
    1000,                          // OPHL 100.0
    0,                             // OPLL
};

// Reference values of calibration points 1..6, in hundredths: 4..20 mA, 0..50 mV, 0..10 V.
constexpr uint16_t kRangeDefaults[6] = {400, 2000, 0, 5000, 0, 1000};

}  // namespace

int CalibrationReg(int channel, int point) {
    return 0x2002 + kCalibrationOffset[channel - 1] + point;
}

bool CalibrationPoint(int address, int* channel, int* point) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        const int p = address - CalibrationReg(ch, 1) + 1;
        if (p >= 1 && p <= 8) {
            *channel = ch;
            *point = p;
            return true;
        }
    }
    return false;
}

Access RegisterAccess(int a) {
    if (a >= 0 && a <= kRegAddress) return Access::kReadWrite;  // blocks, ranges, 152..155
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (a == PvReg(ch) || a == AuxReg(ch) || a == AdReg(ch)) return Access::kReadOnly;
        if (a >= CalibrationReg(ch, 1) && a <= CalibrationReg(ch, 8)) return Access::kReadWrite;
    }
    if (a == kRegStatus || (a >= 198 && a <= kRegTr) || a == kRegVersion) return Access::kReadOnly;
    if (a >= kAlarmBase && a <= kRegOptions) return Access::kReadWrite;
    if (a >= kRegInit && a <= kRegSerialHigh) return Access::kReadWrite;
    return Access::kNone;
}

void LoadParameterDefaults(RegisterFile* regs) {
    RegisterFile& r = *regs;
    for (int ch = 1; ch <= kChannels; ++ch) {
        for (int k = 0; k < kBlockSize; ++k) r[ParamReg(ch, k)] = kBlockDefaults[k];
        r[ParamReg(ch, kSV)] = static_cast<uint16_t>(250 * ch);  // 25.0, 50.0, 75.0, 100.0
    }
    for (int a = 1; a <= 4; ++a) {
        const int base = kAlarmBase + 6 * (a - 1);
        r[base + 0] = static_cast<uint16_t>(a - 1);  // watches channel a
        r[base + 1] = 1000;                          // first value 100.0
        r[base + 2] = 0;                             // second value
        r[base + 3] = 1;                             // first code
        r[base + 4] = 0;                             // second code
        r[base + 5] = 10;                            // third value 1.0
    }
    for (int s = 231; s <= 234; ++s) r[s] = 0;
}

void LoadAllDefaults(RegisterFile* regs, const Identity& id) {
    regs->assign(0x10000, 0);
    RegisterFile& r = *regs;
    LoadParameterDefaults(regs);
    for (int ch = 1; ch <= kChannels; ++ch) {
        for (int k = 0; k < 6; ++k) r[kRangeBase + 6 * (ch - 1) + k] = kRangeDefaults[k];
        r[PvReg(ch)] = 250;  // room temperature at DP 1
        r[AuxReg(ch)] = 0;
        r[AdReg(ch)] = 1500;
    }
    r[kRegOutputs] = 0;
    r[kRegTrOffset] = 0;
    r[kRegLine] = static_cast<uint16_t>(id.lineCode);
    r[kRegAddress] = static_cast<uint16_t>(id.address);
    r[kRegStatus] = 0;
    // Serial numbers: 10 Jan 2019 #123, 11 Jan 2019 #124, 12 Jan 2019 #125; version bytes between.
    r[198] = 0xA07B;
    r[199] = 0x1310;
    r[200] = 0x0001;
    r[201] = 0xB07C;
    r[202] = 0x1310;
    r[203] = 0x0003;
    r[204] = 0xC07D;
    r[205] = 0x1310;
    r[kRegTr] = 250;
    r[kRegOptions] = 0x4001;
    r[kRegVersion] = static_cast<uint16_t>(((id.hardware & 0xFF) << 8) | (id.firmware & 0xFF));
    r[kRegSerialLow] = r[198];
    r[kRegSerialHigh] = r[199];
}

}  // namespace zklsim
