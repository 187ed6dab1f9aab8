/*
 * Turns input signals into AD counts and keeps the measured registers current. A refresh advances
 * the ovens first and then lays the pinned values over the registers, so a pin wins over the
 * model.
 */
#include "sim/sim_inputs.h"

#include <algorithm>
#include <cmath>

#include "sim/sim_core.h"

namespace zklsim {

namespace {

constexpr double kAdNoise = 1.0;  // counts, standard deviation
constexpr double kTrNoise = 0.3;  // tenths

int16_t Signed(uint16_t v) {
    return static_cast<int16_t>(v);
}

}  // namespace

// Type 2 at 12 mA gives 1000 * 12 = 12000 counts; a type without its own scale gives 1500 at 25.
// The upper clamp stops at 32766 because 32767 is what an open input reads.
int16_t AdCountFor(int type, double signal) {
    double count = 1000.0 + 20.0 * signal;
    if (type == 2) count = 1000.0 * signal;
    if (type == 3) count = 500.0 * signal;
    if (type == 4) count = 2500.0 * signal;
    return static_cast<int16_t>(std::lround(std::clamp(count, -32768.0, 32766.0)));
}

double OvenSignal(int type, double temp) {
    if (type == 2) return 4.0 + 16.0 * temp / 1000.0;
    if (type == 3) return 50.0 * temp / 1000.0;
    if (type == 4) return 10.0 * temp / 1000.0;
    return temp;
}

void CoreRefresh(Core* core, double now) {
    if (core->config.thermal) ThermalAdvance(&core->thermal, &core->regs, now, core->config.quiet);
    CoreApplyPins(core, core->config.thermal && !core->config.quiet);
}

void CoreApplyPins(Core* core, bool noisy) {
    RegisterFile& r = core->regs;
    std::normal_distribution<double> noise(0.0, 1.0);
    const Pins& p = core->pins;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (p.pv[ch - 1]) r[PvReg(ch)] = *p.pv[ch - 1];
        if (p.input[ch - 1]) {
            const double jitter = noisy ? kAdNoise * noise(core->noise) : 0.0;
            // TYPE is read on every call, so a pinned signal is rescaled after the type changes.
            const int type = r[ParamReg(ch, kTYPE)];
            const double count = AdCountFor(type, *p.input[ch - 1]) + jitter;
            // Clamped again because the jitter may push a count at the limit past it.
            r[AdReg(ch)] = static_cast<uint16_t>(
                static_cast<int16_t>(std::lround(std::clamp(count, -32768.0, 32766.0))));
        }
    }
    if (p.rawTr) {
        const double jitter = noisy ? kTrNoise * noise(core->noise) : 0.0;
        // The offset register is signed: raw 250 with offset 0xFFF6 (-10) gives 240. A negative
        // sum is stored as 0.
        const double tr = *p.rawTr + jitter + Signed(r[kRegTrOffset]);
        r[kRegTr] = static_cast<uint16_t>(std::lround(std::clamp(tr, 0.0, 65535.0)));
    }
    if (p.status) r[kRegStatus] = *p.status;
}

}  // namespace zklsim
