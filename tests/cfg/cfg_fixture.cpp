#include "tests/cfg/cfg_fixture.h"

#include "app/main.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "tests/support/silencing_backend.h"
#include "uart/UART.h"

namespace {}  // namespace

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
    Rs232SetBackend(MakeSilencingBackend(module_, silenced_));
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
