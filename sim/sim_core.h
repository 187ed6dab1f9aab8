// Everything one simulated module holds, and the Modbus slave that serves it. Module (the public
// face in zkl_sim.h) wraps one Core behind a mutex.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "sim/sim_registers.h"
#include "sim/sim_thermal.h"
#include "sim/zkl_sim.h"

namespace zklsim {

struct Core {
    Config config;
    RegisterFile regs;
    Thermal thermal;
    Faults faults;
    bool open[kChannels] = {false, false, false, false};  // input open: PV and AD read 32767
    std::vector<std::string> log;                         // each request served, as hex text
    std::string logPath;                                  // also appended here when set
    std::mt19937 rng;                                     // garbage answers
};

void CoreInit(Core* core, const Config& config);
// A register as a master reads it (open inputs override the measurement).
uint16_t CoreValue(const Core& core, int address);
std::vector<Chunk> CoreReceive(Core* core, const std::vector<uint8_t>& frame,
                               const LineSettings& line, double now);
std::string HexLine(const std::vector<uint8_t>& bytes);

}  // namespace zklsim
