/*
 * Builds the simulated modules from the parsed options and carries a byte stream to and from them.
 * PrepareBus creates the modules and PrepareModule applies the shared options to each. While
 * serving, RtuFramer cuts received bytes into frames, passes them to the bus and keeps the answer
 * chunks sorted by due time until sendDue hands them out. It reads no clock, so wait, received,
 * due and sendDue must all be given times from the same one. CommandReader silences or revives
 * modules on the same bus, and a flag set by the signal handler tells the loop to end.
 */
#include "sim/sim_link.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace zklsim {

namespace {

// Modbus RTU requests of functions 3 and 6 both have this length: address, function, two 16-bit
// words and the CRC.
constexpr size_t kRequestLength = 8;
constexpr double kMinGap = 0.002;  // below this a pty's or a socket's burst timing says nothing

// Set by the signal handler; the serving loop ends when it is non-zero.
volatile sig_atomic_t gvStop = 0;

void OnSignal_F(int) {
    gvStop = 1;
}

}  // namespace

int PrepareModule(const SimOptions& options, Module* module) {
    module->setFaults(options.faults);
    for (int ch : options.openInputs) module->setOpenInput(ch, true);
    for (const auto& [ch, raw] : options.pvs) module->setPv(ch, raw);
    for (const auto& [ch, signal] : options.inputs) module->setInput(ch, signal);
    if (options.rawTr) module->setRawTr(*options.rawTr);
    if (options.status) module->setStatusBits(*options.status);
    if (options.versions) {
        module->setReg(200, options.versions->first);
        module->setReg(203, options.versions->second);
    }
    if (!options.logPath.empty()) {
        // Opening for append only tests the path, so that a bad one is reported at the start. It
        // creates a missing file and keeps what an existing one holds.
        FILE* f = std::fopen(options.logPath.c_str(), "a");
        if (!f) {
            std::fprintf(stderr, "zkl-sim: open log %s: %s\n", options.logPath.c_str(),
                         std::strerror(errno));
            return -1;
        }
        std::fclose(f);
        module->setLogFile(options.logPath);
    }
    return 0;
}

int PrepareBus(const SimOptions& options, Bus* bus) {
    if (options.modules.empty()) {
        auto module = std::make_shared<Module>(options.config);
        if (PrepareModule(options, module.get()) < 0) return -1;
        bus->add(module);
        return 0;
    }
    for (const ModuleSpec& spec : options.modules) {
        Config config = options.config;
        config.address = spec.address;
        // Adding the address gives modules at different addresses different noise: seed 1 becomes
        // 2 at address 1 and 3 at address 2.
        config.seed = options.config.seed + static_cast<unsigned>(spec.address);
        if (spec.version) {
            config.hardware = *spec.version >> 8;
            config.firmware = *spec.version & 0xFF;
        }
        if (spec.turnaround) config.turnaround = *spec.turnaround;
        auto module = std::make_shared<Module>(config);
        // The shared options go in first, so that the settings of this spec below can override
        // them.
        if (PrepareModule(options, module.get()) < 0) return -1;
        // Each its own serial number: the running number in the low 12 bits of group 1.
        const int number = spec.number.value_or(spec.address);
        // Keeps the top four bits and replaces the rest: 0x3001 with number 5 becomes 0x3005.
        // ParseModuleSpec limits both sources of the number to 12 bits.
        const uint16_t low = static_cast<uint16_t>((module->reg(198) & 0xF000) | number);
        module->setReg(198, low);
        module->setReg(0x2001, low);
        for (int ch : spec.openInputs) module->setOpenInput(ch, true);
        // setFaults replaces the whole set, so the change starts from the module's current faults.
        // A count of 0 in the spec means not given and leaves the shared count.
        Faults faults = module->faults();
        if (spec.drop) faults.drop = spec.drop;
        if (spec.badCrc) faults.badCrc = spec.badCrc;
        module->setFaults(faults);
        module->setSilent(spec.silent);
        bus->add(module);
    }
    return 0;
}

int BusCommand(Bus* bus, const std::string& line, std::string* reply) {
    char verb[16] = {0};
    int address = 0;
    char extra = 0;
    // The final %c matches only if text follows the number, so a result of exactly 2 refuses
    // "silence 5 x". The width 15 leaves room for the terminator in verb.
    if (std::sscanf(line.c_str(), "%15s %d %c", verb, &address, &extra) != 2 ||
        (std::strcmp(verb, "silence") != 0 && std::strcmp(verb, "revive") != 0)) {
        *reply = "unknown command '" + line + "' (silence ADDR, revive ADDR)";
        return -1;
    }
    int found = 0;
    // No stop at the first match, because two modules may share an address.
    for (const auto& m : bus->modules()) {
        if (m->address() != address) continue;
        m->setSilent(verb[0] == 's');
        ++found;
    }
    if (found == 0) {
        *reply = "no module at address " + std::to_string(address);
        return -1;
    }
    *reply = std::string(verb[0] == 's' ? "silenced" : "revived") + " address " +
             std::to_string(address);
    return 0;
}

void CommandReader::readable() {
    char buf[256];
    const ssize_t n = read(0, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        open_ = false;
        return;
    }
    partial_.append(buf, static_cast<size_t>(n));
    // One read may bring several lines or part of one. "sil" stays in partial_ until a later read
    // completes it with "ence 3" and a newline.
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
        std::string line = partial_.substr(0, nl);
        partial_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string reply;
        const int r = BusCommand(bus_, line, &reply);
        std::fprintf(r < 0 ? stderr : stdout, "zkl-sim: %s\n", reply.c_str());
        std::fflush(r < 0 ? stderr : stdout);
    }
}

void InstallStopSignals() {
    struct sigaction sa {};
    // sa_flags stays zero, without SA_RESTART, so a blocking read returns EINTR instead of
    // resuming and its caller can look at StopRequested.
    sa.sa_handler = OnSignal_F;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
    return gvStop != 0;
}

double RtuFramer::gap() const {
    // The floor takes over when a character lasts less than about 0.57 ms (0.002 / 3.5).
    return std::max(3.5 * CharSeconds(line_()), kMinGap);
}

// With idle 1 s, an answer due in 0.3 s and a pause ending in 0.004 s, the result is 0.004.
// Overdue events give 0, not a negative time.
double RtuFramer::wait(double now, double idle) const {
    double w = idle;
    if (!coming_.empty()) w = std::min(w, coming_.front().at - now);
    if (!partial_.empty()) w = std::min(w, lastByte_ + gap() - now);
    return std::max(0.0, w);
}

void RtuFramer::received(const uint8_t* bytes, size_t count, double now) {
    // Bytes after a full pause belong to a new frame, so the old remainder is closed first even if
    // due() did not run in between.
    if (!partial_.empty() && now - lastByte_ >= gap()) deliver(now);
    for (size_t i = 0; i < count; ++i) {
        partial_.push_back(bytes[i]);
        // Ten bytes in one call make one frame and leave two bytes waiting.
        if (partial_.size() == kRequestLength) deliver(now);
    }
    lastByte_ = now;
}

void RtuFramer::due(double now) {
    if (!partial_.empty() && now - lastByte_ >= gap()) deliver(now);
}

void RtuFramer::deliver(double arrived) {
    std::vector<uint8_t> frame;
    frame.swap(partial_);
    const LineSettings line = line_();
    // A burst arrives at once, so the time its characters would take on the line is added before
    // the module sees the frame.
    const double end = arrived + frame.size() * CharSeconds(line);
    for (Chunk& c : bus_->receive(frame, line, end)) {
        // Inserts before the first later chunk, so chunks due at the same time keep their order
        // and front() stays the earliest.
        auto pos = std::find_if(coming_.begin(), coming_.end(),
                                [&](const Chunk& k) { return k.at > c.at; });
        coming_.insert(pos, std::move(c));
    }
}

void RtuFramer::sendDue(double now, const std::function<long(const uint8_t*, size_t)>& send) {
    while (!coming_.empty() && coming_.front().at <= now) {
        std::vector<uint8_t>& bytes = coming_.front().bytes;
        const long n = send(bytes.data(), bytes.size());
        if (n < 0) return;  // try on the next turn
        // If 12 of 20 bytes are taken, the other 8 stay at the front and go out before any later
        // chunk.
        if (static_cast<size_t>(n) < bytes.size()) {
            bytes.erase(bytes.begin(), bytes.begin() + n);
            return;
        }
        coming_.pop_front();
    }
}

void RtuFramer::reset() {
    partial_.clear();
    coming_.clear();
}

}  // namespace zklsim
