/*
 * Runs the whole tool against a simulated module and plays the user on the Test & Setting page.
 * SetUp opens the module first, then loads all panels, selects tab page 2 and displays the panel,
 * because the gestures refuse controls that are not visible. Gestures go through the real Qt
 * widgets, while most readers ask the panel layer for values and attributes of gvOther. Timers are
 * ticked by hand, and newWrites() reports what reached the module between two calls.
 */
#include "tests/cfg/other_fixture.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/support/silencing_backend.h"

namespace {

// Drops both strings, so a popup raised during a test leaves no trace in it.
void ignore_popup(const std::string&, const std::string&) {}

QWidget* widget(int ctrl) {
    return qobject_cast<QWidget*>(UiControlObject(gvOther, ctrl));
}

}  // namespace

bool OtherTest::pvTimer() const {
    return enabled(gvZKL_CFG, CFG_PVTIMER);
}

void OtherTest::SetUp() {
    ToolStateTest::SetUp();
    UiSetPopupHandler(ignore_popup);
    module_ = OpenSimulatedCom3(wd_, silenced_);
    ASSERT_NE(module_, nullptr);
    ASSERT_GE(Load_All_Panels(), 0) << UiLastErrorText();
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 2);
    DisplayPanel(gvZKL_CFG);
}

void OtherTest::click(int ctrl) {
    QWidget* w = widget(ctrl);
    ASSERT_NE(w, nullptr) << "control " << ctrl;
    // A fatal check here ends only this helper; the calling test runs on, though it is marked as
    // failed.
    ASSERT_TRUE(w->isVisible()) << "control " << ctrl;
    // A switch reacts to its box and text only, at its left end.
    const QPoint at = qobject_cast<QCheckBox*>(w) ? QPoint(8, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

void OtherTest::clickCell(int column) {
    auto* table = qobject_cast<QTableWidget*>(widget(OTHER_OP_TABLE));
    ASSERT_NE(table, nullptr);
    // Columns are numbered from 1 as in the panel layer, so column 1 is Qt's item(0, 0).
    const QRect cell = table->visualItemRect(table->item(0, column - 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

void OtherTest::type(int ctrl, const std::string& text) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(widget(ctrl));
    ASSERT_NE(spin, nullptr) << "control " << ctrl;
    ASSERT_TRUE(spin->isVisible()) << "control " << ctrl;
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromStdString(text));
    QTest::keyClick(spin, Qt::Key_Return);
}

bool OtherTest::tick(int timer) {
    // Unlike a direct callback call, this refuses a stopped timer, so tests can assert that a
    // timer no longer runs.
    if (!enabled(gvOther, timer)) return false;
    int result = 0;
    CallCtrlCallback(gvOther, timer, EVENT_TIMER_TICK, 0, 0, &result);
    return true;
}

bool OtherTest::enabled(int panel, int timer) const {
    // The start value -1 is neither on nor off, so a failed read returns false besides failing the
    // expectation.
    int v = -1;
    EXPECT_GE(GetCtrlAttribute(panel, timer, ATTR_ENABLED, &v), 0) << "timer " << timer;
    return v == 1;
}

int OtherTest::value(int ctrl) const {
    int v = -1;
    EXPECT_GE(GetCtrlVal(gvOther, ctrl, &v), 0) << "control " << ctrl;
    return v;
}

double OtherTest::number(int ctrl) const {
    double v = -1e9;
    EXPECT_GE(GetCtrlVal(gvOther, ctrl, &v), 0) << "control " << ctrl;
    return v;
}

std::string OtherTest::shown(int ctrl) const {
    auto* spin = qobject_cast<QAbstractSpinBox*>(widget(ctrl));
    // Reads the text as displayed, with the field's own formatting, where number() gives the
    // stored value.
    return spin ? spin->text().toStdString() : std::string("(not a numeric field)");
}

std::string OtherTest::status() const {
    std::string s;
    GetCtrlVal(gvOther, OTHER_STATUS, &s);
    return s;
}

int OtherTest::statusColour() const {
    int c = -1;
    GetCtrlAttribute(gvOther, OTHER_STATUS, ATTR_TEXT_COLOR, &c);
    return c;
}

int OtherTest::cellColour(int column) const {
    int c = -1;
    GetTableCellAttribute(gvOther, OTHER_OP_TABLE, MakePoint(column, 1), ATTR_TEXT_BGCOLOR, &c);
    return c;
}

bool OtherTest::visible(int ctrl) const {
    int v = -1;
    GetCtrlAttribute(gvOther, ctrl, ATTR_VISIBLE, &v);
    return v == 1;
}

bool OtherTest::dimmed(int ctrl) const {
    int v = -1;
    GetCtrlAttribute(gvOther, ctrl, ATTR_DIMMED, &v);
    return v == 1;
}

void OtherTest::pvReading(bool on) {
    // Switch and timer are set separately so that both agree.
    SetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, on ? 1 : 0);
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, on ? 1 : 0);
}

Writes OtherTest::newWrites() {
    const std::vector<zklsim::Request> log = module_->requests();
    const size_t heard = module_->requestsHeard();
    // Index of the oldest request still in the log: with 10 heard and 4 kept, it is 6. If seen_ is
    // 8, the loop starts at log[2]; if seen_ is 3, requests 3 to 5 are gone and it starts at
    // log[0].
    const size_t first = heard - log.size();  // the log keeps only the latest requests
    Writes out;
    for (size_t i = std::max(seen_, first); i < heard; ++i) {
        const zklsim::Request& r = log[i - first];
        // Function 6 is Modbus's write of a single register; reads, and writes the module did not
        // carry out, are passed over.
        if (r.function == 6 && r.carriedOut) out.push_back({r.address, r.word});
    }
    // Moves past everything heard, not just the writes, so a second call straight after returns an
    // empty list.
    seen_ = heard;
    return out;
}
