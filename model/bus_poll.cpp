#include "model/bus_poll.h"

#include <algorithm>

#include "modbus/Modbus.h"
#include "model/registers.h"
#include "platform/rs232.h"

namespace {

// The port's time-out outside a survey.
constexpr double kPortTimeout = 1.0;
// Wrong CRCs in a row from one address that point at two modules answering together.
constexpr long kCollisionCrcErrors = 2;

int read_one(int slave, int reg, int* value, float wait = kBus_Wait) {
    return Mobus_RW_datas(slave, MB_READ_HOLDING, reg, 1, wait, value);
}

void note_failure(Bus_Module* m, int r) {
    if (r == -2) ++m->crc_errors;
    m->why = Mobus_Last_Error_Text();
}

}  // namespace

int Bus_Survey_Address(int address, double timeout, Bus_Module* found) {
    const double quiet = Mobus_Quiet_Seconds();
    // A port that is not open (or has gone) refuses its time-out: nothing to survey.
    const int port = SetComTime(gvCOM, timeout);
    if (port < 0) return port;
    // No quiet time after a silent address: nobody was there to answer late. A late answer of
    // a slow module is flushed before the next request, or refused there by the answer check
    // (it names another slave), so it is never taken for another address's.
    Mobus_Set_Quiet_Seconds(0);
    int value = 0;
    // No pause: the answer is read as soon as it is complete.
    int r = Mobus_RW_datas(address, MB_READ_HOLDING, REG_VERSION, 1, 0.0f, &value);
    int result = 0;
    if (r >= 0) {
        *found = Bus_Module();
        found->address = address;
        found->version.hw = Version_HW(value);
        found->version.fw = Version_FW(value);
        int w[2] = {0, 0};
        const int sn = Mobus_RW_datas(address, MB_READ_HOLDING, REG_SN_SHOWN(1), 2, 0.0f, w);
        if (sn >= 0) found->serial = Serial_Number_Text(w[0], w[1]);
        result = 1;
        // Two modules of one kind give the same version answer, which comes through whole; their
        // serial numbers differ, and those answers collide.
        if (sn == -2) {
            found->crc_errors = 1;
            found->collided = true;
            found->why = Mobus_Last_Error_Text();
            result = 2;
        }
    } else if (r == -2) {
        // A frame of the right length with a wrong CRC where one module would answer cleanly:
        // most likely two modules at this address answering together.
        *found = Bus_Module();
        found->address = address;
        found->crc_errors = 1;
        found->collided = true;
        found->why = Mobus_Last_Error_Text();
        result = 2;
    }
    Mobus_Set_Quiet_Seconds(quiet);
    SetComTime(gvCOM, kPortTimeout);
    return result;
}

int Bus_Poll_Module(Bus_Module* m) {
    ++m->turns;
    m->ok = false;
    for (bool& read : m->pv_read) read = false;
    m->tr_read = false;
    int r = 1;
    for (int ch = 1; ch <= 4 && !m->dp_known; ++ch) {
        if ((r = read_one(m->address, REG_DP(ch), &m->dp[ch - 1])) < 0) break;
        if (ch == 4) m->dp_known = true;
    }
    for (int ch = 1; ch <= 4 && r >= 0; ++ch) {
        int value = 0;
        if ((r = read_one(m->address, REG_PV(ch), &value)) < 0) break;
        m->pv[ch - 1] = static_cast<int16_t>(value);
        m->pv_read[ch - 1] = true;
    }
    if (r >= 0 && (r = read_one(m->address, REG_TR, &m->tr)) >= 0) m->tr_read = true;
    if (r < 0) {
        note_failure(m, r);
        m->dp_known = false;  // it may have been set up anew meanwhile
        ++m->failures;
        m->skip = std::min(1 << std::min(m->failures - 1, 3), kBus_Max_Skip);
        return r;
    }
    m->ok = true;
    m->failures = 0;
    m->skip = 0;
    m->crc_errors = 0;
    m->why.clear();
    return 1;
}

namespace {

// Moves to the next module; true when that wrapped round to the first.
bool advance(Bus_Queue* q) {
    if (++q->next < q->modules.size()) return false;
    q->next = 0;
    ++q->rounds;
    return true;
}

}  // namespace

int Bus_Queue_Turn(Bus_Queue* q, int* index, bool* round_done) {
    if (round_done) *round_done = false;
    if (q->modules.empty()) return 0;
    if (q->next >= q->modules.size()) q->next = 0;
    // Modules in their back-off pass their turn; every skip counts down, so some module is
    // asked within kBus_Max_Skip + 1 rounds.
    while (q->modules[q->next].skip > 0) {
        --q->modules[q->next].skip;
        advance(q);
    }
    const size_t at = q->next;
    if (index) *index = static_cast<int>(at);
    const int r = Bus_Poll_Module(&q->modules[at]);
    bool wrapped = advance(q);
    // The rest of the round passes too when all of it is in its back-off: the round ends here.
    while (!wrapped && q->modules[q->next].skip > 0) {
        --q->modules[q->next].skip;
        wrapped = advance(q);
    }
    if (round_done) *round_done = wrapped;
    return r;
}

bool Bus_Collision_Suspected(const Bus_Module& m) {
    return m.collided || m.crc_errors >= kCollisionCrcErrors;
}
