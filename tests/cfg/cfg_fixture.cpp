/*
 * Loads the real configuration panel for page tests, optionally with a simulated module behind its
 * serial port, and supplies helpers that read controls, fire timers and send mouse and key events.
 * Setup is layered: tool state, callbacks, panel and tab pages, then the module. The page handles
 * land in shared globals, so the helpers work only after setup has filled them.
 */
#include "tests/cfg/cfg_fixture.h"

#include <QAbstractSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include "app/Menu.h"
#include "app/main.h"
#include "cfg/ZKL_CFG.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "snap/ZKL_SNAP.h"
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
    // Callbacks are registered before LoadPanel because the panel and its menu refer to them by
    // name.
    CFG_register_callbacks();
    RegisterPanelCallback("ZKL_CFG_F", no_panel_callback);
    RegisterCtrlCallback("TAB_F", no_ctrl_callback);
    Menu_register_callbacks();  // the menu items name their callbacks
    Snap_register_callbacks();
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
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the module would be opened with no panel.
    if (HasFatalFailure()) return;
    module_ = OpenSimulatedCom3(wd_, silenced_);
    ASSERT_NE(module_, nullptr);
}

void CfgModuleTest::TearDown() {
    CfgPanelTest::TearDown();
}

QWidget* CfgWidget(int panel, int ctrl) {
    return qobject_cast<QWidget*>(UiControlObject(panel, ctrl));
}

// Calls the timer's callback at once without checking that it is enabled; the callback's own
// result is dropped.
int CfgTick(int panel, int timer) {
    int result = 0;
    return CallCtrlCallback(panel, timer, EVENT_TIMER_TICK, 0, 0, &result);
}

int CfgAttr(int panel, int ctrl, int attr) {
    int v = -1;
    GetCtrlAttribute(panel, ctrl, attr, &v);
    return v;
}

bool CfgTimerOn(int panel, int timer) {
    // The -1 that CfgAttr starts from counts as not running.
    return CfgAttr(panel, timer, ATTR_ENABLED) == 1;
}

int CfgColour(int panel, int ctrl) {
    return CfgAttr(panel, ctrl, ATTR_TEXT_COLOR);
}

std::string CfgText(int panel, int ctrl) {
    std::string s;
    GetCtrlVal(panel, ctrl, &s);
    return s;
}

int CfgCellColour(int panel, int table, int column) {
    int c = -1;
    GetTableCellAttribute(panel, table, MakePoint(column, 1), ATTR_TEXT_BGCOLOR, &c);
    return c;
}

void CfgClickLeftEnd(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

void CfgClickCell(int panel, int table, int column) {
    auto* t = qobject_cast<QTableWidget*>(CfgWidget(panel, table));
    ASSERT_NE(t, nullptr);
    // Qt counts cells from 0, the panel table from 1: column 3 here is item(0, 2), the cell
    // CfgCellColour reads at (3, 1).
    const QRect cell = t->visualItemRect(t->item(0, column - 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
}

void CfgTypeInto(QAbstractSpinBox* spin, const std::string& text) {
    spin->setFocus();
    // Selecting everything makes the typed text replace the old value; Return then commits it.
    spin->selectAll();
    QTest::keyClicks(spin, QString::fromStdString(text));
    QTest::keyClick(spin, Qt::Key_Return);
}
