// The module behind the port operations, on the tool's clock: a request reaches the module when
// its last byte would have crossed the line, and each answer chunk becomes readable when it
// would have arrived.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

#include "platform/clock.h"
#include "platform/rs232.h"
#include "sim/zkl_sim.h"

namespace zklsim {

namespace {

constexpr size_t kRequestLength = 8;  // every request of function codes 3 and 6
constexpr double kEpsilon = 1e-9;

using Responder =
    std::function<std::vector<Chunk>(const std::vector<uint8_t>&, const LineSettings&, double)>;

class InProcessChannel : public SerialChannel {
  public:
    InProcessChannel(Responder responder, const LineSettings& line)
        : responder_(std::move(responder)), line_(line), perChar_(CharSeconds(line)) {}

    int flushOut() override { return kComOk; }  // written bytes are already on the line

    // Drops what has arrived; what is still on its way arrives after the flush, as on a wire.
    int flushIn() override {
        const double now = ClockNow();
        settle(now);
        ready_.clear();
        while (!coming_.empty() && coming_.front().at <= now + kEpsilon) coming_.pop_front();
        return kComOk;
    }

    int write(const char* data, int count) override {
        if (count < 0 || (count > 0 && data == nullptr)) return kComErrIo;
        const double now = ClockNow();
        settle(now);
        // Bytes queue behind whatever this side is still sending.
        double at = std::max(now, lineFreeAt_);
        for (int i = 0; i < count; ++i) {
            at += perChar_;
            partial_.push_back(static_cast<uint8_t>(data[i]));
            partialEnd_ = at;
            if (partial_.size() == kRequestLength) deliver(at);
        }
        lineFreeAt_ = at;
        return count;
    }

    int read(char* data, int count, double timeoutSeconds) override {
        if (count <= 0) return 0;
        const double deadline = ClockNow() + std::max(0.0, timeoutSeconds);
        for (;;) {
            const double now = ClockNow();
            settle(now);
            while (!coming_.empty() && coming_.front().at <= now + kEpsilon) {
                ready_.insert(ready_.end(), coming_.front().bytes.begin(),
                              coming_.front().bytes.end());
                coming_.pop_front();
            }
            if (static_cast<int>(ready_.size()) >= count || now >= deadline) {
                const int n = std::min<int>(count, static_cast<int>(ready_.size()));
                std::copy(ready_.begin(), ready_.begin() + n, data);
                ready_.erase(ready_.begin(), ready_.begin() + n);
                return n;
            }
            double next = deadline;
            if (!coming_.empty()) next = std::min(next, coming_.front().at);
            if (!partial_.empty()) next = std::min(next, partialEnd_ + gap());
            ClockSleep(std::max(next - now, 0.0) + kEpsilon);
        }
    }

    std::string errorText() const override { return {}; }

  private:
    // The silence after which the module takes what it has as a whole frame.
    double gap() const { return 3.5 * perChar_; }

    // A partial request followed by silence is still a frame to the module (which rejects it).
    void settle(double now) {
        if (!partial_.empty() && now >= partialEnd_ + gap()) deliver(partialEnd_);
    }

    void deliver(double endOfFrame) {
        std::vector<uint8_t> frame;
        frame.swap(partial_);
        for (Chunk& chunk : responder_(frame, line_, endOfFrame)) {
            auto pos = std::find_if(coming_.begin(), coming_.end(),
                                    [&](const Chunk& c) { return c.at > chunk.at; });
            coming_.insert(pos, std::move(chunk));
        }
    }

    Responder responder_;
    LineSettings line_;
    double perChar_;
    std::vector<uint8_t> partial_;  // request bytes the module has not taken as a frame yet
    double partialEnd_ = 0.0;       // when the last of them arrived
    double lineFreeAt_ = 0.0;       // when this side's last written byte leaves the line
    std::deque<Chunk> coming_;      // answer chunks still on their way, by arrival time
    std::vector<uint8_t> ready_;    // arrived and not yet read
};

class InProcessBackend : public SerialBackend {
  public:
    explicit InProcessBackend(Responder responder) : responder_(std::move(responder)) {}

    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* status, std::string* why) override {
        const bool valid = line.baudRate > 0 && line.parity >= 0 && line.parity <= 2 &&
                           line.dataBits >= 5 && line.dataBits <= 8 &&
                           (line.stopBits == 1 || line.stopBits == 2);
        if (!valid) {
            if (status) *status = kComErrSettings;
            if (why) *why = "open " + path + ": line settings refused";
            return nullptr;
        }
        if (status) *status = kComOk;
        return std::make_unique<InProcessChannel>(responder_, line);
    }

  private:
    Responder responder_;
};

}  // namespace

std::shared_ptr<SerialBackend> MakeInProcessBackend(std::shared_ptr<Module> module) {
    return std::make_shared<InProcessBackend>(
        [module](const std::vector<uint8_t>& frame, const LineSettings& line, double now) {
            return module->receive(frame, line, now);
        });
}

std::shared_ptr<SerialBackend> MakeInProcessBackend(std::shared_ptr<Bus> bus) {
    return std::make_shared<InProcessBackend>(
        [bus](const std::vector<uint8_t>& frame, const LineSettings& line, double now) {
            return bus->receive(frame, line, now);
        });
}

}  // namespace zklsim
