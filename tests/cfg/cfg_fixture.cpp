#include "tests/cfg/cfg_fixture.h"

#include "app/Menu.h"
#include "app/main.h"
#include "cfg/ZKL_CFG.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "tests/support/silencing_backend.h"
#include "uart/UART.h"

namespace {

// The panel's own callback and the tab control's belong to the navigation of app/, which these
// page tests leave out; stand-ins let the panel load.
int no_panel_callback(int, int, void*, int, int) {
    return 0;
}
int no_ctrl_callback(int, int, int, void*, int, int) {
    return 0;
}

}  // namespace

void CfgPanelTest::SetUp() {
    ToolStateTest::SetUp();
    CFG_register_callbacks();
    RegisterPanelCallback("ZKL_CFG_F", no_panel_callback);
    RegisterCtrlCallback("TAB_F", no_ctrl_callback);
    Menu_register_callbacks();  // the menu items name their callbacks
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
    ToolStateTest::TearDown();
}

std::string CfgPanelTest::text(int panel, int ctrl) const {
    std::string s;
    EXPECT_GE(GetCtrlVal(panel, ctrl, &s), 0) << "control " << ctrl;
    return s;
}

void CfgModuleTest::SetUp() {
    CfgPanelTest::SetUp();
    if (HasFatalFailure()) return;
    module_ = OpenSimulatedCom3(wd_, silenced_);
    ASSERT_NE(module_, nullptr);
}

void CfgModuleTest::TearDown() {
    CfgPanelTest::TearDown();
}
