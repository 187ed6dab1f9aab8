/*
 * Turns test steps into Qt mouse and key events and direct timer ticks, and turns the module's
 * request log back into register numbers and values. SetUp() builds on CfgModuleTest, then fixes
 * the clock and shows the panel; TearDown() resets clock and language before the base class cleans
 * up. In between, a test acts, then inspects controls through the getters or traffic through
 * writes() and reads(), which start at the log position seen_.
 */
#include "tests/cfg/params_fixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/Search_APIs.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"

namespace {

// Log lines hold two-digit hex bytes one character apart, so byte n starts at 3 * n: the function
// code is at 3, the register at 6 and 9.
int hex_byte(const std::string& line, size_t at) {
    return static_cast<int>(std::stoul(line.substr(at, 2), nullptr, 16));
}

// Where a mouse or key event on a control lands: a spin box's own text field.
QWidget* target(int panel, int control) {
    QWidget* w = CfgWidget(panel, control);
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        if (QLineEdit* e = s->findChild<QLineEdit*>()) return e;
    return w;
}

}  // namespace

void ParamsTest::SetUp() {
    CfgModuleTest::SetUp();
    // A fatal failure in the base SetUp() only returns from that function, so it is checked here
    // before the panel is used.
    if (HasFatalFailure()) return;
    UiSetFixedDateTime(2024, 3, 5, 14, 3, 9);
    DisplayPanel(gvZKL_CFG);
    QApplication::processEvents();
}

void ParamsTest::TearDown() {
    UiSetFixedDateTime(0, 0, 0, 0, 0, -1);
    // The language is a global and would carry over into the next test.
    gvLang = 0;
    CfgModuleTest::TearDown();
}

void ParamsTest::tick_rw() {
    ASSERT_GE(CfgTick(gvCFG, CFG_PAGE_RW_TIMER), 0);
}

void ParamsTest::tick_pv() {
    ASSERT_GE(CfgTick(gvZKL_CFG, CFG_PVTIMER), 0);
}

void ParamsTest::tick_do() {
    ASSERT_GE(CfgTick(gvZKL_CFG, CFG_DO_TIMER), 0);
}

void ParamsTest::click(int panel, int control) {
    QWidget* w = target(panel, control);
    ASSERT_NE(w, nullptr) << "control " << control;
    CfgClickLeftEnd(w);
}

void ParamsTest::type_in(int panel, int control, const std::string& text) {
    QWidget* w = target(panel, control);
    ASSERT_NE(w, nullptr) << "control " << control;
    w->setFocus();
    // Selects the old text so that the typed keys replace it.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    QTest::keyClicks(w, QString::fromStdString(text));
    QTest::keyClick(w, Qt::Key_Return);
}

double ParamsTest::field(int offset) const {
    double v = 0;
    GetCtrlVal(gvCFG, Paras_info(offset)->control, &v);
    return v;
}

int ParamsTest::precision(int offset) const {
    int p = -1;
    GetCtrlAttribute(gvCFG, Paras_info(offset)->control, ATTR_PRECISION, &p);
    return p;
}

int ParamsTest::value(int panel, int control) const {
    int v = -1;
    GetCtrlVal(panel, control, &v);
    return v;
}

int ParamsTest::colour(int panel, int control) const {
    return CfgColour(panel, control);
}

int ParamsTest::enabled(int panel, int control) const {
    return CfgAttr(panel, control, ATTR_ENABLED);
}

int ParamsTest::dimmed(int panel, int control) const {
    return CfgAttr(panel, control, ATTR_DIMMED);
}

double ParamsTest::interval(int panel, int control) const {
    double v = -1;
    GetCtrlAttribute(panel, control, ATTR_INTERVAL, &v);
    return v;
}

void ParamsTest::fill_block(int channel, int dp) {
    for (int k = 0; k < PARAS_COUNT; ++k)
        module_->setReg(32 * (channel - 1) + k, static_cast<uint16_t>(100 * channel + k));
    // Comes after the loop, which also fills the DP register. For channel 2, offset 3 is register
    // 35 and holds 203.
    module_->setReg(32 * (channel - 1) + PARAS_DP_OFFSET, static_cast<uint16_t>(dp));
}

std::vector<std::pair<int, int>> ParamsTest::writes() const {
    std::vector<std::pair<int, int>> out;
    const std::vector<std::string> log = module_->requestLog();
    // Keeps function 6, a single-register write: "01 06 00 98 00 05" becomes register 152, value
    // 5.
    for (size_t i = seen_; i < log.size(); ++i)
        if (hex_byte(log[i], 3) == 6)
            out.push_back({hex_byte(log[i], 6) << 8 | hex_byte(log[i], 9),
                           hex_byte(log[i], 12) << 8 | hex_byte(log[i], 15)});
    return out;
}

std::vector<int> ParamsTest::reads() const {
    std::vector<int> out;
    const std::vector<std::string> log = module_->requestLog();
    for (size_t i = seen_; i < log.size(); ++i)
        if (hex_byte(log[i], 3) == 3) out.push_back(hex_byte(log[i], 6) << 8 | hex_byte(log[i], 9));
    return out;
}
