// Where this run keeps its working files, and where it finds its panel and help files.
//
// Portable (the default, and a program folder the user may write, such as the build's stage or
// a copy on a USB stick): the working files in the working directory (the program's bin/), the
// PV records in ../Record, the panels in ../ui and the help in ../help.
// Per user (an installed program, or a program folder the user may not write): the same file
// names, settings in $XDG_CONFIG_HOME/zkl-config, logs in $XDG_STATE_HOME/zkl-config, PV records
// in $XDG_DATA_HOME/zkl-config/Record; panels and help beside the program in ../share/zkl-config
// when installed, ../ui and ../help otherwise.
#pragma once

#include <string>

struct WorkDirs {
    bool perUser = false;
    std::string settings;  // state files, the COM map; "" (the working directory) when portable
    std::string logs;      // records of the last exchange, of reads and writes, of the inventory
    std::string records;   // PV record files
    std::string programFiles;  // holds ui/ and help/
};

// Reads a variable of the environment; nullptr when unset.
using WorkEnvLookup = const char* (*)(const char* name);

// The folders for a program whose binary sits in programDir: per user when programDir/../share/
// zkl-config/ui exists (installed) or programDir is not writable. XDG variables that are unset,
// empty or relative fall back to their defaults under $HOME.
WorkDirs Work_Dirs_For(const std::string& programDir, bool programDirWritable, WorkEnvLookup env);

// Chooses the folders of this run for the program in programDir, creates them and, per user,
// makes the settings folder the working directory. 1 per user, 0 portable, -1 with the reason
// in *why when a folder cannot be made (the run goes on; writes there report their own failure).
int Work_Dirs_Setup(const std::string& programDir, std::string* why);
// The folders in force (portable until Work_Dirs_Setup chose otherwise).
const WorkDirs& Work_Dirs();
// Back to the portable folders, relative to the working directory.
void Work_Dirs_Reset(void);

// The path to open the working file `name` by: the bare name when portable; a name with a "/"
// is a path already and stays as it is.
std::string Work_File_Path(const char* name);
// The PV record folder: "../Record" when portable.
std::string Record_Dir_Path();
// A panel or help file by its path below the program files ("ui/UART.uir"): "../ui/UART.uir"
// when portable.
std::string Program_File_Path(const std::string& relative);
// Where the files are, one "<what>: <folder>" line each, for the user.
std::string Work_Dirs_Text(const WorkDirs& dirs);
