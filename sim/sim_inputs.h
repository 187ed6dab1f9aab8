// What the inputs of a channel give: the AD count of a signal for the channel's input type, and
// the signal the simulated ovens put on an input of each type.
#pragma once

namespace zklsim {

// The signal of a transmitter spanning 0..1000 deg C for types 2 (4..20 mA), 3 (0..50 mV) and
// 4 (0..10 V); the temperature itself for any other type.
double OvenSignal(int type, double temp);

}  // namespace zklsim
