/*
 * Wraps the in-process backend so that a request whose start register is in a shared set goes
 * unanswered. The backend wraps each channel it opens, and that channel inspects every outgoing
 * frame, arming a one-request drop in the module before passing a listed one on. The set is held
 * by pointer, so a test can change it while the port is open.
 */
#include "tests/support/silencing_backend.h"

#include <string>
#include <utility>

#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "tests/support/test_workdir.h"

namespace {

class SilencingChannel : public SerialChannel {
  public:
    SilencingChannel(std::unique_ptr<SerialChannel> inner, std::shared_ptr<zklsim::Module> module,
                     std::shared_ptr<std::set<int>> silenced)
        : inner_(std::move(inner)), module_(std::move(module)), silenced_(std::move(silenced)) {}
    int flushOut() override { return inner_->flushOut(); }
    int flushIn() override { return inner_->flushIn(); }
    int write(const char* data, int count) override {
        if (count >= 4) {
            // The start register is in bytes 2 and 3, high byte first: 0x00 0x99 gives 153. The
            // casts keep a char of 0x80 or above from being sign-extended.
            const int reg =
                (static_cast<unsigned char>(data[2]) << 8) | static_cast<unsigned char>(data[3]);
            if (silenced_->count(reg)) {
                // Changes a copy of the current faults, so the others set on the module are kept.
                zklsim::Faults f = module_->faults();
                f.drop = 1;
                module_->setFaults(f);
            }
        }
        return inner_->write(data, count);
    }
    int read(char* data, int count, double timeout) override {
        return inner_->read(data, count, timeout);
    }
    std::string errorText() const override { return inner_->errorText(); }

  private:
    std::unique_ptr<SerialChannel> inner_;
    std::shared_ptr<zklsim::Module> module_;
    std::shared_ptr<std::set<int>> silenced_;
};

class SilencingBackend : public SerialBackend {
  public:
    // inner_ is declared first and so initialised first, while module still holds its pointer;
    // moving module before that would hand the inner backend a null one.
    SilencingBackend(std::shared_ptr<zklsim::Module> module,
                     std::shared_ptr<std::set<int>> silenced)
        : inner_(zklsim::MakeInProcessBackend(module)),
          module_(std::move(module)),
          silenced_(std::move(silenced)) {}
    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* status, std::string* why) override {
        auto ch = inner_->open(path, line, status, why);
        if (!ch) return nullptr;
        return std::make_unique<SilencingChannel>(std::move(ch), module_, silenced_);
    }

  private:
    std::shared_ptr<SerialBackend> inner_;
    std::shared_ptr<zklsim::Module> module_;
    std::shared_ptr<std::set<int>> silenced_;
};

}  // namespace

std::shared_ptr<SerialBackend> MakeSilencingBackend(std::shared_ptr<zklsim::Module> module,
                                                    std::shared_ptr<std::set<int>> silenced) {
    return std::make_shared<SilencingBackend>(std::move(module), std::move(silenced));
}

std::shared_ptr<zklsim::Module> OpenSimulatedCom3(const TestWorkdir& wd,
                                                  std::shared_ptr<std::set<int>> silenced) {
    ClockSetVirtual(true);
    zklsim::Config config;
    config.thermal = false;
    auto module = std::make_shared<zklsim::Module>(config);
    // The backend and the port map must be in place before the open. If the open fails, they and
    // the virtual clock stay set.
    Rs232SetBackend(MakeSilencingBackend(module, std::move(silenced)));
    wd.write("COM_Map.txt", "COM3=/sim\n");
    if (OpenComConfig(3, "COM3", 9600, 0, 8, 1, 0, 0) < 0) return nullptr;
    gvCOM = 3;
    gvID = 1;
    return module;
}
