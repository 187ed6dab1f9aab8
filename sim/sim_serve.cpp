// The slave side of one Modbus RTU exchange: check the request, carry it out, shape the answer
// by the faults asked for, and time it on the line.
#include <algorithm>
#include <cstdio>

#include "sim/sim_core.h"
#include "sim/sim_crc.h"

namespace zklsim {

namespace {

// Modbus exception codes, sent as the third byte of an exception answer.
enum ExceptionCode { kBadFunction = 1, kBadAddress = 2, kBadValue = 3 };

// Keeps the byte count in one byte: 125 registers make 250 bytes.
constexpr int kMaxReadCount = 125;

// Uses up one serving of a fault; a negative count never runs out.
bool Take(int* count) {
    // A count of 2 serves twice and then rests at 0; -1 is never decremented, so it serves
    // forever.
    if (*count == 0) return false;
    if (*count > 0) --*count;
    return true;
}

// Five bytes: slave, function with its top bit set (3 becomes 0x83, 6 becomes 0x86), code, CRC.
// Callers tell a refusal from a normal answer by that bit in answer[1].
std::vector<uint8_t> ExceptionAnswer(const std::vector<uint8_t>& request, int code) {
    std::vector<uint8_t> answer = {request[0], static_cast<uint8_t>(request[1] | 0x80),
                                   static_cast<uint8_t>(code)};
    AppendCrc(&answer);
    return answer;
}

// Answers all of the range or none of it. The count is judged before the addresses, so a bad count
// gets exception 3 even at an address that is not held.
std::vector<uint8_t> ReadHolding(const Core& core, const std::vector<uint8_t>& request, int start,
                                 int count) {
    if (count < 1 || count > kMaxReadCount) return ExceptionAnswer(request, kBadValue);
    if (start + count > 0x10000) return ExceptionAnswer(request, kBadAddress);
    for (int a = start; a < start + count; ++a) {
        // One gap refuses the whole read: 3 registers from 156 fail because 158 is not held, while
        // 2 from 156 succeed.
        if (RegisterAccess(a) == Access::kNone) return ExceptionAnswer(request, kBadAddress);
    }
    std::vector<uint8_t> answer = {request[0], request[1], static_cast<uint8_t>(2 * count)};
    for (int a = start; a < start + count; ++a) {
        const uint16_t v = CoreValue(core, a);
        answer.push_back(static_cast<uint8_t>(v >> 8));
        answer.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    AppendCrc(&answer);
    return answer;
}

// Values the module refuses (exception 3) although the register takes writes.
bool ValueAccepted(int address, uint16_t value) {
    // CoreReceive ignores every request while LineFromCode cannot decode this register, so a bad
    // code stored here would cut the master off.
    if (address == kRegLine) return value <= 15;
    if (address == kRegAddress) return value >= 1 && value <= 254;
    if (address == kRegInit) return value == 0;
    return true;
}

// Both checks come before the first store, so a refused write changes no register and leaves
// carriedOut unset. Success returns the request itself, which is the normal answer to function 6.
std::vector<uint8_t> WriteSingle(Core* core, const std::vector<uint8_t>& request, int address,
                                 uint16_t value, double now, Request* log) {
    if (RegisterAccess(address) != Access::kReadWrite) return ExceptionAnswer(request, kBadAddress);
    if (!ValueAccepted(address, value)) return ExceptionAnswer(request, kBadValue);
    RegisterFile& r = core->regs;
    if (address == kRegInit) {
        // The written 0 is not stored; it only triggers the reload. Ranges, line setting and slave
        // address keep their values, so the master can go on talking.
        LoadParameterDefaults(&r);
    } else {
        r[address] = value;
        if (address == kRegSerialLow) r[kRegSerialShown] = value;
        if (address == kRegSerialHigh) r[kRegSerialShown + 1] = value;
    }
    log->carriedOut = true;
    int channel = 0;
    int point = 0;
    if (CalibrationPoint(address, &channel, &point)) {
        // Taken before CoreApplyPins below, so the record holds the AD value as it stood when the
        // calibration write arrived, read as signed.
        const auto ad = static_cast<int16_t>(CoreValue(*core, AdReg(channel)));
        core->calibrations.push_back(
            CalibrationWrite{now, channel, point, address, value, r[ParamReg(channel, kTYPE)], ad});
        while (core->calibrations.size() > core->config.logCapacity) core->calibrations.pop_front();
    }
    // A new TYPE or Tr offset shows in the measured registers at once.
    CoreApplyPins(core, false);
    // A new address or line setting holds from the next request on; this echo has already
    // been timed on the old line by the caller.
    return request;
}

// Needs at least two bytes, which CoreReceive ensures. The function is checked before the length,
// so an unknown function gets exception 1 at any length, and a 3 or 6 that is not 8 bytes gets
// exception 3.
std::vector<uint8_t> Execute(Core* core, const std::vector<uint8_t>& request, double now,
                             Request* log) {
    const int function = request[1];
    if (function != 3 && function != 6) return ExceptionAnswer(request, kBadFunction);
    if (request.size() != 8) return ExceptionAnswer(request, kBadValue);
    const int word1 = (request[2] << 8) | request[3];
    const int word2 = (request[4] << 8) | request[5];
    if (function == 6)
        return WriteSingle(core, request, word1, static_cast<uint16_t>(word2), now, log);
    std::vector<uint8_t> answer = ReadHolding(*core, request, word1, word2);
    log->carriedOut = (answer[1] & 0x80) == 0;
    return answer;
}

// Several faults can shape one answer; their names join in the order applied, such as
// "wrong-echo+short".
void NoteFault(Request* log, const char* name) {
    log->outcome = Outcome::kFault;
    if (!log->fault.empty()) log->fault += '+';
    log->fault += name;
}

// Counts the request against every targeted fault it matches; the first one whose turn it is
// strikes.
TargetedFault* Strike(Core* core, const std::vector<uint8_t>& request) {
    if (request.size() != 8 || (request[1] != 3 && request[1] != 6)) return nullptr;
    const int function = request[1];
    const int word1 = (request[2] << 8) | request[3];
    const int word2 = (request[4] << 8) | request[5];
    // Last register touched. A read of 10 from 150 ends at 159 and so hits a fault aimed at 153; a
    // count of 0 is treated as 1.
    const int high = function == 3 ? word1 + std::max(word2, 1) - 1 : word1;
    TargetedFault* struck = nullptr;
    for (TargetedFault& t : core->faults.targeted) {
        if (t.function != 0 && t.function != function) continue;
        if (high < t.first || word1 > std::max(t.first, t.last)) continue;
        // Counted before the comparison, so nth starts at 1, and still counted when an earlier
        // fault has struck; the loop must not stop early, or later faults would lose count.
        ++t.matched;
        if (!struck && (t.nth == 0 || t.matched == t.nth)) struck = &t;
    }
    if (struck) ++struck->struck;
    return struck;
}

// Only some kinds carry the request out: a write is stored for a lost, bad-CRC or late answer, but
// not for no answer or an exception. An empty return means silence.
std::vector<uint8_t> ServeTargeted(Core* core, const std::vector<uint8_t>& request,
                                   const TargetedFault& t, double now, Request* log) {
    std::vector<uint8_t> answer;
    switch (t.kind) {
        case FaultKind::kNoAnswer:
            log->fault = "fail:none";
            log->outcome = Outcome::kDropped;
            break;
        case FaultKind::kLostAnswer:
            // The answer is thrown away but the registers have changed, so a master that repeats
            // the write does it twice.
            Execute(core, request, now, log);
            log->fault = "fail:lost";
            log->outcome = Outcome::kDropped;
            break;
        case FaultKind::kException:
            answer = ExceptionAnswer(request, t.exceptionCode);
            NoteFault(log, "fail:exc");
            break;
        case FaultKind::kBadCrc:
            answer = Execute(core, request, now, log);
            // Flips the first CRC byte. Even an exception answer has five bytes, so the index
            // holds.
            answer[answer.size() - 2] ^= 0xFF;
            NoteFault(log, "fail:crc");
            break;
        case FaultKind::kLate:
            // Only the name is noted here; CoreReceive hands lateSeconds to Schedule.
            answer = Execute(core, request, now, log);
            NoteFault(log, "fail:late");
            break;
    }
    return answer;
}

std::vector<uint8_t> Shape(Core* core, const std::vector<uint8_t>& request,
                           std::vector<uint8_t> answer, Request* log) {
    Faults& f = core->faults;
    // Reads and refused writes differ from the request, so they do not use up a wrongEcho.
    const bool echo = request[1] == 6 && answer == request;
    if (echo && Take(&f.wrongEcho)) {
        // Cuts the CRC off, flips the lowest bit of the value (250 comes back as 251) and signs it
        // again, so only comparing the echo reveals it. The register keeps the requested value.
        answer.resize(6);
        answer[5] ^= 0x01;
        AppendCrc(&answer);
        NoteFault(log, "wrong-echo");
    }
    if (Take(&f.garbage)) {
        // Drawn as int because the standard does not allow the distribution an 8-bit type. The
        // length stays, and a badCrc serving is saved for a later answer.
        std::uniform_int_distribution<int> byte(0, 255);
        for (uint8_t& b : answer) b = static_cast<uint8_t>(byte(core->rng));
        NoteFault(log, "garbage");
    } else if (Take(&f.badCrc)) {
        answer[answer.size() - 2] ^= 0xFF;
        NoteFault(log, "bad-crc");
    }
    if (Take(&f.shortAnswer)) {
        answer.pop_back();
        NoteFault(log, "short");
    }
    return answer;
}

// Times the answer on the line, `late` seconds after its usual time; the counted delay and split
// faults apply unless `plain`.
std::vector<Chunk> Schedule(Core* core, std::vector<uint8_t> answer, const LineSettings& line,
                            double now, bool plain, double late, Request* log) {
    Faults& f = core->faults;
    const double perChar = CharSeconds(line);
    double start = now + core->config.turnaround + late;
    const size_t n = answer.size();
    // Returns before the counted faults, so an unanswered request uses up no delay or split.
    if (n == 0) return {};
    if (!plain && Take(&f.delay)) {
        start += f.delaySeconds;
        NoteFault(log, "delay");
    }
    if (!plain && n >= 2 && Take(&f.split)) {
        NoteFault(log, "split");
        const size_t first = n / 2;
        // A chunk is due when its last character would be through. With 8 bytes at 1 ms each and a
        // 20 ms gap, the halves are due 4 ms and 28 ms after start.
        const double at1 = start + first * perChar;
        const double at2 = at1 + f.splitGapSeconds + (n - first) * perChar;
        return {Chunk{at1, std::vector<uint8_t>(answer.begin(), answer.begin() + first)},
                Chunk{at2, std::vector<uint8_t>(answer.begin() + first, answer.end())}};
    }
    return {Chunk{start + n * perChar, std::move(answer)}};
}

}  // namespace

// Upper-case pairs separated by spaces, such as "01 06 00 99"; buf just fits a space, two digits
// and the terminator.
std::string HexLine(const std::vector<uint8_t>& bytes) {
    std::string text;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += buf;
    }
    return text;
}

// heard goes on counting after old entries leave the log, so it can exceed log.size(). The file
// line is written before the move empties request.
void CoreLog(Core* core, Request request) {
    ++core->heard;
    if (!core->logPath.empty()) {
        if (FILE* f = std::fopen(core->logPath.c_str(), "a")) {
            std::fprintf(f, "%s\n", HexLine(request.frame).c_str());
            std::fclose(f);
        }
    }
    core->log.push_back(std::move(request));
    while (core->log.size() > core->config.logCapacity) core->log.pop_front();
}

// Requests turned away by the checks up to the slave address get no answer, no log entry and use
// up no fault.
std::vector<Chunk> CoreReceive(Core* core, const std::vector<uint8_t>& frame,
                               const LineSettings& line, double now) {
    if (core->silent) return {};
    // Copied before the request is carried out, so the answer to a write of register 154 is still
    // timed by the old setting.
    LineSettings own;
    if (!LineFromCode(core->regs[kRegLine], &own) || !SameLine(own, line)) return {};
    if (frame.size() < 4 || !CrcMatches(frame)) return {};
    if (frame[0] != core->regs[kRegAddress]) return {};  // another slave, or a broadcast
    Request log;
    log.at = now;
    log.slave = frame[0];
    log.function = frame[1];
    if (frame.size() >= 6) {
        log.address = (frame[2] << 8) | frame[3];
        log.word = (frame[4] << 8) | frame[5];
    }
    log.frame = frame;
    CoreRefresh(core, now);

    std::vector<uint8_t> answer;
    bool plain = false;
    double late = 0;
    // At most one branch serves a request. A targeted fault goes first and leaves the counted ones
    // untouched, and plain keeps Schedule from adding a delay or split.
    if (const TargetedFault* t = Strike(core, frame)) {
        answer = ServeTargeted(core, frame, *t, now, &log);
        plain = true;
        if (t->kind == FaultKind::kLate) late = t->lateSeconds;
    } else if (Take(&core->faults.drop)) {
        // A dropped request is as if never heard: nothing is carried out.
        log.outcome = Outcome::kDropped;
        log.fault = "drop";
    } else if (Take(&core->faults.exception)) {
        answer = ExceptionAnswer(frame, core->faults.exceptionCode);
        NoteFault(&log, "exception");
    } else {
        answer = Execute(core, frame, now, &log);
        // Set before Shape, whose faults overwrite it with kFault.
        if (answer[1] & 0x80) log.outcome = Outcome::kException;
        answer = Shape(core, frame, std::move(answer), &log);
    }
    std::vector<Chunk> chunks = Schedule(core, std::move(answer), own, now, plain, late, &log);
    // Logged after Schedule, which may still add "delay" or "split" to the fault.
    CoreLog(core, std::move(log));
    return chunks;
}

}  // namespace zklsim
