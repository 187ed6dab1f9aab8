// A simulated ZKL four-channel temperature controller: its registers, its Modbus RTU slave
// (function codes 3 and 6) and its line timing. Written apart from the tool's own link code so
// that it checks the tool rather than mirrors it. Register addresses by name (ParamReg, PvReg,
// AdReg, RangeReg, CalibrationReg, ...) are in sim/sim_registers.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial_backend.h"

namespace zklsim {

// How a targeted fault fails a request it strikes.
enum class FaultKind {
    kNoAnswer,    // silence; the request is not carried out (never heard)
    kLostAnswer,  // the request is carried out, then silence (the answer lost on its way)
    kException,   // exception answer with code exceptionCode; the request is not carried out
    kBadCrc,      // the request is carried out; the answer's CRC low byte inverted
    kLate,        // the request is carried out; its answer comes lateSeconds late
};

// A fault aimed at the requests of one function code that touch a range of registers: a write
// matches when its register lies in first..last, a read when its span overlaps them.
struct TargetedFault {
    int function = 6;  // 3 or 6; 0 matches both
    int first = 0;
    int last = 0;
    FaultKind kind = FaultKind::kNoAnswer;
    int exceptionCode = 4;
    double lateSeconds = 1.5;
    int nth = 0;      // 0: every matching request; k > 0: only the k-th one
    int matched = 0;  // matching requests so far, counted by the module
    int struck = 0;   // requests this fault has failed so far

    TargetedFault withException(int code) const;
    TargetedFault withBadCrc() const;
    TargetedFault withLostAnswer() const;
    TargetedFault withLateAnswer(double seconds) const;
    TargetedFault onlyNth(int k) const;
};

// Writes (function code 6) to first..last (last < first: first alone); reads (function code 3)
// of them; either function on one channel's parameter block.
TargetedFault FailWrite(int first, int last = -1);
TargetedFault FailRead(int first, int last = -1);
TargetedFault FailChannelBlock(int channel, int function = 6);

// Faults served on demand, each for the next `count` requests the module answers (count < 0:
// until cleared), and the targeted faults. A request a targeted fault strikes leaves the
// counted faults untouched.
struct Faults {
    int drop = 0;       // stay silent
    int badCrc = 0;     // answer with the CRC's low byte inverted
    int exception = 0;  // answer with an exception, code exceptionCode
    int exceptionCode = 4;
    int delay = 0;  // answer delaySeconds late
    double delaySeconds = 1.5;
    int split = 0;  // answer in two parts, splitGapSeconds apart
    double splitGapSeconds = 0.15;
    int shortAnswer = 0;  // answer with the last byte missing
    int garbage = 0;      // answer with random bytes of the expected length
    int wrongEcho = 0;    // write answer whose value differs (valid CRC over the changed frame)
    std::vector<TargetedFault> targeted = {};
};

struct Config {
    int address = 1;            // slave address 1..254
    int lineCode = 4;           // line-setting code of register 154
    int hardware = 0x15;        // high byte of register 0x1F00
    int firmware = 0x0A;        // low byte of register 0x1F00
    double turnaround = 0.002;  // seconds between the request's end and the answer's start
    unsigned seed = 1;          // noise
    bool thermal = true;        // PVs follow their SVs; off keeps registers as set (or pinned)
    bool quiet = false;  // no noise on PV, AD counts and Tr (without the ovens there is none)
    size_t logCapacity = 4096;  // requests kept in the log (the oldest go first)
};

// What became of one request.
enum class Outcome {
    kAnswered,   // a normal answer
    kException,  // the module's own exception answer (bad function, address or value)
    kDropped,    // no answer at all (a drop or a silencing fault)
    kFault,      // an answer changed by a fault (injected exception, bad CRC, garbage, ...)
};

// One request the module heard (its address, a valid CRC, its line settings).
struct Request {
    double at = 0;  // when the request ended on the line (clock of the caller)
    int slave = 0;
    int function = 0;
    int address = 0;  // first register
    int word = 0;     // count (function code 3) or value (function code 6)
    Outcome outcome = Outcome::kAnswered;
    bool carriedOut = false;  // a write took effect, a read was answered from the registers
    // The faults that shaped it, joined by '+', or "": "drop", "exception", "wrong-echo",
    // "garbage", "bad-crc", "short", "delay", "split"; targeted: "fail:none", "fail:lost",
    // "fail:exc", "fail:crc", "fail:late".
    std::string fault;
    std::vector<uint8_t> frame;
};

// A write the module carried out.
struct Write {
    int address;
    uint16_t value;
    double at;
};

// A calibration write the module carried out, with what the channel measured at that moment.
struct CalibrationWrite {
    double at;
    int channel;  // 1..4
    int point;    // 1..8
    int address;
    uint16_t value;
    int type;         // the channel's TYPE
    int16_t adCount;  // its AD count as a read would have given it
};

// One part of an answer: bytes that are complete on the line at time `at` (seconds, clock of
// the caller).
struct Chunk {
    double at;
    std::vector<uint8_t> bytes;
};

class Module {
  public:
    explicit Module(const Config& config = Config());

    // A request frame as it arrived at time `now` on a line with the given settings. Returns the
    // answer in chunks (empty: silence). A request on the wrong line settings is not understood.
    std::vector<Chunk> receive(const std::vector<uint8_t>& frame, const LineSettings& line,
                               double now);

    // Direct register access for tests and the demo (no Modbus, no faults).
    uint16_t reg(int address) const;
    void setReg(int address, uint16_t value);
    bool holds(int address) const;

    void setFaults(const Faults& faults);  // replaces all of them, targeted ones included
    void addFault(const TargetedFault& fault);
    Faults faults() const;                          // with the targeted faults' counts so far
    void setOpenInput(int channel, bool open);      // channel 1..4: PV reads 32767
    void setConfigLine(int address, int lineCode);  // as if written over Modbus

    int address() const;
    int lineCode() const;
    LineSettings line() const;  // settings of lineCode

    // Inputs a test sets; each holds until cleared and is applied at every request (and at
    // once). The PV register reads `raw` whatever the model says (0x7FFF: open input).
    void setPv(int channel, uint16_t raw);
    void clearPv(int channel);
    // The signal at a channel's input, in the unit its TYPE measures (see AdCountFor); the AD
    // count follows it and the TYPE.
    void setInput(int channel, double signal);
    void clearInput(int channel);
    // Tr before the offset, in tenths: register 206 reads it plus the signed offset of 153.
    void setRawTr(int tenths);
    void clearRawTr();
    void setStatusBits(uint16_t bits);  // register 196
    void clearStatusBits();
    void setHardware(int code);  // high byte of register 0x1F00 (0x15 supported)
    // A silenced module hears nothing (as if unplugged from the line) until revived.
    void setSilent(bool silent);
    bool silent() const;

    // Requests heard, the last logCapacity of them, oldest first.
    std::vector<Request> requests() const;
    size_t requestsHeard() const;  // all of them since the start, including those no longer kept
    void setLogCapacity(size_t entries);
    // Writes the module carried out, in order (from the kept log); those to one register.
    std::vector<Write> writes() const;
    std::vector<Write> writesTo(int address) const;
    // Calibration writes carried out, the last logCapacity of them.
    std::vector<CalibrationWrite> calibrationWrites() const;

    // The kept requests as hex text lines ("01 03 1F 00 00 01 83 DE").
    std::vector<std::string> requestLog() const;
    void setLogFile(const std::string& path);  // appends each request to this file

    ~Module();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// Several modules on one RS-485 line: every request reaches all of them, each answers its own
// address, and answers that overlap on the line collide (their bytes mix, so the master sees a
// wrong CRC or a broken frame).
class Bus {
  public:
    Bus() = default;
    explicit Bus(std::vector<std::shared_ptr<Module>> modules);
    void add(std::shared_ptr<Module> module);
    std::vector<std::shared_ptr<Module>> modules() const;
    // The first module at this address, or nullptr.
    std::shared_ptr<Module> at(int address) const;
    // A request frame as it arrived at `now`; the answer chunks the line carries back.
    std::vector<Chunk> receive(const std::vector<uint8_t>& frame, const LineSettings& line,
                               double now);
    // Answers that collided on the line so far.
    size_t collisions() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Module>> modules_;
    size_t collisions_ = 0;
};

// The serial backend that puts a Module (or a line of them) behind the port operations (ports
// opened at any path reach it). On the clock of platform/clock.h, so tests can run it virtual.
std::shared_ptr<SerialBackend> MakeInProcessBackend(std::shared_ptr<Module> module);
std::shared_ptr<SerialBackend> MakeInProcessBackend(std::shared_ptr<Bus> bus);

// The AD count an input of type `type` gives for `signal`: type 2 in mA (1000 counts per mA),
// type 3 in mV (500 per mV), type 4 in V (2500 per V), any other type in deg C (1000 + 20 per
// deg C); saturated to -32768..32766.
int16_t AdCountFor(int type, double signal);

// Line settings of a line-setting code of register 154, and back; code < 0 when unknown.
bool LineFromCode(int code, LineSettings* line);
int CodeFromLine(const LineSettings& line);

// Seconds one character takes on the line: start bit, data bits, parity bit if any, stop bits.
double CharSeconds(const LineSettings& line);
// Baud rate, parity, data bits and stop bits all equal.
bool SameLine(const LineSettings& a, const LineSettings& b);

}  // namespace zklsim
