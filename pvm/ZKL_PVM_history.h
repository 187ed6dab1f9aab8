// The PV trend's readings as rows: read back from the hourly record files, kept from the live
// cycles, and written out as CSV.
#pragma once

#include <string>
#include <vector>

// One completed polling cycle: when (ms since the epoch), the four PV texts as shown ("OPEN",
// "RxNG" or the number in the channel's format) and the cycle's outcome ("OK" / "NG").
struct PVM_Trend_Row {
    long long ms = 0;
    std::string pv[4];
    std::string cycle;
};

// The rows of the record files in dir whose time lies in from..to (ms, both included), oldest
// first. Files of other names and lines that are not record lines (the header, a line cut
// short) are passed over. The number of rows, or -1 when the folder cannot be read.
int PVM_Read_History(const std::string& dir, long long fromMs, long long toMs,
                     std::vector<PVM_Trend_Row>* rows);
// The days (yyyymmdd, newest first) that have a record file in dir.
std::vector<int> PVM_History_Days(const std::string& dir);
// Local midnight that starts the day yyyymmdd, in ms since the epoch; -1 for no such day.
long long PVM_Day_Start_Ms(int yyyymmdd);
// The day yyyymmdd of an instant, local time.
int PVM_Day_Of_Ms(long long ms);

// A PV text as a number (NaN for "OPEN", "RxNG" or anything else) and its decimals (-1 then).
double PVM_Text_Value(const std::string& text, int* decimals);
// A channel's status in a row: "OK" for a number, "OPEN", or "NG".
const char* PVM_Text_Status(const std::string& text);

// The rows as CSV: a header naming each column with its unit and decimals, then one line per
// row with the local time in ISO 8601 with its UTC offset, each channel's value and status and
// the cycle's outcome. Lines end in CR LF.
std::string PVM_CSV_Text(const std::vector<PVM_Trend_Row>& rows);
// "2027-01-03T14:07:31+01:00" for an instant, local time.
std::string PVM_ISO_Time(long long ms);
