// A simulated ZKL four-channel temperature controller: its registers, its Modbus RTU slave
// (function codes 3 and 6) and its line timing. Written apart from the tool's own link code so
// that it checks the tool rather than mirrors it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial_backend.h"

namespace zklsim {

// Faults served on demand, each for the next `count` requests the module answers (count < 0:
// until cleared).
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
};

struct Config {
    int address = 1;            // slave address 1..254
    int lineCode = 4;           // line-setting code of register 154
    int hardware = 0x15;        // high byte of register 0x1F00
    int firmware = 0x0A;        // low byte of register 0x1F00
    double turnaround = 0.002;  // seconds between the request's end and the answer's start
    unsigned seed = 1;          // noise
    bool thermal = true;        // PVs follow their SVs; off keeps registers exactly as set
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

    void setFaults(const Faults& faults);
    Faults faults() const;
    void setOpenInput(int channel, bool open);      // channel 1..4: PV reads 32767
    void setConfigLine(int address, int lineCode);  // as if written over Modbus

    int address() const;
    int lineCode() const;
    LineSettings line() const;  // settings of lineCode

    // Requests served so far, as hex text lines ("01 03 1F 00 00 01 83 DE").
    std::vector<std::string> requestLog() const;
    void setLogFile(const std::string& path);  // appends each request to this file

    ~Module();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// The serial backend that puts a Module behind the port operations (ports opened at any path
// reach the module). On the clock of platform/clock.h, so tests can run it virtual.
std::shared_ptr<SerialBackend> MakeInProcessBackend(std::shared_ptr<Module> module);

// Line settings of a line-setting code of register 154, and back; code < 0 when unknown.
bool LineFromCode(int code, LineSettings* line);
int CodeFromLine(const LineSettings& line);

// Seconds one character takes on the line: start bit, data bits, parity bit if any, stop bits.
double CharSeconds(const LineSettings& line);
// Baud rate, parity, data bits and stop bits all equal.
bool SameLine(const LineSettings& a, const LineSettings& b);

}  // namespace zklsim
