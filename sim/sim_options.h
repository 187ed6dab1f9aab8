// Command line of zkl-sim.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/zkl_sim.h"

namespace zklsim {

// One of several modules on the line (--module ADDR[:KEY=VALUE,...]); what it leaves unset
// comes from the other options.
struct ModuleSpec {
    int address = 1;
    std::optional<int> version;        // hw=0xHHLL
    std::optional<int> number;         // sn=N: running number of its serial number, 0..4095
    std::optional<double> turnaround;  // turnaround=MS, in seconds
    std::vector<int> openInputs;       // open=CH
    int drop = 0;                      // drop=N
    int badCrc = 0;                    // bad-crc=N
    bool silent = false;               // silent: on the line but not answering until revived
};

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
    std::vector<ModuleSpec> modules;                        // empty: the one module of --addr
    bool help = false;
};

// A --module value ("3:hw=0x150B,sn=17,silent"); false with *error when it is not one.
bool ParseModuleSpec(const std::string& text, ModuleSpec* spec, std::string* error);

// A targeted fault as the --fail option spells it ("6:153:exc4@2"), and back; false when the
// text is not one.
bool ParseFaultSpec(const std::string& text, TargetedFault* fault);
std::string FaultSpec(const TargetedFault& fault);

// 0 on success; negative with *error naming the option and what is wrong.
int ParseSimOptions(int argc, const char* const* argv, SimOptions* options, std::string* error);
const char* SimUsage();

}  // namespace zklsim
