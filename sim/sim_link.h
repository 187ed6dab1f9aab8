// What zkl-sim's front ends share: the module set up from the command line, the stop signals,
// and the RTU framing of a byte stream (a pty or a TCP connection) in real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "sim/sim_options.h"

namespace zklsim {

// Applies the options' inputs, faults and log file to the module; 0, or -1 with a message on
// stderr.
int PrepareModule(const SimOptions& options, Module* module);
// The modules of the options on one line: those of --module, or the one of --addr. 0, or -1
// with a message on stderr.
int PrepareBus(const SimOptions& options, Bus* bus);
// A command line from standard input while serving: "silence ADDR" or "revive ADDR". Returns 0
// when done, -1 with *reply saying why not; *reply says what was done.
int BusCommand(Bus* bus, const std::string& line, std::string* reply);

// SIGINT, SIGTERM and SIGHUP end the serving loop; SIGPIPE is ignored.
void InstallStopSignals();
bool StopRequested();

// Commands on standard input while serving (BusCommand); each reply goes to standard output.
// A closed or unreadable standard input is watched no more.
class CommandReader {
  public:
    explicit CommandReader(Bus* bus) : bus_(bus) {}
    int fd() const { return open_ ? 0 : -1; }
    void readable();  // standard input has bytes (or its end)

  private:
    Bus* bus_;
    bool open_ = true;
    std::string partial_;
};

// Request bytes in, answer chunks out on time. A frame ends at its eighth byte or after a pause
// of 3.5 characters; the module sees it when it would have ended on a real line.
class RtuFramer {
  public:
    // `line` gives the master's line settings at the moment a frame is taken.
    RtuFramer(Bus* bus, std::function<LineSettings()> line) : bus_(bus), line_(std::move(line)) {}

    // Seconds until the next frame end or answer is due, at most `idle`.
    double wait(double now, double idle) const;
    void received(const uint8_t* bytes, size_t count, double now);
    // Takes a frame that has ended by its pause.
    void due(double now);
    // Hands the answer bytes due by `now` to `send` (bytes taken, or negative to try later).
    void sendDue(double now, const std::function<long(const uint8_t*, size_t)>& send);
    // A new master: nothing half-heard or unsent carries over.
    void reset();

  private:
    double gap() const;
    void deliver(double arrived);

    Bus* bus_;
    std::function<LineSettings()> line_;
    std::vector<uint8_t> partial_;  // request bytes not yet taken as a frame
    double lastByte_ = 0.0;
    std::deque<Chunk> coming_;  // answer chunks by the time they are due
};

}  // namespace zklsim
