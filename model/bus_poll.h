// Several modules on one RS-485 line, each at its own slave address, all reached through the
// one open port gvCOM: the survey that finds them and the queue that asks them in turn. Every
// request names its module's address itself; gvID (the address of the PV monitor and the
// configuration panel) is left alone.
#pragma once

#include <string>
#include <vector>

#include "model/identity.h"

// A module found on the line and what its latest turn read.
struct Bus_Module {
    int address = 0;
    ModuleVersion version;
    std::string serial;  // Serial_Number_Text, or "" when it could not be read
    int dp[4] = {0, 0, 0, 0};
    bool dp_known = false;  // read once, again after a failure
    int pv[4] = {0, 0, 0, 0};
    bool pv_read[4] = {false, false, false, false};  // read on the latest turn
    int tr = 0;                                      // tenths
    bool tr_read = false;
    bool ok = false;        // the latest turn read everything
    int failures = 0;       // turns failed in a row
    int skip = 0;           // turns of its own still to be passed over (the back-off)
    long turns = 0;         // turns it was asked in
    long crc_errors = 0;    // answers with a wrong CRC: two modules at one address, or noise
    bool collided = false;  // the survey heard two answers at once at this address
    std::string why;        // why the latest turn failed, in the link's words
};

// Longest back-off: a silent module is asked at least every kBus_Max_Skip + 1 rounds, and costs
// at most one time-out each time.
inline constexpr int kBus_Max_Skip = 8;
// The pause after each request, as the PV monitor's reads have it.
inline constexpr float kBus_Wait = 0.1f;
// Addresses a survey asks.
inline constexpr int kBus_First_Address = 1;
inline constexpr int kBus_Last_Address = 247;

// One address of a survey: the version register with the port's time-out set to `timeout`
// seconds; a module that answers then gives its serial number at the same short time-out.
// 1 with *found filled for a module that answered (whatever its hardware code), 2 for an answer
// with a wrong CRC (*found names the address: two modules there answering together, most
// likely), 0 for silence or another garbled answer, negative when the port itself failed. The
// port's time-out and the link's quiet time are put back before it returns.
int Bus_Survey_Address(int address, double timeout, Bus_Module* found);

// One turn of one module: the DPs when not known, the four PVs and Tr, each with kBus_Wait.
// Stops at the first failing request, so a silent module costs one time-out. 1 when all was
// read, negative (the failing transaction's result) otherwise.
int Bus_Poll_Module(Bus_Module* module);

// The modules of the line, asked in turn: a round asks each once, except a module in its
// back-off, which passes its turn. A turn that fails doubles the back-off (1, 2, 4, 8 turns
// passed, then stays at kBus_Max_Skip); one that succeeds ends it.
struct Bus_Queue {
    std::vector<Bus_Module> modules;
    size_t next = 0;  // index of the module whose turn comes next
    long rounds = 0;  // rounds completed
};

// The next turn: the module asked, its index in *index, the result of Bus_Poll_Module; 0 when
// there is no module. *round_done (when not null) is set when the turn ended a round.
int Bus_Queue_Turn(Bus_Queue* queue, int* index, bool* round_done);

// Whether a module shows a collision: the survey heard one, or its latest answers came with
// wrong CRCs (two modules reading alike answer alike, so a turn may still go through).
bool Bus_Collision_Suspected(const Bus_Module& module);
