// zkl-sim's front end: the module served on a pseudo-terminal in real time.
#pragma once

#include "sim/sim_options.h"

namespace zklsim {

// Runs until SIGINT, SIGTERM or SIGHUP; 0 then, non-zero (with a message on stderr) when the
// pty or the link cannot be set up.
int RunPtyServer(const SimOptions& options);

}  // namespace zklsim
