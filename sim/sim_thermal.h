// A first-order oven per channel, so that the demonstration has something to watch: the output
// heats, the room cools, and the module's controller drives the output from SV and PV.
#pragma once

#include <random>

#include "sim/sim_registers.h"

namespace zklsim {

struct Thermal {
    double temp[kChannels];    // true temperature of each oven, deg C
    double output[kChannels];  // output of each channel, percent
    double last = 0.0;         // time the model was last advanced to
    bool started = false;      // false until the first request sets the time origin
    std::mt19937 rng;
};

constexpr double kRoomTemp = 25.0;

void ThermalInit(Thermal* model, unsigned seed);
// Runs the model up to `now` and writes PV, auxiliary value, AD count, status bits and Tr;
// `quiet` leaves out the noise.
void ThermalAdvance(Thermal* model, RegisterFile* regs, double now, bool quiet);

}  // namespace zklsim
