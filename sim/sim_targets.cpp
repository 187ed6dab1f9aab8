// Targeted faults: which requests they aim at and how they fail them.
#include "sim/sim_registers.h"
#include "sim/zkl_sim.h"

namespace zklsim {

namespace {

// A last below first means one register: 153 and 0 aim at 153 alone.
TargetedFault Aimed(int function, int first, int last) {
    TargetedFault t;
    t.function = function;
    t.first = first;
    t.last = last < first ? first : last;
    return t;
}

}  // namespace

// Returns a changed copy, so calls chain: FailWrite(153, 153).withException(4).onlyNth(2) answers
// the second such write with exception 4. Of several kinds, the last one set holds.
TargetedFault TargetedFault::withException(int code) const {
    TargetedFault t = *this;
    t.kind = FaultKind::kException;
    t.exceptionCode = code;
    return t;
}

TargetedFault TargetedFault::withBadCrc() const {
    TargetedFault t = *this;
    t.kind = FaultKind::kBadCrc;
    return t;
}

TargetedFault TargetedFault::withLostAnswer() const {
    TargetedFault t = *this;
    t.kind = FaultKind::kLostAnswer;
    return t;
}

TargetedFault TargetedFault::withLateAnswer(double seconds) const {
    TargetedFault t = *this;
    t.kind = FaultKind::kLate;
    t.lateSeconds = seconds;
    return t;
}

// Counts matching requests from 1; 0 strikes at every match.
TargetedFault TargetedFault::onlyNth(int k) const {
    TargetedFault t = *this;
    t.nth = k;
    return t;
}

TargetedFault FailWrite(int first, int last) {
    return Aimed(6, first, last);
}

TargetedFault FailRead(int first, int last) {
    return Aimed(3, first, last);
}

// Channel 2 covers registers 32 to 63. Function 0 matches both reads and writes.
TargetedFault FailChannelBlock(int channel, int function) {
    return Aimed(function, ParamReg(channel, 0), ParamReg(channel, kBlockSize - 1));
}

}  // namespace zklsim
