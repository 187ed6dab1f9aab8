// Command line of zkl-sim.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/zkl_sim.h"

namespace zklsim {

struct SimOptions {
    std::string link;      // symlink made to point at the pty
    int tcpPort = -1;      // >= 0: served over TCP on 127.0.0.1 at this port instead (0: any)
    bool rfc2217 = false;  // over TCP: Telnet with COM-port control instead of raw frames
    std::string logPath;   // requests appended here; empty: none
    Config config;
    Faults faults;
    std::vector<int> openInputs;                            // channels whose input reads open
    std::vector<std::pair<int, uint16_t>> pvs;              // channel, raw PV it reads
    std::vector<std::pair<int, double>> inputs;             // channel, signal at its input
    std::optional<int> rawTr;                               // tenths
    std::optional<uint16_t> status;                         // register 196
    std::optional<std::pair<uint16_t, uint16_t>> versions;  // registers 200 and 203
    bool help = false;
};

// A targeted fault as the --fail option spells it ("6:153:exc4@2"), and back; false when the
// text is not one.
bool ParseFaultSpec(const std::string& text, TargetedFault* fault);
std::string FaultSpec(const TargetedFault& fault);

// 0 on success; negative with *error naming the option and what is wrong.
int ParseSimOptions(int argc, const char* const* argv, SimOptions* options, std::string* error);
const char* SimUsage();

}  // namespace zklsim
