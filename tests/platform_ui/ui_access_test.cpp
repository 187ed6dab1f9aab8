// What a screen reader or an automation tool gets through the accessibility interface, and
// numeric indicators that are displays, not fields.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <functional>

#include "platform/widgets.h"
#include "tests/platform_ui/ui_fixture.h"
#include "tests/support/a11y.h"

TEST_F(UiPanelTest, IndicatorsExposeTheTextTheyShowAndKeepTheirLabelAsName) {
    EXPECT_EQ(A11yText(W(kStatus), QAccessible::Description), "---");  // as loaded
    struct Case {
        int control;
        double number;  // NaN: a text
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {kStatus, NAN, "Reading", "Status"},
        {kStatus, NAN, "No response", "Status"},
        {kAux, 25.3, "25.3", "Aux"},
        {kAux, -4, "-4.0", "Aux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(std::isnan(c.number) ? SetCtrlVal(panel, c.control, c.text)
                                       : SetCtrlVal(panel, c.control, c.number),
                  0);
        EXPECT_EQ(A11yText(W(c.control), QAccessible::Description), c.text);
        EXPECT_EQ(A11yText(W(c.control), QAccessible::Name), c.name);
    }
    SetCtrlAttribute(panel, kAux, ATTR_PRECISION, 2);  // what shows changes with the precision
    EXPECT_EQ(A11yText(W(kAux), QAccessible::Description), "-4.00");
}

TEST_F(UiPanelTest, TimersStayOutOfTheAccessibilityTree) {
    Show();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(UiPanelWidget(panel));
    ASSERT_NE(root, nullptr);
    std::vector<QObject*> seen;
    A11yWalk(root, [&](QAccessibleInterface* a) { seen.push_back(a->object()); });
    auto has = [&](QObject* o) { return std::find(seen.begin(), seen.end(), o) != seen.end(); };
    EXPECT_TRUE(has(W(kGo)));  // the walk reaches the controls
    EXPECT_TRUE(has(W(kStatus)));
    for (QObject* o : seen) EXPECT_EQ(qobject_cast<ZTimer*>(o), nullptr);
    int enabled = -1;  // and the timer still works as a control
    EXPECT_EQ(GetCtrlAttribute(panel, kTimer, ATTR_ENABLED, &enabled), 0);
}

TEST_F(UiPanelTest, MenusAreNamedByTheirTitles) {
    auto* menu = UiPanelWidget(panel)->findChild<QMenu*>("menuPv");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(A11yText(menu, QAccessible::Name), "PV");  // "&PV" in the file
    SetMenuBarAttribute(GetPanelMenuBar(panel), kMenuPv, ATTR_MENU_NAME, "Alarm & Commu.");
    EXPECT_EQ(A11yText(menu, QAccessible::Name), "Alarm & Commu.");
}

TEST_F(UiPanelTest, NumericIndicatorIsADisplayThatTakesNoFocusAndNoTyping) {
    Show();
    auto* aux = static_cast<QAbstractSpinBox*>(W(kAux));
    QLineEdit* edit = aux->findChild<QLineEdit*>();
    EXPECT_TRUE(aux->isReadOnly());
    EXPECT_EQ(aux->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_FALSE(aux->hasFrame());
    EXPECT_EQ(aux->palette().color(QPalette::Base).alpha(), 0);  // the panel shows through
    auto* label = UiPanelWidget(panel)->findChild<QLabel*>("lblAux");
    EXPECT_EQ(label->text(), "Aux");  // "A&ux" in the file: no mnemonic to a display

    W(kName)->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), W(kName));
    for (int i = 0; i < 30; ++i) {  // round the whole tab chain
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), edit);
        EXPECT_NE(QApplication::focusWidget(), aux);
    }
    SetCtrlVal(panel, kAux, 12.5);
    QTest::keyClicks(edit, "9");
    double d = 0;
    GetCtrlVal(panel, kAux, &d);
    EXPECT_DOUBLE_EQ(d, 12.5);
    EXPECT_TRUE(gCtrlEvents.empty()) << ::testing::PrintToString(gCtrlEvents);

    // An ordinary numeric field keeps its edit look and its focus.
    EXPECT_NE(W(kSv)->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(static_cast<QAbstractSpinBox*>(W(kSv))->hasFrame());
}
