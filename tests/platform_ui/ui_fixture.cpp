/*
 * Gives each test a freshly loaded panel and records the callbacks it runs. The callbacks are
 * registered before the load because LoadPanel refuses a file that names an unknown one. Each
 * recorder appends to its global list and then runs gOnEvent, so a test can act while the callback
 * is still on the stack.
 */
#include "tests/platform_ui/ui_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <ostream>

std::vector<UiEvent> gCtrlEvents;
std::vector<UiEvent> gPanelEvents;
std::vector<UiEvent> gMenuEvents;
std::function<void(const UiEvent&)> gOnEvent;

void PrintTo(const UiEvent& e, std::ostream* os) {
    *os << "{panel " << e.panel << ", control " << e.control << ", event " << e.event << ", "
        << e.data1 << ", " << e.data2 << "}";
}

// The event is stored before the hook runs, so the hook finds it in the list.
static void Record(std::vector<UiEvent>& into, const UiEvent& e) {
    into.push_back(e);
    if (gOnEvent) gOnEvent(e);
}

static int Ctrl_F(int panel, int control, int event, void*, int d1, int d2) {
    Record(gCtrlEvents, {panel, control, event, d1, d2});
    return 0;
}

static int Panel_F(int panel, int event, void*, int d1, int d2) {
    Record(gPanelEvents, {panel, 0, event, d1, d2});
    return 0;
}

static void Menu_F(int menuBar, int item, void*, int panel) {
    Record(gMenuEvents, {panel, item, 0, menuBar, 0});
}

void RegisterTestCallbacks() {
    RegisterCtrlCallback("Ctrl_F", Ctrl_F);
    RegisterCtrlCallback("Tick_F", Ctrl_F);
    RegisterPanelCallback("Panel_F", Panel_F);
    RegisterMenuCallback("Menu_F", Menu_F);
}

void UiPanelTest::SetUp() {
    RegisterTestCallbacks();
    const QString target = QString::fromStdString(work.root()) + "/ui/test_panel.uir";
    ASSERT_TRUE(QFile::copy(ZKL_SOURCE_DIR "/tests/platform_ui/test_panel.ui", target));
    panel = LoadPanel(0, "..\\ui\\test_panel.uir", 1);
    ASSERT_GT(panel, 0) << UiLastErrorText();
    gCtrlEvents.clear();
    gPanelEvents.clear();
    gMenuEvents.clear();
}

void UiPanelTest::TearDown() {
    // The hook may refer to locals of the finished test, so it goes before the panel does.
    gOnEvent = nullptr;
    DiscardPanel(panel);
    // A discarded panel is deleted here, not in DiscardPanel.
    ProcessSystemEvents();
}

QWidget* UiPanelTest::W(int panel, int control) {
    return qobject_cast<QWidget*>(UiControlObject(panel, control));
}

void UiPanelTest::Show() {
    DisplayPanel(panel);
    QWidget* w = UiPanelWidget(panel);
    w->activateWindow();
    // A failed ASSERT leaves Show() but not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

std::vector<UiEvent> UiPanelTest::AllEvents() const {
    std::vector<UiEvent> all = gCtrlEvents;
    all.insert(all.end(), gPanelEvents.begin(), gPanelEvents.end());
    all.insert(all.end(), gMenuEvents.begin(), gMenuEvents.end());
    return all;
}

// pred is tried before the loop runs, so a condition that already holds returns true at once.
bool WaitFor(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        ProcessSystemEvents();
        QThread::msleep(2);
    }
    return true;
}
