/*
 * Plays the module's side of a serial line from one PortScript, shared between the caller, the
 * backend and each channel it opens. The channel returns the scripted statuses and answer, and
 * writes back what it was sent, so counts run on across a reopening.
 */
#include "tests/modbus/scripted_port.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/clock.h"

// Splits at white space; an item that does not start as a hex number makes std::stoi throw.
std::vector<unsigned char> HexBytes(const std::string& hex) {
    std::vector<unsigned char> bytes;
    std::istringstream in(hex);
    std::string item;
    while (in >> item) bytes.push_back(static_cast<unsigned char>(std::stoi(item, nullptr, 16)));
    return bytes;
}

namespace {

class ScriptedChannel : public SerialChannel {
  public:
    explicit ScriptedChannel(std::shared_ptr<PortScript> script) : s_(std::move(script)) {}
    int flushOut() override { return s_->flushOutStatus; }
    int flushIn() override { return s_->flushInStatus; }
    int write(const char* data, int count) override {
        s_->writes++;
        // Keeps the last write only, and the whole request even when writeResult reports a short
        // one.
        s_->sent.assign(data, data + count);
        return s_->writeResult == -100 ? count : s_->writeResult;
    }
    int read(char* data, int count, double timeoutSeconds) override {
        s_->reads++;
        s_->readAt = ClockNow();
        // A failing read returns at once, without the wait below.
        if (s_->readResult < 0) return s_->readResult;
        // The answer is not used up: each read starts again at its first byte. With 5 bytes
        // scripted and 8 asked for, 5 are returned.
        const int n = std::min<int>(count, static_cast<int>(s_->answer.size()));
        if (n > 0) std::memcpy(data, s_->answer.data(), n);
        if (n < count) ClockSleep(timeoutSeconds);  // a short answer costs the whole time-out
        return n;
    }
    std::string errorText() const override { return "scripted"; }

  private:
    std::shared_ptr<PortScript> s_;
};

class ScriptedBackend : public SerialBackend {
  public:
    explicit ScriptedBackend(std::shared_ptr<PortScript> script) : s_(std::move(script)) {}
    std::unique_ptr<SerialChannel> open(const std::string&, const LineSettings&, int*,
                                        std::string*) override {
        return std::make_unique<ScriptedChannel>(s_);
    }

  private:
    std::shared_ptr<PortScript> s_;
};

}  // namespace

std::shared_ptr<SerialBackend> MakeScriptedBackend(std::shared_ptr<PortScript> script) {
    return std::make_shared<ScriptedBackend>(std::move(script));
}
