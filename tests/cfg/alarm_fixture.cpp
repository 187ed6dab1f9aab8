/*
 * Builds the environment the alarm page tests run in, then plays the user and reads back the
 * results. SetUp installs the simulated module as the serial backend, loads the panels and opens
 * the port through the communication panel's own callback. Gestures go to the real widgets, a tick
 * lets the page do its pending work, and the readers return what the controls show. The module's
 * request count, stored by mark(), links a gesture to the requests heard() reports after it.
 */
#include "tests/cfg/alarm_fixture.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

#include "app/main.h"
#include "cfg/Alarm_COM.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/panels.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/cfg_fixture.h"
#include "uart/UART_panel.h"

namespace {

void ignore_popup(const std::string&, const std::string&) {}

}  // namespace

// Tests build their expected strings here and heard() formats with it too, so both sides compare
// as equal text: Req(6, 155, 7) gives "6 155 7".
std::string Req(int function, int reg, int word) {
    char s[32];
    std::snprintf(s, sizeof s, "%d %d %d", function, reg, word);
    return s;
}

void AlarmPageTest::SetUp() {
    Reset_Tool_State();
    UiSetPopupHandler(ignore_popup);
    ClockSetVirtual(true);
    zklsim::Config config;
    config.thermal = false;
    config.quiet = true;
    module_ = std::make_shared<zklsim::Module>(config);
    // The backend and the port map must be in place before the open callback runs below, or COM3
    // would not lead to the simulated module.
    Rs232SetBackend(zklsim::MakeInProcessBackend(module_));
    wd_.write("COM_Map.txt", "COM3=/sim\n");
    gQuit = 0;
    ASSERT_GE(Load_All_Panels(), 0) << UiLastErrorText();
    // COM3 at 9600 8N1, the module's settings, opened as the communication panel opens it.
    SetCtrlVal(gvCommu, COMMU_PORT_NUM, 3);
    SetCtrlVal(gvCommu, COMMU_BAUD, 0);
    SetCtrlVal(gvCommu, COMMU_FRAMING, 0);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_OPEN, EVENT_COMMIT, 0, 0, &result);
    ASSERT_EQ(gvCOM, 3);
    gvID = 1;
    DisplayPanel(gvZKL_CFG);
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 1);
    QWidget* w = UiPanelWidget(gvZKL_CFG);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Anything the module heard during set-up is left out of the first heard().
    mark();
}

void AlarmPageTest::TearDown() {
    // Closed while the simulated backend that opened it is still installed.
    CloseCom(gvCOM);
    for (int* panel : {&gvZKL_CFG, &gvZKL_PVM, &gvCommu}) DiscardPanel(*panel);
    Rs232SetBackend(nullptr);
    ClockSetVirtual(false);
}

void AlarmPageTest::tick() {
    CfgTick(gvAL, AL_TIMER);
}

bool AlarmPageTest::timer_on() const {
    return CfgTimerOn(gvAL, AL_TIMER);
}

bool AlarmPageTest::pv_timer_on() const {
    return CfgTimerOn(gvZKL_CFG, CFG_PVTIMER);
}

QWidget* AlarmPageTest::widget(int panel, int control) const {
    return CfgWidget(panel, control);
}

void AlarmPageTest::click(int panel, int control) {
    QWidget* w = widget(panel, control);
    ASSERT_NE(w, nullptr) << control;
    CfgClickLeftEnd(w);
}

void AlarmPageTest::type(int panel, int control, const std::string& text) {
    QWidget* w = widget(panel, control);
    ASSERT_NE(w, nullptr) << control;
    w->setFocus();
    // Ctrl+A selects the old value so that the typed text replaces it instead of being added to
    // it; Return then commits.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, QString::fromStdString(text));
    QTest::keyClick(w, Qt::Key_Return);
}

void AlarmPageTest::key(int panel, int control, int qt_key) {
    QWidget* w = widget(panel, control);
    ASSERT_NE(w, nullptr) << control;
    w->setFocus();
    QTest::keyClick(w, static_cast<Qt::Key>(qt_key));
}

std::string AlarmPageTest::text(int panel, int control) const {
    return CfgText(panel, control);
}

int AlarmPageTest::colour(int panel, int control) const {
    return CfgColour(panel, control);
}

int AlarmPageTest::value(int panel, int control) const {
    int v = -1;
    GetCtrlVal(panel, control, &v);
    return v;
}

double AlarmPageTest::number(int panel, int control) const {
    double v = -1;
    GetCtrlVal(panel, control, &v);
    return v;
}

std::vector<std::string> AlarmPageTest::heard() const {
    const std::vector<zklsim::Request> all = module_->requests();
    const size_t fresh = module_->requestsHeard() - mark_;
    std::vector<std::string> out;
    // Takes the last fresh entries: with 7 requests listed and a mark at 5, fresh is 2 and the
    // loop starts at index 5. If the list holds no more than fresh entries it starts at 0, which
    // also keeps the unsigned subtraction from wrapping.
    for (size_t i = all.size() > fresh ? all.size() - fresh : 0; i < all.size(); ++i)
        out.push_back(Req(all[i].function, all[i].address, all[i].word));
    return out;
}
