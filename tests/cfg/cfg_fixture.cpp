#include "tests/cfg/cfg_fixture.h"

#include "app/main.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "uart/UART.h"

namespace {

// Passes everything to the simulated module, which stays silent for a request whose start
// register is in the set.
class SilencingChannel : public SerialChannel {
  public:
    SilencingChannel(std::unique_ptr<SerialChannel> inner, std::shared_ptr<zklsim::Module> module,
                     std::shared_ptr<std::set<int>> silenced)
        : inner_(std::move(inner)), module_(std::move(module)), silenced_(std::move(silenced)) {}
    int flushOut() override { return inner_->flushOut(); }
    int flushIn() override { return inner_->flushIn(); }
    int write(const char* data, int count) override {
        if (count >= 4) {
            const int reg =
                (static_cast<unsigned char>(data[2]) << 8) | static_cast<unsigned char>(data[3]);
            if (silenced_->count(reg)) {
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
    SilencingBackend(std::shared_ptr<zklsim::Module> module,
                     std::shared_ptr<std::set<int>> silenced)
        : inner_(zklsim::MakeInProcessBackend(module)), module_(module), silenced_(silenced) {}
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

void CfgPanelTest::SetUp() {
    gvZKL_CFG = LoadPanel(0, "../ui/ZKL_CFG.uir", 1);
    ASSERT_GT(gvZKL_CFG, 0) << UiLastErrorText();
    gvMenu_CFG = GetPanelMenuBar(gvZKL_CFG);
    ASSERT_GT(gvMenu_CFG, 0);
    for (auto [page, handle] : {std::pair{0, &gvCFG}, std::pair{1, &gvAL}, std::pair{2, &gvOther},
                                std::pair{3, &gvCali}}) {
        ASSERT_GE(GetPanelHandleFromTabPage(gvZKL_CFG, 2, page, handle), 0);
        ASSERT_GT(*handle, 0);
    }
}

void CfgPanelTest::TearDown() {
    DiscardPanel(gvZKL_CFG);
}

std::string CfgPanelTest::text(int panel, int ctrl) const {
    std::string s;
    EXPECT_GE(GetCtrlVal(panel, ctrl, &s), 0) << "control " << ctrl;
    return s;
}

void CfgModuleTest::SetUp() {
    CfgPanelTest::SetUp();
    if (HasFatalFailure()) return;
    ClockSetVirtual(true);
    zklsim::Config config;
    config.thermal = false;
    module_ = std::make_shared<zklsim::Module>(config);
    Rs232SetBackend(std::make_shared<SilencingBackend>(module_, silenced_));
    wd_.write("COM_Map.txt", "COM3=/sim\n");
    ASSERT_GE(OpenComConfig(3, "COM3", 9600, 0, 8, 1, 0, 0), 0);
    gvCOM = 3;
    gvID = 1;
}

void CfgModuleTest::TearDown() {
    CloseCom(3);
    Rs232SetBackend(nullptr);
    ClockSetVirtual(false);
    CfgPanelTest::TearDown();
}
