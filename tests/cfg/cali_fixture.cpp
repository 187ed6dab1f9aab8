/*
 * Drives the Calibration page with Qt mouse and key events and reads the result back from its
 * controls, while the test decides when a timer fires. A gesture only queues work on most paths,
 * so a test follows it with tick(), which hands the event to the timer's callback if that timer is
 * enabled. mark() and heard() work as a pair on the module's request counter: what arrived after
 * the mark is returned, and written() narrows that to writes carried out.
 */
#include "tests/cfg/cali_fixture.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <algorithm>

#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"

namespace {

// Gives null when the control has no widget behind it, which is why the gestures assert on the
// result before using it.
QWidget* Widget(int panel, int ctrl) {
    return qobject_cast<QWidget*>(UiControlObject(panel, ctrl));
}

}  // namespace

void CaliTest::SetUp() {
    CfgModuleTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the panel
    // calls below would still run.
    if (HasFatalFailure()) return;
    DisplayPanel(gvZKL_CFG);
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 3);
    // The one-shot timers fire only when a test ticks them, however long a test takes.
    for (int t : {CALI_STORE_TIMER, CALI_RANGE_R_TIMER, CALI_RANGE_W_TIMER, CALI_TYPE_TIMER})
        SetCtrlAttribute(gvCali, t, ATTR_INTERVAL, 3600.0);
    // The live view runs, as when the panel was opened from the PV monitor.
    SetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, 1);
    // An hour between ticks keeps the PV timer from firing during a test; pvRunning() only looks
    // at whether it is enabled.
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_INTERVAL, 3600.0);
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 1);
}

void CaliTest::clickChannel(int channel) {
    auto* table = qobject_cast<QTableWidget*>(Widget(gvCali, CALI_TABLE));
    ASSERT_NE(table, nullptr);
    // Channels count from 1 and Qt's columns from 0, so channel 3 is column 2. The rectangle is in
    // viewport coordinates, so the click goes to the viewport too.
    const QPoint at = table->visualItemRect(table->item(0, channel - 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
}

void CaliTest::clickPoint(int point) {
    // Relies on the point switches having consecutive control ids from CALI_SW1.
    QWidget* box = Widget(gvCali, CALI_SW1 + point - 1);
    ASSERT_NE(box, nullptr);
    // Aims near the left edge at mid height, not at the centre that mouseClick would take by
    // default.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

void CaliTest::clickButton(int ctrl) {
    QWidget* b = Widget(gvCali, ctrl);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

void CaliTest::typeInto(int ctrl, const std::string& text) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(Widget(gvCali, ctrl));
    ASSERT_NE(spin, nullptr);
    spin->setFocus();
    // Without the selection the typed characters would be added to the old number instead of
    // replacing it.
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromStdString(text));
    QTest::keyClick(spin, Qt::Key_Return);
}

bool CaliTest::tick(int timer) {
    // Ticking a stopped timer would run a callback that could not happen in use, so tests assert
    // on this result.
    if (!running(timer)) return false;
    int result = 0;
    CallCtrlCallback(gvCali, timer, EVENT_TIMER_TICK, 0, 0, &result);
    return true;
}

bool CaliTest::running(int timer) const {
    int on = 0;
    GetCtrlAttribute(gvCali, timer, ATTR_ENABLED, &on);
    return on != 0;
}

bool CaliTest::pvRunning() const {
    int on = 0;
    GetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, &on);
    return on != 0;
}

double CaliTest::interval(int timer) const {
    double s = 0;
    GetCtrlAttribute(gvCali, timer, ATTR_INTERVAL, &s);
    return s;
}

std::string CaliTest::status() const {
    return text(gvCali, CALI_STATUS);
}

int CaliTest::statusColour() const {
    int c = -1;
    GetCtrlAttribute(gvCali, CALI_STATUS, ATTR_TEXT_COLOR, &c);
    return c;
}

int CaliTest::value(int ctrl) const {
    int v = -99999;
    // A failed read is reported here, but the test goes on with -99999.
    EXPECT_GE(GetCtrlVal(gvCali, ctrl, &v), 0) << "control " << ctrl;
    return v;
}

double CaliTest::number(int ctrl) const {
    double v = -99999;
    EXPECT_GE(GetCtrlVal(gvCali, ctrl, &v), 0) << "control " << ctrl;
    return v;
}

bool CaliTest::dimmed(int ctrl) const {
    int d = 0;
    GetCtrlAttribute(gvCali, ctrl, ATTR_DIMMED, &d);
    return d != 0;
}

bool CaliTest::on(int ctrl) const {
    return value(ctrl) != 0;
}

int CaliTest::cellColour(int column) const {
    int c = -1;
    // Column comes first and both count from 1, unlike the Qt table used for clicking.
    GetTableCellAttribute(gvCali, CALI_TABLE, MakePoint(column, 1), ATTR_TEXT_BGCOLOR, &c);
    return c;
}

void CaliTest::mark() {
    mark_ = module_->requestsHeard();
}

std::vector<zklsim::Request> CaliTest::heard() const {
    const std::vector<zklsim::Request> all = module_->requests();
    const size_t total = module_->requestsHeard();
    // The log may hold fewer requests than were heard. With 10 heard, a mark at 7 and 5 kept, 5 -
    // 3 = 2 are skipped; if only 2 were kept, nothing is skipped.
    const size_t skip = all.size() - std::min(all.size(), total - mark_);
    return {all.begin() + static_cast<long>(skip), all.end()};
}

std::vector<zklsim::Write> CaliTest::written() const {
    std::vector<zklsim::Write> out;
    for (const zklsim::Request& r : heard())
        if (r.function == 6 && r.carriedOut)
            out.push_back({r.address, static_cast<uint16_t>(r.word), r.at});
    return out;
}

void CaliTest::chooseChannel(int channel) {
    clickChannel(channel);
    // Shows that the click really queued a range read, which must end before the test goes on.
    ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
    ASSERT_EQ(status(), "OK");
}
