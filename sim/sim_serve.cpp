// The slave side of one Modbus RTU exchange: check the request, carry it out, shape the answer
// by the faults asked for, and time it on the line.
#include <cstdio>

#include "sim/sim_core.h"
#include "sim/sim_crc.h"

namespace zklsim {

namespace {

enum ExceptionCode { kBadFunction = 1, kBadAddress = 2, kBadValue = 3 };

constexpr int kMaxReadCount = 125;

// Uses up one serving of a fault; a negative count never runs out.
bool Take(int* count) {
    if (*count == 0) return false;
    if (*count > 0) --*count;
    return true;
}

std::vector<uint8_t> ExceptionAnswer(const std::vector<uint8_t>& request, int code) {
    std::vector<uint8_t> answer = {request[0], static_cast<uint8_t>(request[1] | 0x80),
                                   static_cast<uint8_t>(code)};
    AppendCrc(&answer);
    return answer;
}

std::vector<uint8_t> ReadHolding(const Core& core, const std::vector<uint8_t>& request, int start,
                                 int count) {
    if (count < 1 || count > kMaxReadCount) return ExceptionAnswer(request, kBadValue);
    if (start + count > 0x10000) return ExceptionAnswer(request, kBadAddress);
    for (int a = start; a < start + count; ++a) {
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
    if (address == kRegLine) return value <= 15;
    if (address == kRegAddress) return value >= 1 && value <= 254;
    if (address == kRegInit) return value == 0;
    return true;
}

std::vector<uint8_t> WriteSingle(Core* core, const std::vector<uint8_t>& request, int address,
                                 uint16_t value) {
    if (RegisterAccess(address) != Access::kReadWrite) return ExceptionAnswer(request, kBadAddress);
    if (!ValueAccepted(address, value)) return ExceptionAnswer(request, kBadValue);
    RegisterFile& r = core->regs;
    if (address == kRegInit) {
        LoadParameterDefaults(&r);
    } else {
        r[address] = value;
        if (address == kRegSerialLow) r[kRegSerialShown] = value;
        if (address == kRegSerialHigh) r[kRegSerialShown + 1] = value;
    }
    // A new address or line setting holds from the next request on; this echo has already
    // been timed on the old line by the caller.
    return request;
}

std::vector<uint8_t> Execute(Core* core, const std::vector<uint8_t>& request) {
    const int function = request[1];
    if (function != 3 && function != 6) return ExceptionAnswer(request, kBadFunction);
    if (request.size() != 8) return ExceptionAnswer(request, kBadValue);
    const int word1 = (request[2] << 8) | request[3];
    const int word2 = (request[4] << 8) | request[5];
    if (function == 3) return ReadHolding(*core, request, word1, word2);
    return WriteSingle(core, request, word1, static_cast<uint16_t>(word2));
}

void Record(Core* core, const std::vector<uint8_t>& request) {
    const std::string line = HexLine(request);
    core->log.push_back(line);
    if (core->logPath.empty()) return;
    if (FILE* f = std::fopen(core->logPath.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::vector<uint8_t> Shape(Core* core, const std::vector<uint8_t>& request,
                           std::vector<uint8_t> answer) {
    Faults& f = core->faults;
    const bool echo = request[1] == 6 && answer == request;
    if (echo && Take(&f.wrongEcho)) {
        answer.resize(6);
        answer[5] ^= 0x01;
        AppendCrc(&answer);
    }
    if (Take(&f.garbage)) {
        std::uniform_int_distribution<int> byte(0, 255);
        for (uint8_t& b : answer) b = static_cast<uint8_t>(byte(core->rng));
    } else if (Take(&f.badCrc)) {
        answer[answer.size() - 2] ^= 0xFF;
    }
    if (Take(&f.shortAnswer)) answer.pop_back();
    return answer;
}

std::vector<Chunk> Schedule(Core* core, std::vector<uint8_t> answer, const LineSettings& line,
                            double now) {
    Faults& f = core->faults;
    const double perChar = CharSeconds(line);
    double start = now + core->config.turnaround;
    if (Take(&f.delay)) start += f.delaySeconds;
    const size_t n = answer.size();
    if (n >= 2 && Take(&f.split)) {
        const size_t first = n / 2;
        const double at1 = start + first * perChar;
        const double at2 = at1 + f.splitGapSeconds + (n - first) * perChar;
        return {Chunk{at1, std::vector<uint8_t>(answer.begin(), answer.begin() + first)},
                Chunk{at2, std::vector<uint8_t>(answer.begin() + first, answer.end())}};
    }
    if (n == 0) return {};
    return {Chunk{start + n * perChar, std::move(answer)}};
}

}  // namespace

std::string HexLine(const std::vector<uint8_t>& bytes) {
    std::string text;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += buf;
    }
    return text;
}

std::vector<Chunk> CoreReceive(Core* core, const std::vector<uint8_t>& frame,
                               const LineSettings& line, double now) {
    LineSettings own;
    if (!LineFromCode(core->regs[kRegLine], &own) || !SameLine(own, line)) return {};
    if (frame.size() < 4 || !CrcMatches(frame)) return {};
    if (frame[0] != core->regs[kRegAddress]) return {};  // another slave, or a broadcast
    Record(core, frame);
    if (core->config.thermal) ThermalAdvance(&core->thermal, &core->regs, now);
    // A dropped request is as if never heard: nothing is carried out.
    if (Take(&core->faults.drop)) return {};
    std::vector<uint8_t> answer;
    if (Take(&core->faults.exception)) {
        answer = ExceptionAnswer(frame, core->faults.exceptionCode);
    } else {
        answer = Execute(core, frame);
    }
    return Schedule(core, Shape(core, frame, std::move(answer)), own, now);
}

}  // namespace zklsim
