// Values, attributes, lists, tables, menus, tab pages and strip charts through their handles.
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "platform/widgets.h"
#include "tests/platform_ui/ui_fixture.h"

// Sets values and attributes by panel and control number, then checks them through the matching
// getter, through the Qt widget behind the control, or both. Looking at the widget catches a
// getter that merely repeats what was stored. Most tests also make calls that must be refused and
// compare the exact status code, so that a bad handle, a bad control, a wrong type and an index
// out of range stay distinct. The chart test depends on real time as well, because redraws are
// held back between rows.
TEST_F(UiPanelTest, ValuesRoundTripByControlKind) {
    struct Case {
        int control;
        double set;  // NaN: set the text instead
        const char* text;
        double expect;
    };
    // The count control holds whole numbers, so 7.6 comes back as 8, while kSv keeps its fraction
    // and sign.
    const Case cases[] = {
        {kCount, 123, nullptr, 123},  {kCount, 7.6, nullptr, 8}, {kSv, 12.34, nullptr, 12.34},
        {kSv, -0.05, nullptr, -0.05}, {kBaud, 2, nullptr, 2},    {kSwitch, 1, nullptr, 1},
        {kLed, 1, nullptr, 1},        {kLed, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "control " << c.control << " set " << c.set);
        ASSERT_EQ(SetCtrlVal(panel, c.control, c.set), 0);
        double d = 0;
        ASSERT_EQ(GetCtrlVal(panel, c.control, &d), 0);
        EXPECT_NEAR(d, c.expect, 1e-9);
        // The same control must also be readable into an int, rounded to the nearest: 12.34 reads
        // as 12 and -0.05 as 0.
        int i = 0;
        ASSERT_EQ(GetCtrlVal(panel, c.control, &i), 0);
        EXPECT_EQ(i, static_cast<int>(std::lround(c.expect)));
    }
    for (int control : {kName, kStatus}) {
        // The non-ASCII characters must come back byte for byte, since the comparison is between
        // std::string values.
        ASSERT_EQ(SetCtrlVal(panel, control, "溫度 OK"), 0);
        std::string s;
        ASSERT_EQ(GetCtrlVal(panel, control, &s), 0);
        EXPECT_EQ(s, "溫度 OK");
    }
    std::string s;
    int i = 0;
    // A wrong type is refused in both directions and no conversion is tried: even the text "3" is
    // not taken as a number.
    EXPECT_EQ(SetCtrlVal(panel, kName, 3), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlVal(panel, kCount, "3"), UIE_TYPE_MISMATCH);
    EXPECT_EQ(GetCtrlVal(panel, kCount, &s), UIE_TYPE_MISMATCH);
    EXPECT_EQ(GetCtrlVal(panel, kStatus, &i), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlVal(panel, 999, 1), UIE_BAD_CONTROL);
    EXPECT_EQ(GetCtrlVal(-3, kCount, &i), UIE_BAD_HANDLE);
    // The ring takes only values that one of its items holds; 2 was accepted above, 7 belongs to
    // none.
    EXPECT_EQ(SetCtrlVal(panel, kBaud, 7), UIE_INDEX_RANGE);
}

// Precision is how many decimals show; the value held stays, so a later write sends it.
TEST_F(UiPanelTest, PrecisionChangesOnlyTheDecimalsShown) {
    // The line edit inside the spin box holds the text on screen, which lets the test tell the
    // decimals shown from the value held.
    auto* edit = W(kSv)->findChild<QLineEdit*>();
    struct Case {
        double set;
        int precision;
        const char* shown;
    };
    // Halves round away from zero. -1234.5 is the case that proves it: rounding to the even
    // neighbour would show -1234, whereas 25.5 shows 26 under either rule.
    const Case cases[] = {{25.5, 0, "26"},
                          {25.5, 2, "25.50"},
                          {1.2346, 3, "1.235"},
                          {-0.05, 1, "-0.1"},
                          {-1234.5, 0, "-1235"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.set << " at precision " << c.precision);
        // The value goes in while the previous case's precision is still in force. 1.2346 is set
        // at 2 decimals, for instance, and must still be held whole so that 3 decimals can show
        // 1.235.
        ASSERT_EQ(SetCtrlVal(panel, kSv, c.set), 0);
        ASSERT_EQ(SetCtrlAttribute(panel, kSv, ATTR_PRECISION, c.precision), 0);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        double d = 0;
        GetCtrlVal(panel, kSv, &d);
        EXPECT_DOUBLE_EQ(d, c.set);
        // Starts at a value no case expects, so a getter that leaves it unwritten cannot pass for
        // precision 0.
        int precision = -1;
        GetCtrlAttribute(panel, kSv, ATTR_PRECISION, &precision);
        EXPECT_EQ(precision, c.precision);
    }
    int precision = -1;
    GetCtrlAttribute(panel, kCount, ATTR_PRECISION, &precision);
    EXPECT_EQ(precision, 0);

    // Enter on the untouched field commits what it holds; typing replaces it.
    Show();
    SetCtrlVal(panel, kSv, 25.5);
    SetCtrlAttribute(panel, kSv, ATTR_PRECISION, 0);
    W(kSv)->setFocus();
    // The field shows 26 at this point. A commit that parsed the shown text would turn the held
    // 25.5 into 26.
    QTest::keyClick(W(kSv), Qt::Key_Return);
    // Exactly one event, from the Enter key: the many SetCtrlVal calls above must not be recorded
    // as commits.
    ASSERT_EQ(gCtrlEvents.size(), 1u);
    double d = 0;
    GetCtrlVal(panel, kSv, &d);
    EXPECT_DOUBLE_EQ(d, 25.5);
    SetCtrlAttribute(panel, kSv, ATTR_PRECISION, 2);
    // With the old text selected, the typed characters replace it instead of being inserted into
    // it.
    static_cast<QAbstractSpinBox*>(W(kSv))->selectAll();
    QTest::keyClicks(W(kSv), "7.25");
    QTest::keyClick(W(kSv), Qt::Key_Return);
    GetCtrlVal(panel, kSv, &d);
    EXPECT_DOUBLE_EQ(d, 7.25);
    EXPECT_EQ(edit->text(), "7.25");
}

// Qt reads "&" in these texts as a mnemonic marker; texts from code are literal.
TEST_F(UiPanelTest, TextsSetFromCodeKeepALiteralAmpersand) {
    const char* text = "Alarm & Commu.";
    auto* tabs = static_cast<QTabWidget*>(W(kTabs));
    ASSERT_EQ(SetTabPageAttribute(panel, kTabs, 1, ATTR_LABEL_TEXT, text), 0);
    EXPECT_EQ(tabs->tabText(1), "Alarm && Commu.");
    // mnemonic() returns the shortcut Qt would derive from the text; an empty one shows that no
    // letter was taken for an Alt key.
    EXPECT_TRUE(QKeySequence::mnemonic(tabs->tabText(1)).isEmpty());

    for (int control : {kGo, kCount}) {  // a button's own text, a field's buddy label
        SCOPED_TRACE(control);
        ASSERT_EQ(SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, text), 0);
        std::string back;
        // The getter has to undo any doubling of the "&" made for Qt, so that a caller reads back
        // just what it set. The accessible name carries the single "&" too.
        GetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, &back);
        EXPECT_EQ(back, text);
        EXPECT_EQ(W(control)->accessibleName(), text);
    }
    EXPECT_TRUE(QKeySequence::mnemonic(static_cast<QPushButton*>(W(kGo))->text()).isEmpty());
    auto* label = UiPanelWidget(panel)->findChild<QLabel*>("lblCount");
    EXPECT_TRUE(QKeySequence::mnemonic(label->text()).isEmpty());

    const int bar = GetPanelMenuBar(panel);
    for (int item : {kMenuPv, kStart}) {
        SCOPED_TRACE(item);
        // A menu's title and an item's text go through different attributes: kMenuPv is the menu
        // itself, kStart an item.
        const int attribute = item == kMenuPv ? ATTR_MENU_NAME : ATTR_ITEM_NAME;
        ASSERT_EQ(SetMenuBarAttribute(bar, item, attribute, "Test & Setting"), 0);
        std::string back;
        GetMenuBarAttribute(bar, item, attribute, &back);
        EXPECT_EQ(back, "Test & Setting");
    }
    auto* menu = UiPanelWidget(panel)->findChild<QMenu*>("menuPv");
    EXPECT_TRUE(QKeySequence::mnemonic(menu->title()).isEmpty());
    EXPECT_TRUE(QKeySequence::mnemonic(UiMenuAction(bar, kStart)->text()).isEmpty());
}

TEST_F(UiPanelTest, AttributesRoundTrip) {
    struct IntCase {
        int control, attribute, value;
    };
    // Pairs that occur twice have different values, so a setter that does nothing fails on at
    // least one of them. Order matters for kStatus: it is hidden and then shown again, and the
    // visibility check after the loops relies on that.
    const IntCase ints[] = {
        {kGo, ATTR_DIMMED, 1},
        {kGo, ATTR_DIMMED, 0},
        {kCount, ATTR_TEXT_BGCOLOR, 0xFFCC00},
        {kCount, ATTR_TEXT_BGCOLOR, 0xECE9D8},
        {kStatus, ATTR_TEXT_COLOR, VAL_DK_GREEN},
        {kStatus, ATTR_TEXT_BGCOLOR, VAL_WHITE},
        {kGo, ATTR_TEXT_COLOR, VAL_RED},
        {kCount, ATTR_LABEL_COLOR, VAL_BLUE},
        {kStatus, ATTR_VISIBLE, 0},
        {kStatus, ATTR_VISIBLE, 1},
        {kBaud, ATTR_CTRL_INDEX, 2},
        {kSv, ATTR_PRECISION, 4},
        {kTabs, ATTR_ACTIVE_TAB_PAGE, 1},
        {kTimer, ATTR_ENABLED, 1},
        {kTimer, ATTR_ENABLED, 0},
        {kLed, ATTR_ON_COLOR, VAL_GREEN},
        {kLed, ATTR_OFF_COLOR, 0x404040},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(::testing::Message() << "control " << c.control << " attribute " << c.attribute
                                          << " value " << c.value);
        ASSERT_EQ(SetCtrlAttribute(panel, c.control, c.attribute, c.value), 0);
        int v = -1;
        ASSERT_EQ(GetCtrlAttribute(panel, c.control, c.attribute, &v), 0);
        EXPECT_EQ(v, c.value);
    }
    struct TextCase {
        int control, attribute;
        const char* value;
    };
    const TextCase texts[] = {
        {kCount, ATTR_LABEL_TEXT, "Amount"},   {kGo, ATTR_LABEL_TEXT, "讀取全部 (F4)"},
        {kSwitch, ATTR_ON_TEXT, "On"},         {kSwitch, ATTR_OFF_TEXT, "Off"},
        {kSwitch, ATTR_LABEL_TEXT, "PV read"}, {kTable, ATTR_LABEL_TEXT, "Channel"},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(SetCtrlAttribute(panel, c.control, c.attribute, c.value), 0);
        std::string v;
        ASSERT_EQ(GetCtrlAttribute(panel, c.control, c.attribute, &v), 0);
        EXPECT_EQ(v, c.value);
    }
    // The text of a field's label lives in the separate buddy label, not in the field's own
    // widget.
    EXPECT_EQ(UiPanelWidget(panel)->findChild<QLabel*>("lblCount")->text(), "Amount");
    // The check box shows the text for its current state, here the off text. The label text set
    // after it must not take its place.
    EXPECT_EQ(static_cast<QCheckBox*>(W(kSwitch))->text(), "Off");
    // The panel is not displayed in this test, so isVisible() would be false whatever the
    // attribute says. isVisibleTo() asks whether the control would show along with its panel.
    EXPECT_TRUE(W(kStatus)->isVisibleTo(UiPanelWidget(panel)));

    ASSERT_EQ(SetCtrlAttribute(panel, kTimer, ATTR_INTERVAL, 0.75), 0);
    double interval = 0;
    GetCtrlAttribute(panel, kTimer, ATTR_INTERVAL, &interval);
    EXPECT_DOUBLE_EQ(interval, 0.75);

    // Status texts set text and colour together; the look follows.
    SetCtrlVal(panel, kStatus, "Read OK");
    SetCtrlAttribute(panel, kStatus, ATTR_TEXT_COLOR, VAL_DK_GREEN);
    // Checks the palette that the label is painted with, not just the attribute as stored.
    EXPECT_EQ(W(kStatus)->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));

    int v = 0;
    EXPECT_EQ(SetCtrlAttribute(panel, kLed, ATTR_PRECISION, 2), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, kCount, ATTR_TEXT_COLOR, "red"), UIE_TYPE_MISMATCH);
    // The interval is a fraction of seconds held as a double, so reading it into an int is refused
    // rather than cut to 0.
    EXPECT_EQ(GetCtrlAttribute(panel, kTimer, ATTR_INTERVAL, &v), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetCtrlAttribute(panel, kTimer, ATTR_INTERVAL, -1.0), UIE_INDEX_RANGE);
    // Index 2 was accepted above, so 3 is the first one past the end.
    EXPECT_EQ(SetCtrlAttribute(panel, kBaud, ATTR_CTRL_INDEX, 3), UIE_INDEX_RANGE);
    EXPECT_EQ(GetCtrlAttribute(panel, 999, ATTR_DIMMED, &v), UIE_BAD_CONTROL);
    EXPECT_EQ(GetCtrlAttribute(0, kGo, ATTR_DIMMED, &v), UIE_BAD_HANDLE);
    EXPECT_EQ(SetCtrlAttribute(panel, kGo, 9999, 1), UIE_BAD_ATTRIBUTE);
}

TEST_F(UiPanelTest, RingsAndListsHoldLabelsAndValues) {
    // Removes the items that came with the panel, so that the indices below count from the first
    // baud rate.
    ASSERT_EQ(ClearListCtrl(panel, kBaud), 0);
    for (int baud : {9600, 19200, 38400}) {
        // Index -1 appends. The ring ends up with 9600 at index 0, 19200 at 1 and 38400 at 2,
        // which is why setting the value 19200 selects index 1.
        ASSERT_EQ(InsertListItem(panel, kBaud, -1, std::to_string(baud).c_str(), baud), 0);
    }
    ASSERT_EQ(SetCtrlVal(panel, kBaud, 19200), 0);
    int v = 0, index = 0, count = 0;
    GetCtrlIndex(panel, kBaud, &index);
    GetCtrlVal(panel, kBaud, &v);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(v, 19200);
    EXPECT_EQ(SetCtrlVal(panel, kBaud, 1), UIE_INDEX_RANGE);  // values, not indices, now

    EXPECT_EQ(GetCtrlVal(panel, kPorts, &v), UIE_INDEX_RANGE);  // empty list
    InsertListItem(panel, kPorts, -1, "COM1", 1);
    InsertListItem(panel, kPorts, -1, "COM3", 3);
    // Goes in before the item now at index 1, giving COM1, COM2, COM3. Label 1 is then COM2, and
    // the value 3 is found at index 2.
    InsertListItem(panel, kPorts, 1, "COM2", 2);
    // Only -1 stands for the end; an index beyond the list is refused and adds nothing, so the
    // count below stays 3.
    EXPECT_EQ(InsertListItem(panel, kPorts, 9, "COM9", 9), UIE_INDEX_RANGE);
    GetNumListItems(panel, kPorts, &count);
    EXPECT_EQ(count, 3);
    std::string label;
    GetLabelFromIndex(panel, kPorts, 1, &label);
    EXPECT_EQ(label, "COM2");
    EXPECT_EQ(GetLabelFromIndex(panel, kPorts, 3, &label), UIE_INDEX_RANGE);
    GetCtrlVal(panel, kPorts, &v);
    EXPECT_EQ(v, 1);  // the first item is current
    SetCtrlVal(panel, kPorts, 3);
    GetCtrlIndex(panel, kPorts, &index);
    EXPECT_EQ(index, 2);
    ClearListCtrl(panel, kPorts);
    GetNumListItems(panel, kPorts, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(InsertListItem(panel, kCount, -1, "x", 1), UIE_TYPE_MISMATCH);
}

TEST_F(UiPanelTest, TableCellsAreColumnRowFromOne) {
    auto* table = static_cast<QTableWidget*>(W(kTable));
    // MakePoint takes column, then row, both from 1, while QTableWidget::item takes row, then
    // column, from 0. Point (3, 2) is therefore item(1, 2).
    ASSERT_EQ(SetTableCellVal(panel, kTable, MakePoint(3, 2), 7), 0);
    EXPECT_EQ(table->item(1, 2)->text(), "7");
    SetTableCellVal(panel, kTable, MakePoint(1, 1), 2.5);
    SetTableCellVal(panel, kTable, MakePoint(4, 1), "Ch 4");
    int i = 0;
    double d = 0;
    float f = 0;
    std::string s;
    GetTableCellVal(panel, kTable, MakePoint(3, 2), &i);
    GetTableCellVal(panel, kTable, MakePoint(1, 1), &d);
    GetTableCellVal(panel, kTable, MakePoint(1, 1), &f);
    GetTableCellVal(panel, kTable, MakePoint(4, 1), &s);
    EXPECT_EQ(i, 7);
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(s, "Ch 4");
    // A cell that holds text which is no number cannot be read as one.
    EXPECT_EQ(GetTableCellVal(panel, kTable, MakePoint(4, 1), &d), UIE_TYPE_MISMATCH);

    // Two colours in turn, so that a getter with a fixed answer fails. The second one stays for
    // the check on the Qt item below.
    for (int colour : {0xFFCC00, 0xECE9D8}) {
        ASSERT_EQ(SetTableCellAttribute(panel, kTable, MakePoint(2, 1), ATTR_TEXT_BGCOLOR, colour),
                  0);
        int back = 0;
        GetTableCellAttribute(panel, kTable, MakePoint(2, 1), ATTR_TEXT_BGCOLOR, &back);
        EXPECT_EQ(back, colour);
    }
    EXPECT_EQ(table->item(0, 1)->background().color(), QColor(0xEC, 0xE9, 0xD8));
    // The table has 4 columns and 2 rows, and each point lies one step outside it: column 0,
    // column 5, row 3 and row 0.
    for (Point bad : {MakePoint(0, 1), MakePoint(5, 1), MakePoint(1, 3), MakePoint(1, 0)})
        EXPECT_EQ(SetTableCellVal(panel, kTable, bad, 1), UIE_INDEX_RANGE);
    EXPECT_EQ(SetTableCellVal(panel, kCount, MakePoint(1, 1), 1), UIE_TYPE_MISMATCH);
}

TEST_F(UiPanelTest, MenuBarCheckMarksAndNames) {
    const int bar = GetPanelMenuBar(panel);
    // The menu bar has a handle of its own, distinct from the panel's, and asking again must
    // return the same one.
    ASSERT_GT(bar, panel);
    EXPECT_EQ(GetPanelMenuBar(panel), bar);
    // Ends with the mark set, which the check on the QAction after the loop relies on.
    for (int mark : {1, 0, 1}) {
        ASSERT_EQ(SetMenuBarAttribute(bar, kStop, ATTR_CHECKED, mark), 0);
        int back = -1;
        GetMenuBarAttribute(bar, kStop, ATTR_CHECKED, &back);
        EXPECT_EQ(back, mark);
    }
    EXPECT_TRUE(UiMenuAction(bar, kStop)->isChecked());
    SetMenuBarAttribute(bar, kMenuPv, ATTR_MENU_NAME, "PV 讀取");
    SetMenuBarAttribute(bar, kStart, ATTR_ITEM_NAME, "Read PV (Start)");
    std::string name;
    GetMenuBarAttribute(bar, kMenuPv, ATTR_MENU_NAME, &name);
    EXPECT_EQ(name, "PV 讀取");
    GetMenuBarAttribute(bar, kStart, ATTR_ITEM_NAME, &name);
    EXPECT_EQ(name, "Read PV (Start)");
    EXPECT_EQ(SetMenuBarAttribute(bar, 999, ATTR_CHECKED, 1), UIE_BAD_CONTROL);
    EXPECT_EQ(SetMenuBarAttribute(bar + 100, kStart, ATTR_CHECKED, 1), UIE_BAD_HANDLE);
    int page = 0;
    GetPanelHandleFromTabPage(panel, kTabs, 0, &page);
    // A tab page has a panel handle but no menu bar, which is reported by a negative return
    // instead of a handle.
    EXPECT_LT(GetPanelMenuBar(page), 0);
}

TEST_F(UiPanelTest, TabPagesArePanelsOfTheirOwn) {
    int pageA = 0, pageB = 0, again = 0;
    ASSERT_EQ(GetPanelHandleFromTabPage(panel, kTabs, 0, &pageA), 0);
    ASSERT_EQ(GetPanelHandleFromTabPage(panel, kTabs, 1, &pageB), 0);
    GetPanelHandleFromTabPage(panel, kTabs, 0, &again);
    EXPECT_GT(pageA, 0);
    EXPECT_NE(pageA, pageB);
    EXPECT_NE(pageA, panel);
    EXPECT_EQ(again, pageA);
    // One number names different controls on the panel and on each page.
    EXPECT_EQ(W(panel, 2)->objectName(), "btnGo");
    EXPECT_EQ(W(pageA, 2)->objectName(), "btnPageA");
    EXPECT_EQ(W(panel, 5)->objectName(), "txtName");
    EXPECT_EQ(W(pageB, 5)->objectName(), "numPageB");
    // Page A has no control 5, so the lookup gives null and SetCtrlVal below fails there, while
    // the same number works on page B.
    EXPECT_EQ(W(pageA, 5), nullptr);
    EXPECT_EQ(SetCtrlVal(pageB, 5, 12), 0);
    EXPECT_EQ(SetCtrlVal(pageA, 5, 12), UIE_BAD_CONTROL);

    ASSERT_EQ(SetTabPageAttribute(panel, kTabs, 1, ATTR_LABEL_TEXT, "Alarm & Commu."), 0);
    // Shown as written: the "&" is doubled so that Qt takes it for a character, not a mnemonic.
    EXPECT_EQ(static_cast<QTabWidget*>(W(kTabs))->tabText(1), "Alarm && Commu.");
    std::string label;
    ASSERT_EQ(GetTabPageAttribute(panel, kTabs, 1, ATTR_LABEL_TEXT, &label), 0);
    EXPECT_EQ(label, "Alarm & Commu.");
    SetActiveTabPage(panel, kTabs, 1);
    int active = -1;
    GetActiveTabPage(panel, kTabs, &active);
    EXPECT_EQ(active, 1);
    // Pages count from 0 and there are two of them, so 2 is the first index refused.
    EXPECT_EQ(GetPanelHandleFromTabPage(panel, kTabs, 2, &again), UIE_INDEX_RANGE);
    EXPECT_EQ(GetPanelHandleFromTabPage(panel, kCount, 0, &again), UIE_TYPE_MISMATCH);
    EXPECT_EQ(SetActiveTabPage(panel, kTabs, -1), UIE_INDEX_RANGE);
}

// Labels of the legend entries a user sees.
static QStringList VisibleLegend(ZStripChart* chart) {
    chart->grab();  // the legend is laid out as it is painted
    return chart->legendNames();
}

TEST_F(UiPanelTest, StripChartSplitsTracesAtGapsAndScrollsOffOldPoints) {
    const double nan = std::nan("");
    DisplayPanel(panel);  // legend markers report visible only on a shown chart
    // Every trace has its one legend entry before it has any point.
    EXPECT_EQ(VisibleLegend(qobject_cast<ZStripChart*>(UiControlObject(panel, kChart))),
              QStringList({"CH1", "CH2"}));
    // Each row holds one value per trace, and a NaN breaks the line. CH1 gets 1, gap, 3, 4: three
    // points in two segments. CH2 gets 10, 11, 12, gap: three points in one segment, as a gap at
    // the end starts no new one.
    const double rows[][2] = {{1, 10}, {nan, 11}, {3, 12}, {4, nan}};
    QElapsedTimer plotting;
    plotting.start();
    for (const auto& r : rows) ASSERT_EQ(PlotStripChart(panel, kChart, r, 2), 0);
    auto* chart = qobject_cast<ZStripChart*>(UiControlObject(panel, kChart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->segmentCount(0), 2);
    EXPECT_EQ(chart->pointCount(0), 3);
    EXPECT_EQ(chart->segmentCount(1), 1);
    EXPECT_EQ(chart->pointCount(1), 3);
    // The first row showed at once; the rest wait for the next redraw (at most one every 3 s of
    // real time, so only checked when the rows went in well within that), all points held.
    if (plotting.elapsed() < 2500) {
        // Only the value 1 of CH1 is drawn so far, hence one segment on show while two are held.
        EXPECT_EQ(chart->shownSegmentCount(0), 1);
    }
    // Draws at once without waiting for the time limit, so what is shown must now match what is
    // held.
    chart->redrawNow();
    EXPECT_EQ(chart->shownSegmentCount(0), 2);
    EXPECT_EQ(chart->shownSegmentCount(1), 1);
    const double three[] = {1, 2, 3};
    // The chart has two traces; a row with more values than traces is refused.
    EXPECT_EQ(PlotStripChart(panel, kChart, three, 3), UIE_INDEX_RANGE);
    EXPECT_EQ(PlotStripChart(panel, kCount, three, 1), UIE_TYPE_MISMATCH);

    // span is 10 s: a point 20 s later leaves only itself.
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 20000;
    chart->addPoints(later, three, 2);
    EXPECT_EQ(chart->pointCount(0), 1);
    EXPECT_EQ(chart->segmentCount(0), 1);
    chart->redrawNow();
    EXPECT_EQ(chart->shownSegmentCount(0), 1);
    // ... and keeps it when the segment that came first has scrolled off.
    EXPECT_EQ(VisibleLegend(chart), QStringList({"CH1", "CH2"}));
    EXPECT_FALSE(chart->grab().isNull());
    ASSERT_EQ(ClearStripChart(panel, kChart), 0);
    EXPECT_EQ(chart->pointCount(0), 0);
    EXPECT_EQ(chart->shownSegmentCount(0), 0);  // a clear shows at once
    // The last redraw was only moments ago, so this row would be held back if the clear did not
    // also lift the time limit.
    ASSERT_EQ(PlotStripChart(panel, kChart, three, 2), 0);
    EXPECT_EQ(chart->shownSegmentCount(0), 1);  // so does the first point after it
}

TEST_F(UiPanelTest, PanelAttributes) {
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_TITLE, "ZKL 設定"), 0);
    EXPECT_EQ(UiPanelWidget(panel)->windowTitle(), "ZKL 設定");
    int v = -1;
    ASSERT_EQ(SetPanelCharacterSet(panel, VAL_BIG5_CHARSET), 0);
    GetPanelAttribute(panel, ATTR_CHARSET, &v);
    EXPECT_EQ(v, VAL_BIG5_CHARSET);
    // A character set that is not supported counts as a bad attribute, not as an index out of
    // range.
    EXPECT_EQ(SetPanelCharacterSet(panel, 7), UIE_BAD_ATTRIBUTE);
    SetPanelAttribute(panel, ATTR_FLOATING, 1);
    GetPanelAttribute(panel, ATTR_FLOATING, &v);
    EXPECT_EQ(v, 1);
    // Loading a panel does not display it; that takes DisplayPanel.
    EXPECT_FALSE(PanelIsVisible(panel));
    DisplayPanel(panel);
    EXPECT_TRUE(PanelIsVisible(panel));
    HidePanel(panel);
    EXPECT_FALSE(PanelIsVisible(panel));
    EXPECT_EQ(SetPanelAttribute(panel + 1000, ATTR_TITLE, "x"), UIE_BAD_HANDLE);
}
