/*
 * Builds the state that each PV monitor test starts from and gives tests short ways to drive and
 * read the panel. SetUp puts the simulated module behind the port before the panels load, then
 * sets the polled registers to known values. A test changes registers or the silenced set, calls
 * tick() to run the timer callback, and reads the controls back.
 */
#include "tests/pvm/pvm_fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/main.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/support/silencing_backend.h"
#include "uart/UART.h"

namespace {

void ignore_popup(const std::string&, const std::string&) {}

}  // namespace

void PvmTest::SetUp() {
    ToolStateTest::SetUp();
    UiSetPopupHandler(ignore_popup);
    module_ = OpenSimulatedCom3(wd_, silenced_);
    ASSERT_NE(module_, nullptr);

    ASSERT_GE(Load_All_Panels(), 0) << UiLastErrorText();
    ASSERT_GT(gvZKL_PVM, 0);
    ASSERT_GT(gvMenu_PVM, 0);
    DisplayPanel(gvZKL_PVM);
    // A known start on every register the poll reads.
    for (int ch = 1; ch <= 4; ++ch) setChannel(ch, 1, 250, 0);
    module_->setReg(206, 0);
    module_->setReg(153, 0);
}

void PvmTest::TearDown() {
    ToolStateTest::TearDown();
}

void PvmTest::setChannel(int ch, int dp, int pv, int aux) {
    // DP registers lie 32 apart, PV and auxiliary pairs 10 apart: channel 3 uses 82, 176 and 177.
    module_->setReg(32 * (ch - 1) + 18, static_cast<uint16_t>(dp));
    module_->setReg(156 + 10 * (ch - 1), static_cast<uint16_t>(pv));
    module_->setReg(157 + 10 * (ch - 1), static_cast<uint16_t>(aux));
}

// Fills the shared set in place, since the backend was given that same set in SetUp. Each call
// replaces the whole list, so an empty one ends the silence.
void PvmTest::silence(std::set<int> registers) {
    *silenced_ = std::move(registers);
}

int PvmTest::tick() {
    int result = 0;
    // Calling the callback directly polls even while the timer is disabled, as it is after
    // loading.
    return CallCtrlCallback(gvZKL_PVM, PVM_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
}

std::string PvmTest::text(int ctrl) const {
    std::string s;
    EXPECT_GE(GetCtrlVal(gvZKL_PVM, ctrl, &s), 0) << "control " << ctrl;
    return s;
}

int PvmTest::color(int ctrl) const {
    int c = -1;
    EXPECT_GE(GetCtrlAttribute(gvZKL_PVM, ctrl, ATTR_TEXT_COLOR, &c), 0) << "control " << ctrl;
    return c;
}

double PvmTest::number(int ctrl) const {
    // NAN equals no number, so a failed read cannot match an expected value.
    double v = NAN;
    EXPECT_GE(GetCtrlVal(gvZKL_PVM, ctrl, &v), 0) << "control " << ctrl;
    return v;
}

double PvmTest::interval() const {
    double v = 0;
    GetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_INTERVAL, &v);
    return v;
}

int PvmTest::timerEnabled() const {
    int v = -1;
    GetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_ENABLED, &v);
    return v;
}

int PvmTest::checked(int item) const {
    int v = -1;
    EXPECT_GE(GetMenuBarAttribute(gvMenu_PVM, item, ATTR_CHECKED, &v), 0) << "item " << item;
    return v;
}

std::string PvmTest::record(const std::string& name) const {
    std::ifstream in(wd_.root() + "/Record/" + name, std::ios::binary);
    std::ostringstream s;
    // A file that is missing gives an empty string, not a failure.
    s << in.rdbuf();
    return s.str();
}
