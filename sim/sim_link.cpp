#include "sim/sim_link.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace zklsim {

namespace {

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

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal_F;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
    return gvStop != 0;
}

double RtuFramer::gap() const {
    return std::max(3.5 * CharSeconds(module_->line()), kMinGap);
}

double RtuFramer::wait(double now, double idle) const {
    double w = idle;
    if (!coming_.empty()) w = std::min(w, coming_.front().at - now);
    if (!partial_.empty()) w = std::min(w, lastByte_ + gap() - now);
    return std::max(0.0, w);
}

void RtuFramer::received(const uint8_t* bytes, size_t count, double now) {
    if (!partial_.empty() && now - lastByte_ >= gap()) deliver(now);
    for (size_t i = 0; i < count; ++i) {
        partial_.push_back(bytes[i]);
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
    const double end = arrived + frame.size() * CharSeconds(line);
    for (Chunk& c : module_->receive(frame, line, end)) {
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
