// One module's reading as the logger records and publishes it: its time on the wall clock, the
// four channels' PV, DP, aux and status.
#pragma once

#include <ctime>
#include <string>

#include "model/bus_poll.h"
#include "model/pv_record.h"

struct ChannelReading {
    bool read = false;  // PV and DP read this turn
    int raw = 0;        // PV register
    int dp = 0;
    bool aux_read = false;
    int aux = 0;  // tenths
};

struct ModuleReading {
    int address = 0;
    std::string key;  // topic level: the serial number, else the address
    long seq = 0;     // readings of this module in this run, from 1
    double wall = 0;  // seconds since the epoch
    bool ok = false;  // every channel read
    ChannelReading ch[4];
};

// The wall clock, which moves with the tool's clock (so a virtual day is a day of records);
// started at the first reading when not before.
void Log_Clock_Start(void);
double Log_Wall_Now(void);
// Local time of a wall-clock reading, for the record files.
RecordTime Log_Record_Time(double wall);
// "2027-01-03T14:30:05.250+01:00".
std::string Log_Iso_Time(double wall);

// The topic level of a module: its serial number made safe for a topic ("24-05-17-12"), or
// its address when the serial number is unknown or unset.
std::string Log_Module_Key(const Bus_Module& m);

// The reading of the turn Bus_Poll_Module just took, with the aux values read after it.
void Log_Take_Reading(const Bus_Module& m, ModuleReading* r);
// The PV texts of the record line: as the PV monitor shows them, "RxNG" where not read.
void Log_Record_Texts(const ModuleReading& r, std::string pv[4]);
// The JSON payload of channel n (1..4).
std::string Log_Payload(const ModuleReading& r, int n);
