// zkl-sim: a simulated ZKL module on a pseudo-terminal or a TCP port, for demonstrations and for
// checking the tool against an independent slave.
#include <cstdio>

#include "sim/sim_options.h"
#include "sim/sim_pty.h"
#include "sim/sim_tcp.h"

int main(int argc, char** argv) {
    zklsim::SimOptions options;
    std::string error;
    if (zklsim::ParseSimOptions(argc, argv, &options, &error) < 0) {
        std::fprintf(stderr, "zkl-sim: %s\n%s", error.c_str(), zklsim::SimUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(zklsim::SimUsage(), stdout);
        return 0;
    }
    return options.tcpPort >= 0 ? zklsim::RunTcpServer(options) : zklsim::RunPtyServer(options);
}
