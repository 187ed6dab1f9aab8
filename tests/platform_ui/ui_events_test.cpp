// User actions reach callbacks, program actions never do.
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>

#include "tests/platform_ui/ui_fixture.h"
#include "tests/support/wheel.h"

using Events = std::vector<UiEvent>;

TEST_F(UiPanelTest, ButtonClickGivesLeftClickUpAndCommitUnlessDimmed) {
    Show();
    // Click data is row first: the point at x 7, y 5 must arrive as 5, 7. The commit that ends the
    // click has no position and carries 0, 0.
    QTest::mouseClick(W(kGo), Qt::LeftButton, {}, QPoint(7, 5));
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kGo, EVENT_LEFT_CLICK, 5, 7},
                                   {panel, kGo, EVENT_LEFT_CLICK_UP, 5, 7},
                                   {panel, kGo, EVENT_COMMIT, 0, 0}}));
    // The event lists only grow, so each new step clears them first; otherwise the events of the
    // click above would make the empty check fail.
    gCtrlEvents.clear();
    QTest::mouseClick(W(kPlain), Qt::LeftButton);  // no callback
    SetCtrlAttribute(panel, kGo, ATTR_DIMMED, 1);
    QTest::mouseClick(W(kGo), Qt::LeftButton);
    EXPECT_TRUE(gCtrlEvents.empty());
}

// Follows one field through the ways an edit can end: Enter, an arrow step, and focus leaving
// after typing. Each must give exactly one commit, and focus leaving an unchanged field none. The
// values build on each other: 42 typed, 43 after the step.
TEST_F(UiPanelTest, NumericCommitsOnEnterOrAfterAnEditButNotOnMereFocusLoss) {
    Show();
    auto* spin = static_cast<QSpinBox*>(W(kCount));
    spin->setFocus();
    // With the old text selected, the typed digits replace it. Without this they would be inserted
    // beside it and the value would not be 42.
    spin->selectAll();
    QTest::keyClicks(spin, "42");
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kCount, EVENT_COMMIT, 0, 0}}));
    int v = 0;
    GetCtrlVal(panel, kCount, &v);
    EXPECT_EQ(v, 42);

    gCtrlEvents.clear();
    W(kName)->setFocus();  // focus leaves without a change
    EXPECT_TRUE(gCtrlEvents.empty());
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);  // a step commits at once, once
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kCount, EVENT_COMMIT, 0, 0}}));
    // The step has already committed, so losing focus now must not commit 43 a second time; the
    // count stays at 1.
    W(kName)->setFocus();
    EXPECT_EQ(gCtrlEvents.size(), 1u);
    GetCtrlVal(panel, kCount, &v);
    EXPECT_EQ(v, 43);

    gCtrlEvents.clear();  // typed, then focus leaves: commits without Enter
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "7");
    W(kName)->setFocus();
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kCount, EVENT_COMMIT, 0, 0}}));

    gCtrlEvents.clear();  // the inner line edit takes the mouse: the click is the spin box's
    QTest::mouseClick(spin->findChild<QLineEdit*>(), Qt::LeftButton);
    // Stops the test before the indexing below if too few events came. Only the first two events
    // are checked, so more may follow them.
    ASSERT_GE(gCtrlEvents.size(), 2u);
    EXPECT_EQ(gCtrlEvents[0].control, kCount);
    EXPECT_EQ(gCtrlEvents[0].event, EVENT_LEFT_CLICK);
    EXPECT_EQ(gCtrlEvents[1].event, EVENT_LEFT_CLICK_UP);
}

// Runs the program's setters over many kinds of control, the table, the tabs and the menu bar, and
// checks all the event lists once at the end. A setter added here is covered by that same check.
TEST_F(UiPanelTest, ProgrammaticChangesRunNoCallback) {
    Show();
    // The focus has to be in the numeric before its value is set, so that the focus change near
    // the end really leaves a field whose value has changed since it was entered.
    W(kCount)->setFocus();
    int page = 0, bar = GetPanelMenuBar(panel);
    GetPanelHandleFromTabPage(panel, kTabs, 0, &page);
    SetCtrlVal(panel, kCount, 17);
    SetCtrlVal(panel, kSv, 2.5);
    SetCtrlVal(panel, kName, "ZKL");
    SetCtrlVal(panel, kStatus, "Reading");
    SetCtrlVal(panel, kSwitch, 1);
    SetCtrlVal(panel, kLed, 1);
    SetCtrlIndex(panel, kBaud, 2);
    InsertListItem(panel, kPorts, -1, "COM1", 1);
    SetCtrlVal(panel, kPorts, 1);
    SetTableCellVal(panel, kTable, MakePoint(2, 1), 5);
    SetTableCellAttribute(panel, kTable, MakePoint(2, 1), ATTR_TEXT_BGCOLOR, 0xFFCC00);
    SetActiveTabPage(panel, kTabs, 1);
    // Page 1 was made active by the line above, so this is a real change back to page 0, made
    // through the attribute instead of the function.
    SetCtrlAttribute(panel, kTabs, ATTR_ACTIVE_TAB_PAGE, 0);
    SetCtrlAttribute(panel, kSv, ATTR_PRECISION, 3);
    SetMenuBarAttribute(bar, kStart, ATTR_CHECKED, 1);
    W(kName)->setFocus();  // the programmatic 17 is no user edit of the numeric
    // Lets queued work run before the check, so that a callback that was only posted would show up
    // too.
    ProcessSystemEvents();
    EXPECT_TRUE(AllEvents().empty()) << ::testing::PrintToString(AllEvents());
}

TEST_F(UiPanelTest, EscAndF4GoToThePanelAndF4CommitsVisibleShortcutControls) {
    Show();
    int pageA = 0, pageB = 0;
    GetPanelHandleFromTabPage(panel, kTabs, 0, &pageA);
    GetPanelHandleFromTabPage(panel, kTabs, 1, &pageB);
    QTest::keyClick(W(kName), Qt::Key_Escape);
    // Panel events carry 0 in the control field, and the key code comes as the first data value.
    EXPECT_EQ(gPanelEvents, (Events{{panel, 0, EVENT_KEYPRESS, VAL_ESC_VKEY, 0}}));
    EXPECT_TRUE(gCtrlEvents.empty());

    gPanelEvents.clear();
    QTest::keyClick(W(kCount), Qt::Key_F4);
    EXPECT_EQ(gPanelEvents, (Events{{panel, 0, EVENT_KEYPRESS, VAL_F4_VKEY, 0}}));
    // Page B is not shown, so its F4 button stays quiet.
    Events commits = gCtrlEvents;
    // The test does not depend on the order in which the controls commit: it sorts by panel
    // handle. The expected list puts the main panel first because its handle is lower than that of
    // its page.
    std::sort(commits.begin(), commits.end(),
              [](const UiEvent& a, const UiEvent& b) { return a.panel < b.panel; });
    EXPECT_EQ(commits, (Events{{panel, kGo, EVENT_COMMIT, 0, 0}, {pageA, 2, EVENT_COMMIT, 0, 0}}));
}

TEST_F(UiPanelTest, CloseBoxAsksThePanelCallbackAndLeavesTheWindowOpen) {
    Show();
    // close() returns false because the close is not accepted. The callback is only told of it,
    // and hiding or discarding the panel is left to the program.
    EXPECT_FALSE(UiPanelWidget(panel)->close());
    EXPECT_TRUE(PanelIsVisible(panel));
    EXPECT_EQ(gPanelEvents, (Events{{panel, 0, EVENT_CLOSE, 0, 0}}));
}

// A panel discarded in its own callback must outlive that callback, since the code that called it
// still uses the widget. The widget goes at the first ProcessSystemEvents after the callback has
// returned, and the handles are refused from then on.
TEST_F(UiPanelTest, DiscardInsideCallbackDeletesAtProcessSystemEvents) {
    Show();
    int page = 0;
    GetPanelHandleFromTabPage(panel, kTabs, 0, &page);
    // A QPointer turns null when its widget is destroyed, so it can be asked afterwards whether
    // the panel still exists. A plain pointer would dangle.
    QPointer<QWidget> root = UiPanelWidget(panel);
    gOnEvent = [&](const UiEvent& e) {
        if (e.event != EVENT_CLOSE) return;
        EXPECT_EQ(DiscardPanel(e.panel), 0);
        ProcessSystemEvents();  // nested: the panel is still on the call stack
        EXPECT_TRUE(root);
    };
    root->close();
    // The callback has returned, but nothing has processed events since, so the widget must still
    // be there.
    EXPECT_TRUE(root);
    ProcessSystemEvents();
    EXPECT_FALSE(root);
    EXPECT_EQ(DisplayPanel(panel), UIE_BAD_HANDLE);
    EXPECT_EQ(SetCtrlVal(panel, kCount, 1), UIE_BAD_HANDLE);
    // The handle of a tab page ends with the panel that holds it, though only the outer panel was
    // discarded.
    EXPECT_EQ(SetCtrlVal(page, 2, 1), UIE_BAD_HANDLE);
    EXPECT_EQ(GetPanelMenuBar(panel), UIE_BAD_HANDLE);
    // The same file is loaded again to get a fresh handle. It is compared with the page's handle,
    // which is higher than the panel's, so passing rules out both old numbers.
    const int again = LoadPanel(0, "../ui/test_panel.uir", 1);
    EXPECT_GT(again, page);  // handles are never reused
    DiscardPanel(again);
}

// Show is not called in this test, so the ticks come while the panel has not been displayed.
TEST_F(UiPanelTest, TimerTicksWhileEnabledEvenHiddenAndFollowsItsInterval) {
    auto ticks = [&] {
        return std::count_if(gCtrlEvents.begin(), gCtrlEvents.end(),
                             [](const UiEvent& e) { return e.event == EVENT_TIMER_TICK; });
    };
    int depth = 0, deepest = 0;
    // Depth counts the callbacks now running and deepest keeps the highest count seen. The sleep
    // gives the timer time to fall due again, so the second ProcessSystemEvents is where a nested
    // tick would come in and raise deepest to 2.
    gOnEvent = [&](const UiEvent&) {  // a tick that runs the loop itself is not re-entered
        deepest = std::max(deepest, ++depth);
        ProcessSystemEvents();
        QThread::msleep(30);
        ProcessSystemEvents();
        --depth;
    };
    EXPECT_EQ(SetCtrlAttribute(panel, kTimer, ATTR_ENABLED, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return ticks() >= 3; }));
    EXPECT_EQ(gCtrlEvents[0], (UiEvent{panel, kTimer, EVENT_TIMER_TICK, 0, 0}));
    EXPECT_EQ(deepest, 1);
    // From here only the number of ticks matters, and a handler that sleeps and runs the loop
    // would disturb the timing below.
    gOnEvent = nullptr;

    // The interval is in seconds. It is changed while the timer runs and must take effect without
    // switching the timer off and on: at 60 no tick may come in the short wait, at 0.01 they must
    // come again.
    SetCtrlAttribute(panel, kTimer, ATTR_INTERVAL, 60.0);
    double interval = 0;
    GetCtrlAttribute(panel, kTimer, ATTR_INTERVAL, &interval);
    EXPECT_DOUBLE_EQ(interval, 60.0);
    gCtrlEvents.clear();
    // The condition is never true, so this just runs the event loop until the time limit.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(ticks(), 0);
    SetCtrlAttribute(panel, kTimer, ATTR_INTERVAL, 0.01);
    ASSERT_TRUE(WaitFor([&] { return ticks() >= 2; }));

    SetCtrlAttribute(panel, kTimer, ATTR_ENABLED, 0);
    // Cleared after the timer is switched off, so that ticks from before do not count against it.
    gCtrlEvents.clear();
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(ticks(), 0);
}

TEST_F(UiPanelTest, SwitchClickShowsOnTextAndCommits) {
    Show();
    auto* box = static_cast<QCheckBox*>(W(kSwitch));
    // The caption follows the state, "Monitor" for off and "Reading" for on, whether the user or
    // the program changes it.
    EXPECT_EQ(box->text(), "Monitor");
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->text(), "Reading");
    int on = 0;
    GetCtrlVal(panel, kSwitch, &on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(gCtrlEvents.back(), (UiEvent{panel, kSwitch, EVENT_COMMIT, 0, 0}));
    SetCtrlVal(panel, kSwitch, 0);
    EXPECT_EQ(box->text(), "Monitor");
}

TEST_F(UiPanelTest, TableCellClickCommitsWithRowAndColumn) {
    Show();
    auto* table = static_cast<QTableWidget*>(W(kTable));
    // Gives the cell an item; item() returns null for a cell that has none, and the rectangle
    // below needs one. MakePoint takes column then row, counted from 1, while Qt takes row then
    // column from 0: MakePoint(3, 2) is item(1, 2), and the events report row 2, column 3.
    SetTableCellVal(panel, kTable, MakePoint(3, 2), 1);
    const QPoint at = table->visualItemRect(table->item(1, 2)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kTable, EVENT_LEFT_CLICK, 2, 3},
                                   {panel, kTable, EVENT_LEFT_CLICK_UP, 2, 3},
                                   {panel, kTable, EVENT_COMMIT, 2, 3}}));

    gCtrlEvents.clear();                       // a user's edit of a cell commits it
    // Qt's row 0, column 3 is row 1, column 4 in the commit and MakePoint(4, 1) when the value is
    // read back.
    table->edit(table->model()->index(0, 3));  // an empty cell
    QWidget* editor = table->indexWidget(table->model()->index(0, 3));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "12");
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessSystemEvents();  // the view takes the editor's data in a queued call
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kTable, EVENT_COMMIT, 1, 4}}));
    int v = 0;
    GetTableCellVal(panel, kTable, MakePoint(4, 1), &v);
    EXPECT_EQ(v, 12);
}

TEST_F(UiPanelTest, RingAndListCommitOnUserChoiceOnly) {
    Show();
    InsertListItem(panel, kPorts, -1, "COM1", 1);
    InsertListItem(panel, kPorts, -1, "COM7", 7);
    auto* list = static_cast<QListWidget*>(W(kPorts));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    // The click also gives mouse events, so only the last event is compared: the commit has to
    // come after them.
    EXPECT_EQ(gCtrlEvents.back(), (UiEvent{panel, kPorts, EVENT_COMMIT, 0, 0}));
    int port = 0;
    GetCtrlVal(panel, kPorts, &port);
    // The list gives the value stored with the chosen item, 7 for "COM7", and not its index, which
    // is 1.
    EXPECT_EQ(port, 7);

    gCtrlEvents.clear();
    W(kBaud)->setFocus();
    QTest::keyClick(W(kBaud), Qt::Key_Down);  // QComboBox::activated
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kBaud, EVENT_COMMIT, 0, 0}}));
}

TEST_F(UiPanelTest, TabBarClickReachesTheTabControlWithTheNewPageActive) {
    Show();
    auto* tabs = static_cast<QTabWidget*>(W(kTabs));
    int pageAtRelease = -1;
    // The active page is read inside the callback, because a program that refreshes the new page
    // does so there. Reading it after the click would not show whether the page had changed in
    // time.
    gOnEvent = [&](const UiEvent& e) {
        if (e.event == EVENT_LEFT_CLICK_UP) GetActiveTabPage(e.panel, kTabs, &pageAtRelease);
    };
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    // Exactly two events: a tab click gives a press and a release but no commit.
    ASSERT_EQ(gCtrlEvents.size(), 2u);
    EXPECT_EQ(gCtrlEvents[0].event, EVENT_LEFT_CLICK);
    EXPECT_EQ(gCtrlEvents[1].event, EVENT_LEFT_CLICK_UP);
    EXPECT_EQ(gCtrlEvents[1].control, kTabs);
    EXPECT_EQ(pageAtRelease, 1);

    gCtrlEvents.clear();  // a click on the page itself is no tab click
    QTest::mouseClick(tabs->currentWidget(), Qt::LeftButton, {}, QPoint(250, 80));
    EXPECT_TRUE(gCtrlEvents.empty());
}

TEST_F(UiPanelTest, PageControlsReportThePageHandle) {
    Show();
    int pageA = 0;
    GetPanelHandleFromTabPage(panel, kTabs, 0, &pageA);
    QTest::mouseClick(W(pageA, 2), Qt::LeftButton);
    // A control on a page is known by the page's handle and its own number there, here 2. A
    // callback that compares with the outer panel's handle would not match it.
    EXPECT_EQ(gCtrlEvents.back(), (UiEvent{pageA, 2, EVENT_COMMIT, 0, 0}));
}

TEST_F(UiPanelTest, CallCtrlCallbackAndCallMenuCallbackRunAtOnce) {
    // Starts at a value other than the expected 0, so the check below proves that the call wrote
    // the callback's return value.
    int result = -99;
    EXPECT_EQ(CallCtrlCallback(panel, kTable, EVENT_COMMIT, 1, 3, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kTable, EVENT_COMMIT, 1, 3}}));
    EXPECT_EQ(CallCtrlCallback(panel, kPlain, EVENT_COMMIT, 0, 0, &result), UIE_UNKNOWN_CALLBACK);
    // The last two calls pass no place for the result. The error tells which part was wrong: an
    // unknown control on a good panel, or an unknown panel with a good control number.
    EXPECT_EQ(CallCtrlCallback(panel, 999, EVENT_COMMIT, 0, 0, nullptr), UIE_BAD_CONTROL);
    EXPECT_EQ(CallCtrlCallback(9999, kGo, EVENT_COMMIT, 0, 0, nullptr), UIE_BAD_HANDLE);

    const int bar = GetPanelMenuBar(panel);
    EXPECT_EQ(CallMenuCallback(bar, kStart), 0);
    // A menu event holds the item in the control field and the menu bar's handle in the first data
    // field; the event field is 0.
    EXPECT_EQ(gMenuEvents, (Events{{panel, kStart, 0, bar, 0}}));
    EXPECT_LT(CallMenuCallback(bar, kStop), 0);  // no callback
    EXPECT_EQ(CallMenuCallback(bar, 999), UIE_BAD_CONTROL);

    // A user's choice runs the callback; the check mark stays the program's.
    gMenuEvents.clear();
    UiMenuAction(bar, kStart)->trigger();
    EXPECT_EQ(gMenuEvents.size(), 1u);
    int checked = -1;
    GetMenuBarAttribute(bar, kStart, ATTR_CHECKED, &checked);
    EXPECT_EQ(checked, 0);
}

TEST_F(UiPanelTest, WheelOverAFieldOrRingScrollsThePageInsteadEvenWhileEditing) {
    Show();
    auto* area = UiPanelWidget(panel)->findChild<QScrollArea*>("scrollPage");
    ASSERT_NE(area, nullptr);
    auto* spin = static_cast<QSpinBox*>(W(kScrollNum));
    auto* ring = static_cast<QComboBox*>(W(kScrollRing));
    W(kName)->setFocus();
    Wheel(spin, -120);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_FALSE(spin->hasFocus());
    // Kept so that the turn over the ring can be shown to scroll the page further, not just to
    // leave it where the first turn put it.
    const int scrolled = area->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);  // the page took the turn
    Wheel(ring, -120);
    EXPECT_EQ(ring->currentIndex(), 0);
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(gCtrlEvents.empty()) << ::testing::PrintToString(gCtrlEvents);

    // Nor does the field the user is editing: a step would commit, and write to the module.
    spin->setFocus();
    // Turned upwards this time. The arrow key below takes the same field from 0 to 1, so a value
    // that stays 0 here is not being held by a limit.
    Wheel(spin, 120);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_TRUE(gCtrlEvents.empty()) << ::testing::PrintToString(gCtrlEvents);
    // The arrow key stays a deliberate step, which commits.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kScrollNum, EVENT_COMMIT, 0, 0}}));

    // A ring never does: a stray turn would choose a line setting.
    gCtrlEvents.clear();
    ring->setFocus();
    // Turned downwards, towards the next entry. At index 0 an upward turn has nowhere to go and
    // would prove nothing; the same holds for the tabs below.
    Wheel(ring, -120);
    EXPECT_EQ(ring->currentIndex(), 0);
    // Nor do the tabs: a page changed under the pointer would leave its callback unaware.
    auto* tabs = static_cast<QTabWidget*>(W(kTabs));
    Wheel(tabs->tabBar(), -120);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(gCtrlEvents.empty()) << ::testing::PrintToString(gCtrlEvents);
}

// A field takes every digit typed (Qt's own range would drop "300" to 30 in a 1..247 field) and
// shows a value outside its range as wrong; the callback still gets the commit to refuse it.
TEST_F(UiPanelTest, NumericFieldKeepsEveryTypedDigitAndMarksAValueOutsideItsRange) {
    Show();
    ASSERT_EQ(SetCtrlAttribute(panel, kCount, ATTR_MIN_VALUE, 1), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, kCount, ATTR_MAX_VALUE, 247), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, kSv, ATTR_MIN_VALUE, -3276.8), 0);
    ASSERT_EQ(SetCtrlAttribute(panel, kSv, ATTR_MAX_VALUE, 3276.7), 0);
    // A minimum of 300 would lie above the maximum of 247 and is refused. The old limits must
    // survive the refusal, since the cases below still expect 247 to be in range and 300 outside.
    EXPECT_EQ(SetCtrlAttribute(panel, kCount, ATTR_MIN_VALUE, 300), UIE_INDEX_RANGE);
    // Held is the value the control gives back after Enter, and wrong is its out-of-range mark.
    // Both limits belong to the range: 247 and -3276.8 are unmarked, while 3276.8, one tenth past
    // the maximum, is marked.
    struct Case {
        int control;
        const char* typed;
        double held;
        int wrong;
    } cases[] = {
        {kCount, "300", 300, 1},      {kCount, "247", 247, 0},    {kCount, "0", 0, 1},
        {kCount, "99999", 99999, 1},  {kSv, "5000", 5000, 1},     {kSv, "99999", 99999, 1},
        {kSv, "-3276.8", -3276.8, 0}, {kSv, "3276.8", 3276.8, 1}, {kSv, "12.5", 12.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gCtrlEvents.clear();
        auto* box = static_cast<QAbstractSpinBox*>(W(c.control));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        double v = 0;
        GetCtrlVal(panel, c.control, &v);
        EXPECT_DOUBLE_EQ(v, c.held);
        int wrong = -1;
        GetCtrlAttribute(panel, c.control, ATTR_OUT_OF_RANGE, &wrong);
        EXPECT_EQ(wrong, c.wrong);
        // The tool tip goes with the mark: present while the value is outside the range, gone once
        // it is inside.
        EXPECT_EQ(box->toolTip().isEmpty(), c.wrong == 0);
        // One commit for good and bad values alike, so the callback has to check the range itself
        // before it uses the value.
        EXPECT_EQ(gCtrlEvents, (Events{{panel, c.control, EVENT_COMMIT, 0, 0}}));
    }
    // The program's values are shown as they are, marked when outside; steps stay inside.
    SetCtrlVal(panel, kCount, 500);
    int wrong = 0;
    GetCtrlAttribute(panel, kCount, ATTR_OUT_OF_RANGE, &wrong);
    EXPECT_EQ(wrong, 1);
    SetCtrlVal(panel, kCount, 247);
    W(kCount)->setFocus();
    // At the maximum of 247 a step up changes nothing, although typing may go past it.
    QTest::keyClick(W(kCount), Qt::Key_Up);
    int v = 0;
    GetCtrlVal(panel, kCount, &v);
    EXPECT_EQ(v, 247);
    double lo = 0, hi = 0;
    GetCtrlAttribute(panel, kSv, ATTR_MIN_VALUE, &lo);
    GetCtrlAttribute(panel, kSv, ATTR_MAX_VALUE, &hi);
    EXPECT_EQ(lo, -3276.8);
    EXPECT_EQ(hi, 3276.7);
}

// Esc in an edited field puts back what the program set last and reaches no panel callback; an
// unedited field lets Esc through as before.
TEST_F(UiPanelTest, EscPutsBackTheValueTheProgramSetLast) {
    Show();
    SetCtrlVal(panel, kSv, 25.0);
    // The first pass presses Esc while the text is still being typed, the second after Enter has
    // committed 5000. Both must return to 25.0, so the value restored is the program's last one
    // and not the last one committed.
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter);
        auto* box = static_cast<QAbstractSpinBox*>(W(kSv));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "5000");
        if (enter) QTest::keyClick(box, Qt::Key_Return);
        // Drops the commit that Enter gave in the second pass, so the checks below see only what
        // Esc and the focus change cause.
        gCtrlEvents.clear();
        gPanelEvents.clear();
        QTest::keyClick(box, Qt::Key_Escape);
        double v = 0;
        GetCtrlVal(panel, kSv, &v);
        EXPECT_EQ(v, 25.0);
        EXPECT_EQ(box->text(), "25.0");
        EXPECT_TRUE(gPanelEvents.empty()) << ::testing::PrintToString(gPanelEvents);
        W(kName)->setFocus();  // nothing left to commit
        EXPECT_TRUE(gCtrlEvents.empty()) << ::testing::PrintToString(gCtrlEvents);
    }
    // The loop left the field restored and unedited, so this Esc has nothing to undo and goes on
    // to the panel callback.
    W(kSv)->setFocus();
    QTest::keyClick(W(kSv), Qt::Key_Escape);
    EXPECT_EQ(gPanelEvents.size(), 1u);
}

TEST_F(UiPanelTest, DoubleClickIsOneLeftClick) {
    Show();
    auto* table = static_cast<QTableWidget*>(W(kTable));
    // The table and the list each need an item, as the rectangles in the cases are taken from
    // them. MakePoint(2, 1) is Qt's item(0, 1).
    SetTableCellVal(panel, kTable, MakePoint(2, 1), 1);
    InsertListItem(panel, kPorts, -1, "COM1", 1);
    auto* list = static_cast<QListWidget*>(W(kPorts));
    struct Case {
        int control;
        // The inner widget that really gets the mouse: the line edit of the numeric, and the
        // viewport of the table and the list. The events must still come from the control itself.
        QWidget* target;
        QPoint at;
    };
    const Case cases[] = {
        {kSv, W(kSv)->findChild<QLineEdit*>(), QPoint(5, 5)},
        {kTable, table->viewport(), table->visualItemRect(table->item(0, 1)).center()},
        {kPorts, list->viewport(), list->visualItemRect(list->item(0)).center()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        gCtrlEvents.clear();
        // What the window system delivers: press, release, double click, release.
        QTest::mouseClick(c.target, Qt::LeftButton, {}, c.at);
        QTest::mouseDClick(c.target, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(c.target, Qt::LeftButton, {}, c.at);
        auto count = [](int event) {
            return std::count_if(gCtrlEvents.begin(), gCtrlEvents.end(),
                                 [event](const UiEvent& e) { return e.event == event; });
        };
        EXPECT_EQ(count(EVENT_LEFT_CLICK), 1) << ::testing::PrintToString(gCtrlEvents);
        EXPECT_EQ(count(EVENT_LEFT_CLICK_UP), 1) << ::testing::PrintToString(gCtrlEvents);
        // At most one, not exactly one, because whether a click commits depends on the kind of
        // control; a second commit would run the action twice.
        EXPECT_LE(count(EVENT_COMMIT), 1) << ::testing::PrintToString(gCtrlEvents);
    }
}

// A program that refreshes a page on the tab control's release event must get that event for
// keyboard changes too. They give the release alone, with no press before it and 0, 0 for the
// position, and the new page is already active when it arrives.
TEST_F(UiPanelTest, KeyboardPageChangeReachesTheTabCallbackOnceAsARelease) {
    Show();
    auto* tabs = static_cast<QTabWidget*>(W(kTabs));
    int pageA = 0;
    GetPanelHandleFromTabPage(panel, kTabs, 0, &pageA);
    int pageAtRelease = -1;
    gOnEvent = [&](const UiEvent& e) {
        if (e.event == EVENT_LEFT_CLICK_UP) GetActiveTabPage(e.panel, kTabs, &pageAtRelease);
    };
    // Ctrl+Tab is pressed in a control on the page, not on the tab bar, so the key has to travel
    // up to the tab control.
    W(pageA, 2)->setFocus();
    QTest::keyClick(W(pageA, 2), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kTabs, EVENT_LEFT_CLICK_UP, 0, 0}}));
    EXPECT_EQ(pageAtRelease, 1);

    gCtrlEvents.clear();
    tabs->tabBar()->setFocus();
    // The tab bar's own arrow key takes a different way from Ctrl+Tab, and must also give one
    // release, this time with page 0 active.
    QTest::keyClick(tabs->tabBar(), Qt::Key_Left);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(gCtrlEvents, (Events{{panel, kTabs, EVENT_LEFT_CLICK_UP, 0, 0}}));
    EXPECT_EQ(pageAtRelease, 0);

    gCtrlEvents.clear();  // a click still gives one press and one release, nothing more
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(gCtrlEvents.size(), 2u) << ::testing::PrintToString(gCtrlEvents);
    EXPECT_EQ(gCtrlEvents[0].event, EVENT_LEFT_CLICK);
    EXPECT_EQ(gCtrlEvents[1].event, EVENT_LEFT_CLICK_UP);

    gCtrlEvents.clear();  // the program's own changes stay quiet, also by DisplayPanel
    // The click left page 1 active. Going back to page 0 first gives DisplayPanel a real page
    // change to make; without it the silence would prove nothing.
    SetActiveTabPage(panel, kTabs, 0);
    int pageB = 0;
    GetPanelHandleFromTabPage(panel, kTabs, 1, &pageB);
    DisplayPanel(pageB);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(gCtrlEvents.empty()) << ::testing::PrintToString(gCtrlEvents);
}
