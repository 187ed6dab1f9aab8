// zkl log: the headless logger. Polls one module or every module of the line, writes the hourly
// record files and, with a broker, publishes each reading over MQTT.
#pragma once

// argv[0] is "log"; the exit status of the run (0 success, 2 a bad command line or settings
// file, 3 a failure of the port, the record folder or the broker's login).
int zkl_log_main(int argc, char** argv);
// Asks a zkl_log_main running in this process to end as SIGTERM does (for tests).
void zkl_log_request_stop(void);
