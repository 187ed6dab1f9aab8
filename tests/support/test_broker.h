// A mosquitto broker of a test's or benchmark's own, on a free port of 127.0.0.1, stopped by its
// pid.
#pragma once

#include <sys/types.h>

#include <string>

// A port of 127.0.0.1 nobody listens on at the moment of asking.
int Test_Free_Port(void);

// Starts mosquitto with its configuration in dir (anonymous clients, plus the lines of extra)
// on a free port and waits until it takes connections: its pid, with *port set; -1 when it
// did not come up within 4 s (it is stopped then).
pid_t Test_Broker_Start(const std::string& dir, const std::string& extra, int* port);

// Ends it with SIGTERM and waits for it.
void Test_Broker_Stop(pid_t pid);
