// Everything one simulated module holds, and the Modbus slave that serves it. Module (the public
// face in zkl_sim.h) wraps one Core behind a mutex.
#pragma once

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/sim_registers.h"
#include "sim/sim_thermal.h"
#include "sim/zkl_sim.h"

namespace zklsim {

// What a test has pinned; each overrides the model until cleared.
struct Pins {
    std::optional<uint16_t> pv[kChannels];
    std::optional<double> input[kChannels];
    std::optional<int> rawTr;
    std::optional<uint16_t> status;
};

struct Core {
    Config config;
    RegisterFile regs;
    Thermal thermal;
    Faults faults;
    Pins pins;
    bool silent = false;  // hears nothing
    bool open[kChannels] = {false, false, false, false};  // input open: PV and AD read 32767
    std::deque<Request> log;                              // the last config.logCapacity requests
    size_t heard = 0;                                     // requests heard since the start
    std::deque<CalibrationWrite> calibrations;            // same bound as the log
    std::string logPath;                                  // requests also appended here
    std::mt19937 rng;                                     // garbage answers
    std::mt19937 noise;                                   // AD and Tr noise of pinned inputs
};

void CoreInit(Core* core, const Config& config);
// A register as a master reads it (open inputs override the measurement).
uint16_t CoreValue(const Core& core, int address);
// Brings the measured registers up to date at `now`: the ovens (when simulated), then what a
// test pinned, with noise unless the module is quiet.
void CoreRefresh(Core* core, double now);
// Applies only what a test pinned (the ovens stay where they are).
void CoreApplyPins(Core* core, bool noisy);
std::vector<Chunk> CoreReceive(Core* core, const std::vector<uint8_t>& frame,
                               const LineSettings& line, double now);
void CoreLog(Core* core, Request request);
std::string HexLine(const std::vector<uint8_t>& bytes);

}  // namespace zklsim
