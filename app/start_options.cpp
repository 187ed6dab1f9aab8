/*
 * Turns the command line into independent flags and holds the help text describing them; it
 * neither prints nor exits, so acting on the flags is the caller's job.
 */
#include "app/start_options.h"

#include <cstring>

// Arguments are compared whole and case-sensitively, from index 1 to skip the program name.
// Unmatched ones are passed over without an error and argv stays unchanged, so "--connect -style
// fusion" sets only connect and leaves the rest for Qt.
StartOptions Parse_Start_Options(int argc, char** argv) {
    StartOptions o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h"))
            o.help = true;
        else if (!std::strcmp(a, "--version"))
            o.version = true;
        else if (!std::strcmp(a, "--paths"))
            o.paths = true;
        else if (!std::strcmp(a, "--connect"))
            o.connect = true;
        else if (!std::strcmp(a, "--pv-log"))
            o.pvLog = true;
    }
    // Several flags can be set together, as with "--help --paths"; which one wins is not decided
    // here.
    return o;
}

// Returns a string literal, which the caller must not free. A new switch needs adding both here
// and in the parser, as nothing links the two.
const char* Start_Options_Usage(void) {
    return "Usage: zkl-config [--connect] [--pv-log] [Qt options]\n"
           "       zkl-config --paths | --help | --version\n"
           "\n"
           "Finds a ZKL temperature controller module on a serial port, shows and logs its\n"
           "four PVs, and reads and writes its settings over Modbus RTU.\n"
           "\n"
           "  --connect   press \"Connect\" once the saved port settings are restored: a direct\n"
           "              check of the module or a scan, as the saved scan type says\n"
           "  --pv-log    record every PV cycle from the start (\"File / PV log\")\n"
           "  --paths     print where this run keeps its settings, logs and PV records\n"
           "  --help      print this text\n"
           "  --version   print the version\n"
           "\n"
           "Started from a folder it may write (a build's stage, a portable copy) the tool keeps\n"
           "its files beside itself; installed, it keeps them in $XDG_CONFIG_HOME/zkl-config,\n"
           "$XDG_STATE_HOME/zkl-config and $XDG_DATA_HOME/zkl-config/Record.\n";
}
