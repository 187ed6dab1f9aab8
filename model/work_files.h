// The working files, by name, in the folders of this run (platform/work_dirs.h): rewritten
// whole, read back whole. Failures go back to the caller, who decides where the reason is shown.
#pragma once

#include <string>
#include <vector>

#include "platform/work_dirs.h"  // Work_File_Path: where a working file of this run is

// Replaces the file whole with content, or leaves it as it was: the content goes to
// "<name>.tmp" beside it, is flushed to the disk and renamed over it. 0, or -1 with the reason
// in *why (when not null).
int Write_Work_File(const char* name, const std::string& content, std::string* why);
// The same without waiting for the disk, for a file rewritten at every step of a run of
// rewrites (the scan's line settings): readers still see the old content or the new, never a
// mix; Sync_Work_File flushes the last one when the run ends.
int Write_Work_File_Unsynced(const char* name, const std::string& content, std::string* why);
// Flushes a working file to the disk: 0, or -1 when it cannot be opened or flushed.
int Sync_Work_File(const char* name);
// The lines of a file: text up to each "\n", any length; text after the last "\n" is not a
// line. 0, or -1 (no lines) when the file cannot be opened.
int Read_Work_Lines(const char* name, std::vector<std::string>* lines);
// One "%d" number from the start of a file; 0, or -1 when the file is missing or holds none.
int Read_Work_Int(const char* name, int* value);

// "ZKL_ID.txt": the slave address restored at start, "%d\n".
int Write_Saved_Address(int id, std::string* why);
