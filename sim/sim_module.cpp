// Module: the thread-safe face of one simulated controller.
#include <cstdio>

#include "sim/sim_core.h"
#include "sim/zkl_sim.h"

namespace zklsim {

// Apart from the constructor, the Module methods that touch core hold mutex while they do. It is
// not recursive, so a method holding it must not call another that locks; line() and writes()
// therefore leave the locking to the method they call.
struct Module::State {
    mutable std::mutex mutex;  // the in-process backend and a test thread may share a module
    Core core;
};

void CoreInit(Core* core, const Config& config) {
    core->config = config;
    // A configuration the module could not hold falls back to the factory settings.
    if (config.address < 1 || config.address > 254) core->config.address = 1;
    if (config.lineCode < 0 || config.lineCode > 15) core->config.lineCode = 4;
    // Refers to the stored copy, not the argument, so the lines below use the corrected values:
    // address 300 has become 1 and line code 16 has become 4.
    const Config& c = core->config;
    LoadAllDefaults(&core->regs, Identity{c.address, c.lineCode, c.hardware, c.firmware});
    ThermalInit(&core->thermal, c.seed);
    // Offsets 1 and 2 give the generators different seeds from one number, and the same
    // configuration gives the same seeds again.
    core->rng.seed(c.seed + 1);
    core->noise.seed(c.seed + 2);
}

// An open input covers the stored register without changing it, so the stored value reads again
// once the input is no longer open. Masking keeps the index within 16 bits.
uint16_t CoreValue(const Core& core, int address) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (core.open[ch - 1] && (address == PvReg(ch) || address == AdReg(ch))) return 32767;
    }
    return core.regs[address & 0xFFFF];
}

Module::Module(const Config& config) : s_(std::make_unique<State>()) {
    CoreInit(&s_->core, config);
}

Module::~Module() = default;

std::vector<Chunk> Module::receive(const std::vector<uint8_t>& frame, const LineSettings& line,
                                   double now) {
    // Held for the whole frame, so a setter on another thread takes effect before or after it, not
    // halfway through.
    std::lock_guard<std::mutex> lock(s_->mutex);
    return CoreReceive(&s_->core, frame, line, now);
}

uint16_t Module::reg(int address) const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return CoreValue(s_->core, address);
}

void Module::setReg(int address, uint16_t value) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    // An address outside 16 bits is ignored here, whereas reg() masks it.
    if (address < 0 || address > 0xFFFF) return;
    s_->core.regs[address] = value;
    CoreApplyPins(&s_->core, false);  // a new TYPE or Tr offset shows at once
}

// Needs no lock, since it looks at the address alone and not at the module's state.
bool Module::holds(int address) const {
    return address >= 0 && address <= 0xFFFF && RegisterAccess(address) != Access::kNone;
}

// Replaces the targeted faults along with the counts, so anything added by addFault before is
// gone.
void Module::setFaults(const Faults& faults) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.faults = faults;
}

void Module::addFault(const TargetedFault& fault) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.faults.targeted.push_back(fault);
}

// Returns a copy. Passing it back to setFaults after editing overwrites changes made by other
// threads in the meantime.
Faults Module::faults() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->core.faults;
}

void Module::setOpenInput(int channel, bool open) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (channel >= 1 && channel <= kChannels) s_->core.open[channel - 1] = open;
}

// The two values are checked separately, and one out of range leaves its register alone: (5, -1)
// changes only the address.
void Module::setConfigLine(int address, int lineCode) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (address >= 1 && address <= 254) s_->core.regs[kRegAddress] = static_cast<uint16_t>(address);
    if (lineCode >= 0 && lineCode <= 15) s_->core.regs[kRegLine] = static_cast<uint16_t>(lineCode);
}

// Read from the register, not from config, so it follows setConfigLine and setReg.
int Module::address() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->core.regs[kRegAddress];
}

int Module::lineCode() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->core.regs[kRegLine];
}

LineSettings Module::line() const {
    LineSettings line;
    LineFromCode(lineCode(), &line);
    return line;
}

namespace {

bool IsChannel(int channel) {
    return channel >= 1 && channel <= kChannels;
}

}  // namespace

// The value stays pinned until clearPv. Storing and applying it happen under one lock, so no other
// thread sees the one without the other.
void Module::setPv(int channel, uint16_t raw) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (!IsChannel(channel)) return;
    s_->core.pins.pv[channel - 1] = raw;
    CoreApplyPins(&s_->core, false);
}

// Only lifts the pin. Unlike the setter it does not run CoreApplyPins, so the register keeps its
// value at this moment; the other clear methods work the same way.
void Module::clearPv(int channel) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (IsChannel(channel)) s_->core.pins.pv[channel - 1].reset();
}

void Module::setInput(int channel, double signal) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (!IsChannel(channel)) return;
    s_->core.pins.input[channel - 1] = signal;
    CoreApplyPins(&s_->core, false);
}

void Module::clearInput(int channel) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (IsChannel(channel)) s_->core.pins.input[channel - 1].reset();
}

void Module::setRawTr(int tenths) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.pins.rawTr = tenths;
    CoreApplyPins(&s_->core, false);
}

void Module::clearRawTr() {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.pins.rawTr.reset();
}

void Module::setStatusBits(uint16_t bits) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.pins.status = bits;
    CoreApplyPins(&s_->core, false);
}

void Module::clearStatusBits() {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.pins.status.reset();
}

void Module::setHardware(int code) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    uint16_t& v = s_->core.regs[kRegVersion];
    // Replaces the high byte and keeps the firmware byte: 0x150A with code 0x16 becomes 0x160A.
    v = static_cast<uint16_t>(((code & 0xFF) << 8) | (v & 0xFF));
}

void Module::setSilent(bool silent) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.silent = silent;
}

bool Module::silent() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->core.silent;
}

// A copy, so the caller can go through it while the module serves further requests.
std::vector<Request> Module::requests() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return {s_->core.log.begin(), s_->core.log.end()};
}

// A counter of its own, which trimming the log in setLogCapacity does not lower.
size_t Module::requestsHeard() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->core.heard;
}

// Also trims what is already stored, from the front; 0 empties both lists.
void Module::setLogCapacity(size_t entries) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    Core& c = s_->core;
    c.config.logCapacity = entries;
    while (c.log.size() > entries) c.log.pop_front();
    while (c.calibrations.size() > entries) c.calibrations.pop_front();
}

std::vector<Write> Module::writes() const {
    // A negative address matches every register in writesTo.
    return writesTo(-1);
}

// Searches only the requests still kept, so writes already dropped from the log are missing.
std::vector<Write> Module::writesTo(int address) const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    std::vector<Write> out;
    for (const Request& r : s_->core.log) {
        // Reads and writes that were not carried out are left out, so the result lists values the
        // module accepted.
        if (r.function != 6 || !r.carriedOut) continue;
        if (address < 0 || r.address == address)
            out.push_back(Write{r.address, static_cast<uint16_t>(r.word), r.at});
    }
    return out;
}

std::vector<CalibrationWrite> Module::calibrationWrites() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return {s_->core.calibrations.begin(), s_->core.calibrations.end()};
}

std::vector<std::string> Module::requestLog() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    std::vector<std::string> lines;
    // Takes every kept request whatever its function, unlike writes().
    for (const Request& r : s_->core.log) lines.push_back(HexLine(r.frame));
    return lines;
}
// Stores the path without opening it; PrepareModule tests it beforehand.
void Module::setLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.logPath = path;
}

}  // namespace zklsim
