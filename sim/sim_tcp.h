// zkl-sim's network front end: the module behind a serial device server in raw TCP mode.
#pragma once

#include "sim/sim_options.h"

namespace zklsim {

// Listens on 127.0.0.1 at options.tcpPort (0: a free port) and serves one master at a time; a
// new connection replaces the one before, as a restarted tool would find it. Runs until SIGINT,
// SIGTERM or SIGHUP; 0 then, non-zero (with a message on stderr) when it cannot listen. With
// options.rfc2217 it speaks RFC 2217: the master sets the line of its connection.
int RunTcpServer(const SimOptions& options);

}  // namespace zklsim
