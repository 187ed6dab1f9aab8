// zkl-sim as a child process serving a simulated module on a pty: started with its options,
// ready once it has printed its ready line, stopped by its pid.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "sim/zkl_sim.h"

class SimProcess {
  public:
    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() { stop(); }

    // Starts `exe` with `args` and waits up to `readySeconds` for the line "zkl-sim ready ...".
    // 0 on success; negative with *error saying what went wrong.
    int start(const std::string& exe, const std::vector<std::string>& args, double readySeconds,
              std::string* error);
    // SIGTERM to the child and waits for it; harmless when it is not running.
    void stop();
    bool running() const { return pid_ > 0; }
    // The ready line, without its end: "zkl-sim ready on tcp://127.0.0.1:40123".
    const std::string& readyLine() const { return ready_; }
    // The TCP port a `--tcp` simulator serves, from its ready line; 0 for a pty.
    int tcpPort() const;

  private:
    pid_t pid_ = -1;
    int out_ = -1;  // read end of the child's stdout
    std::string ready_;
};

// zkl-sim options for a module of this configuration serving these faults, linked at `link`.
std::vector<std::string> SimArgs(const std::string& link, const zklsim::Config& config,
                                 const zklsim::Faults& faults);
// The same served over TCP on 127.0.0.1 at `port` (0: a free port).
std::vector<std::string> SimTcpArgs(int port, const zklsim::Config& config,
                                    const zklsim::Faults& faults);
