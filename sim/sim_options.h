// Command line of zkl-sim.
#pragma once

#include <string>
#include <vector>

#include "sim/zkl_sim.h"

namespace zklsim {

struct SimOptions {
    std::string link;     // symlink made to point at the pty
    std::string logPath;  // requests appended here; empty: none
    Config config;
    Faults faults;
    std::vector<int> openInputs;  // channels whose input reads open
    bool help = false;
};

// 0 on success; negative with *error naming the option and what is wrong.
int ParseSimOptions(int argc, const char* const* argv, SimOptions* options, std::string* error);
const char* SimUsage();

}  // namespace zklsim
