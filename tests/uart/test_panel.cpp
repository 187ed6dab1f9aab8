// The communication panel file: ring items, ranges, start values and accessible names.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

#include "app/main.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART_panel.h"

namespace {

// A control that is missing or is no combo box gives an empty list, so the comparison fails
// instead of the test crashing.
QStringList Items(int control) {
    QStringList items;
    auto* ring = qobject_cast<QComboBox*>(UiControlObject(gvCommu, control));
    if (ring)
        for (int i = 0; i < ring->count(); ++i) items << ring->itemText(i);
    return items;
}

TEST_F(CommuTest, PanelRingsRangesAndStartValues) {
    LoadPanels();
    EXPECT_EQ(Items(COMMU_BAUD), (QStringList{"9600", "19200", "38400", "115200"}));
    EXPECT_EQ(Items(COMMU_FRAMING), (QStringList{"N81", "N82", "O81", "E81"}));
    EXPECT_EQ(Items(COMMU_SCAN_TYPE), (QStringList{"Connect directly", "Scan ADDR & BAUD"}));
    // The value of these two rings equals the item's index, 0 to 3, which the port tests rely on
    // when they set a baud rate or framing.
    for (int i = 0; i < 4; ++i) {
        Set(COMMU_BAUD, i);
        EXPECT_EQ(Int(COMMU_BAUD), i);
        Set(COMMU_FRAMING, i);
        EXPECT_EQ(Int(COMMU_FRAMING), i);
    }
    EXPECT_EQ(Attr(COMMU_PORT_NUM, ATTR_MIN_VALUE), 0);
    EXPECT_EQ(Attr(COMMU_PORT_NUM, ATTR_MAX_VALUE), 256);
    EXPECT_EQ(Attr(COMMU_ADDR, ATTR_MIN_VALUE), 1);
    EXPECT_EQ(Attr(COMMU_ADDR, ATTR_MAX_VALUE), 255);
    EXPECT_EQ(Status(), "---");
    EXPECT_EQ(Attr(COMMU_SCAN_TIMER, ATTR_ENABLED), 0);
    EXPECT_EQ(Attr(COMMU_SCAN_IND, ATTR_VISIBLE), 0);
    // The scan timer starts disabled but must already have a usable interval.
    double interval = 0;
    GetCtrlAttribute(gvCommu, COMMU_SCAN_TIMER, ATTR_INTERVAL, &interval);
    EXPECT_GT(interval, 0.0);
}

TEST_F(CommuTest, EveryControlHasAnAccessibleNameAndThePanelFitsTheScreen) {
    LoadPanels();
    QWidget* panel = UiPanelWidget(gvCommu);
    ASSERT_NE(panel, nullptr);
    int controls = 0;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        // Only widgets that carry a control number and can take the focus count; inner parts of
        // composite widgets and plain labels are passed over.
        if (!w->property("ctrl").isValid() || w->focusPolicy() == Qt::NoFocus) continue;
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << w->metaObject()->className() << " ctrl " << w->property("ctrl").toInt();
    }
    // The exact count proves that the loop really checked something, and it has to change when a
    // focusable control is added or removed.
    EXPECT_EQ(controls, 17);
    // Takes the larger of the present size and the smallest size the layout asks for, so a panel
    // that would have to grow is measured at its grown size.
    const QSize size = panel->size().expandedTo(panel->minimumSizeHint());
    EXPECT_LE(size.width(), 1280);
    EXPECT_LE(size.height(), 800 - 60);  // room for the window frame and a task bar
}

}  // namespace
