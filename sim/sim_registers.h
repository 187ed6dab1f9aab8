// Where the module keeps what: register addresses, which of them it holds, which it lets a
// master write, and the values a fresh or initialised module starts with.
#pragma once

#include <cstdint>
#include <vector>

namespace zklsim {

constexpr int kChannels = 4;
constexpr int kBlockSize = 32;   // parameter block of one channel, from 32 x (channel - 1)
constexpr int kRangeBase = 128;  // six range registers per channel, in hundredths
constexpr int kRegOutputs = 152;
constexpr int kRegTrOffset = 153;
constexpr int kRegLine = 154;
constexpr int kRegAddress = 155;
constexpr int kRegStatus = 196;
constexpr int kRegTr = 206;
constexpr int kAlarmBase = 207;  // six registers per alarm, then 231..234 shared
constexpr int kRegOptions = 235;
constexpr int kRegVersion = 0x1F00;
constexpr int kRegInit = 0x2000;
constexpr int kRegSerialLow = 0x2001;
constexpr int kRegSerialHigh = 0x2002;
constexpr int kRegSerialShown = 198;  // 198/199 show what 0x2001/0x2002 received

// Parameter offsets the module itself looks at.
enum ParamOffset {
    kSV = 0,
    kHOP = 5,
    kRUN = 6,
    kPB = 7,
    kTYPE = 13,
    kDP = 18,
    kPVOF = 24,
    kPVSE = 25,
    kOPCT = 27,
    kOPHL = 30,
    kOPLL = 31
};

inline int ParamReg(int channel, int offset) {
    return kBlockSize * (channel - 1) + offset;
}
inline int PvReg(int channel) {
    return 156 + 10 * (channel - 1);
}
inline int AuxReg(int channel) {
    return 157 + 10 * (channel - 1);
}
inline int AdReg(int channel) {
    return 164 + 10 * (channel - 1);
}
inline int RangeReg(int channel, int k) {
    return kRangeBase + 6 * (channel - 1) + k;
}
// Calibration register of a point 1..8 of a channel: 0x2003..0x200A plus the channel offset.
int CalibrationReg(int channel, int point);
// Channel (1..4) and point (1..8) of a calibration register; false for any other register.
bool CalibrationPoint(int address, int* channel, int* point);

enum class Access { kNone, kReadOnly, kReadWrite };
Access RegisterAccess(int address);

// A store with one slot per Modbus address; only held addresses mean anything.
using RegisterFile = std::vector<uint16_t>;

struct Identity {
    int address;
    int lineCode;
    int hardware;
    int firmware;
};

// Every register as a new module has it.
void LoadAllDefaults(RegisterFile* regs, const Identity& id);
// What an initialisation (0 into 0x2000) restores: the four parameter blocks and the alarms.
void LoadParameterDefaults(RegisterFile* regs);

}  // namespace zklsim
