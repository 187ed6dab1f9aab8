// The command line of zkl-config. Every option is a plain switch: none takes a value, so nothing
// from the command line names a file, a device or a program. Arguments that are not ours go on
// to Qt (-platform, -style, ...).
#pragma once

struct StartOptions {
    bool help = false;     // --help: the options, then exit
    bool version = false;  // --version
    bool paths = false;    // --paths: where this run keeps its files, then exit
    bool connect = false;  // --connect: press "Connect" once the start-up restore is done
    bool pvLog = false;    // --pv-log: "File / PV log" on from the start
};

StartOptions Parse_Start_Options(int argc, char** argv);
// The text of --help.
const char* Start_Options_Usage(void);
