// Module: the thread-safe face of one simulated controller.
#include <cstdio>

#include "sim/sim_core.h"
#include "sim/zkl_sim.h"

namespace zklsim {

struct Module::State {
    mutable std::mutex mutex;  // the in-process backend and a test thread may share a module
    Core core;
};

void CoreInit(Core* core, const Config& config) {
    core->config = config;
    // A configuration the module could not hold falls back to the factory settings.
    if (config.address < 1 || config.address > 254) core->config.address = 1;
    if (config.lineCode < 0 || config.lineCode > 15) core->config.lineCode = 4;
    const Config& c = core->config;
    LoadAllDefaults(&core->regs, Identity{c.address, c.lineCode, c.hardware, c.firmware});
    ThermalInit(&core->thermal, c.seed);
    core->rng.seed(c.seed + 1);
}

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
    std::lock_guard<std::mutex> lock(s_->mutex);
    return CoreReceive(&s_->core, frame, line, now);
}

uint16_t Module::reg(int address) const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return CoreValue(s_->core, address);
}

void Module::setReg(int address, uint16_t value) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (address >= 0 && address <= 0xFFFF) s_->core.regs[address] = value;
}

bool Module::holds(int address) const {
    return address >= 0 && address <= 0xFFFF && RegisterAccess(address) != Access::kNone;
}

void Module::setFaults(const Faults& faults) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.faults = faults;
}

Faults Module::faults() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->core.faults;
}

void Module::setOpenInput(int channel, bool open) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (channel >= 1 && channel <= kChannels) s_->core.open[channel - 1] = open;
}

void Module::setConfigLine(int address, int lineCode) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (address >= 1 && address <= 254) s_->core.regs[kRegAddress] = static_cast<uint16_t>(address);
    if (lineCode >= 0 && lineCode <= 15) s_->core.regs[kRegLine] = static_cast<uint16_t>(lineCode);
}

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

std::vector<std::string> Module::requestLog() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->core.log;
}

void Module::setLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->core.logPath = path;
}

}  // namespace zklsim
