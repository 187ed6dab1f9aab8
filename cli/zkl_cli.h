// zkl, the command-line companion: module snapshots from a shell, on the device core alone.
#pragma once

#include <string>
#include <vector>

// Exit codes: success; a difference (compare) or a register that did not take (restore); a bad
// command line or file; a failure of the link, a write or a file.
enum { ZKL_EXIT_OK = 0, ZKL_EXIT_DIFFERS = 1, ZKL_EXIT_USAGE = 2, ZKL_EXIT_FAILED = 3 };

struct CliOptions {
    std::string verb;
    std::string port;        // --port: COMn (the COM map) or a device path or network port
    int addr = 1;            // --addr: slave address
    int line = 4;            // --line: line-setting code of the port (4: 9600 8N1)
    int mask = -1;           // --groups: -1 for the verb's default
    bool all_rows = false;   // --all: compare prints every register
    bool with_line = false;  // --with-line: restore the line setting and address too
    bool other_ok = false;   // --other-module: accept another hardware code or firmware
    bool write_all = false;  // --write-all: write registers that already hold the value
    bool undo = true;        // --no-undo: no history snapshot before a restore
    std::string csv = "provision.csv";  // --csv: provision's result lines
    int count = 0;       // --count: provision stops after this many modules (0: at end of input)
    bool quiet = false;  // --quiet: no progress on stderr
    double survey_timeout = 0.05;  // --timeout MS: survey's time-out per address
    std::vector<int> modules;      // --modules LIST: watch these addresses (default: survey)
    int cycles = 0;                // --cycles N: watch stops after N rounds (0: on Ctrl+C)
    bool csv_out = false;          // --format csv: survey and watch print CSV
    std::vector<std::string> files;
};

// The link: opens --port on --line and talks to --addr; 0, or -1 with the reason printed.
int Cli_open(const CliOptions& o);
void Cli_close(void);
// Reopens the port on a line-setting code: for a restore of the line group.
int Cli_reopen(int code);

int Cli_save(const CliOptions& o);
int Cli_compare(const CliOptions& o);
int Cli_restore(const CliOptions& o);
int Cli_undo(const CliOptions& o);
int Cli_provision(const CliOptions& o);
// Several modules on one line: the addresses 1..247 that answer, and every module's readings
// round after round through the one queue on the port.
int Cli_survey(const CliOptions& o);
int Cli_watch(const CliOptions& o);
