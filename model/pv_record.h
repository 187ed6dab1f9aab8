// The hourly PV record files: "ZKL_PV_<yyyy>-<mm>-<dd>_<hh>.txt" in a record folder, a header
// line, then one "hh:mm:ss<TAB>PV1<TAB>..PV4<TAB>OK|NG<TAB>" line per cycle of the four
// channels. The PV monitor and the logger write them through here alike.
#pragma once

#include <string>

struct RecordTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "ZKL_PV_2027-01-03_14.txt" for any time in that hour.
std::string Record_File_Name(const RecordTime& t);
// "TIME\tPV-CH1\t...\tPV-CH4\t\n".
std::string Record_Header(void);
// The line of one cycle: its time, the four PV texts as shown, OK or NG.
std::string Record_Line(const RecordTime& t, const std::string pv[4], bool ok);

// Appends the line of one cycle to the file of its hour in dir; the folder is made when missing
// and the file gets its header first when it lacks one (lines already there are kept after it).
// A line that cannot be written whole is taken back, so the next one never runs into it.
// 1, or -1 with the reason in *why (when not null).
int Record_Append(const std::string& dir, const RecordTime& t, const std::string pv[4], bool ok,
                  std::string* why);
