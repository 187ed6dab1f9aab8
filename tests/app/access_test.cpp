// The communication panel and the PV monitor as a keyboard user, a screen reader or an
// automation tool meets them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "platform/widgets.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/a11y.h"
#include "uart/UART_panel.h"

namespace {

// Checks what a keyboard or a screen reader gets from the two panels: unique mnemonics, names and
// descriptions, and a layout that holds under long texts. Each test runs the started tool with its
// pop-ups swallowed and a virtual clock. Values go in through the tool's own control calls, and
// the results are read from the Qt widgets behind them, so the way from control to widget is
// tested too.
void ignore_popup(const std::string&, const std::string&) {}

class PanelAccessTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        // The pop-up handler and the virtual clock are set before start(), so start-up already
        // runs under them.
        UiSetPopupHandler(ignore_popup);
        ClockSetVirtual(true);
        start();
    }
};

// A widget without the property counts as no indicator, since an invalid QVariant converts to
// false; so does a null pointer.
bool IsIndicator(const QWidget* w) {
    return w && w->property("indicator").toBool();
}

TEST_F(PanelAccessTest, MnemonicsOnlyOnControlsAndNoneRepeatedOnAPanel) {
    for (int panel : {gvCommu, gvZKL_PVM}) {
        SCOPED_TRACE(panel == gvCommu ? "communication panel" : "PV monitor");
        // Made anew for each panel: the same key may serve on both panels, but not twice on one.
        std::map<QString, QString> taken;  // key -> text that takes it
        auto take = [&](const QString& text) {
            // "&Open" gives Alt+O; a text without a mnemonic gives an empty sequence and takes no
            // key.
            const QString key = QKeySequence::mnemonic(text).toString();
            if (key.isEmpty()) return;
            EXPECT_EQ(taken.count(key), 0u)
                << key.toStdString() << " taken by \"" << taken[key].toStdString() << "\" and \""
                << text.toStdString() << "\"";
            taken[key] = text;
        };
        QWidget* root = UiPanelWidget(panel);
        ASSERT_NE(root, nullptr);
        for (QLabel* l : root->findChildren<QLabel*>()) {
            if (QKeySequence::mnemonic(l->text()).isEmpty()) continue;
            // A mnemonic on a label moves to its field: there must be one a user acts on.
            EXPECT_TRUE(l->buddy() && !IsIndicator(l->buddy())) << l->text().toStdString();
            take(l->text());
        }
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) take(b->text());
        for (QGroupBox* g : root->findChildren<QGroupBox*>()) take(g->title());
    }
}

TEST_F(PanelAccessTest, IndicatorsReadTheirTextTimersStayHiddenMenusGoByTitle) {
    SetCtrlVal(gvCommu, COMMU_REASON, "COM3: the port is not open");
    std::string status;
    // The status is read back instead of written into the test, as start-up decides it. The name
    // must stay the label and the description must carry the value.
    GetCtrlVal(gvCommu, COMMU_STATUS, &status);
    auto* statusText = qobject_cast<QWidget*>(UiControlObject(gvCommu, COMMU_STATUS));
    ASSERT_NE(statusText, nullptr);
    EXPECT_EQ(A11yText(statusText, QAccessible::Name), "Status");
    EXPECT_EQ(A11yText(statusText, QAccessible::Description).toStdString(), status);
    EXPECT_EQ(A11yText(UiControlObject(gvCommu, COMMU_REASON), QAccessible::Description),
              "COM3: the port is not open");

    for (int panel : {gvCommu, gvZKL_PVM}) {
        DisplayPanel(panel);
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(UiPanelWidget(panel));
        ASSERT_NE(root, nullptr);
        int controls = 0;
        A11yWalk(root, [&](QAccessibleInterface* a) {
            // The cast also gives null for an interface without an object, so such nodes pass.
            EXPECT_EQ(qobject_cast<ZTimer*>(a->object()), nullptr);
            ++controls;
        });
        // Keeps the check above from passing merely because the walk met next to nothing.
        EXPECT_GT(controls, 10);
    }

    const QList<QMenu*> menus = UiPanelWidget(gvZKL_PVM)->findChildren<QMenu*>();
    ASSERT_FALSE(menus.isEmpty());
    for (QMenu* m : menus) {
        QString title = m->title();
        // The title holds the mnemonic mark, the accessible name must not: "&File" is to be read
        // as "File".
        title.remove('&');
        EXPECT_EQ(A11yText(m, QAccessible::Name), title) << m->objectName().toStdString();
    }
}

TEST_F(PanelAccessTest, ALongReasonKeepsTheLayoutAndALongPortNameKeepsItsComNumberInView) {
    QWidget* root = UiPanelWidget(gvCommu);
    root->resize(720, 430);
    DisplayPanel(gvCommu);
    // Lets the layout settle before the geometry is taken as the measure for the later comparison.
    QTest::qWait(50);
    auto* list = qobject_cast<QListWidget*>(UiControlObject(gvCommu, COMMU_PORT_LIST));
    auto* status = qobject_cast<QWidget*>(UiControlObject(gvCommu, COMMU_STATUS));
    ASSERT_TRUE(list && status);
    const QRect listBefore = list->geometry(), statusBefore = status->geometry();
    const QSize panelBefore = root->size();

    SetCtrlVal(gvCommu, COMMU_REASON,
               "open /dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-"
               "if00-port0 (9600 N81): Permission denied (add your user to the dialout group: "
               "sudo usermod -aG dialout technician, then log in again)");
    // The COM number stands at the end of the name, so an item cut at the right edge would lose
    // just the part a user needs.
    const std::string name =
        "Virtual serial port /dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_"
        "Controller_D-if00-port0 (COM12)";
    // Index -1 appends, which is why the last item is the one measured below.
    InsertListItem(gvCommu, COMMU_PORT_LIST, -1, name.c_str(), 12);
    QTest::qWait(50);
    EXPECT_EQ(root->size(), panelBefore);
    EXPECT_EQ(list->geometry(), listBefore);
    EXPECT_EQ(status->geometry(), statusBefore);

    // The whole item lies inside the list's view: nothing to scroll sideways to.
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    const QRect item = list->visualItemRect(list->item(list->count() - 1));
    EXPECT_LE(item.right(), list->viewport()->width());
    const QFontMetrics fm(list->font());
    EXPECT_GE(item.height(), 2 * fm.height());  // wrapped, not cut
}

}  // namespace
