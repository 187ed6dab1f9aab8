// What the PV monitor tells a technician: why the link fails, a trend that leaves out the time
// without readings, a time axis on round instants, indicators a screen reader can read.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QDateTime>
#include <filesystem>
#include <string>
#include <vector>

#include "model/shared.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "platform/widgets.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/pvm/pvm_fixture.h"
#include "uart/UART.h"

namespace {

// Runs the PV monitor against a simulated module and checks what the user is told. The tests
// inject silent registers, a bad CRC, stops and pauses, call tick to run the polling, then read
// the log line, the status fields, the trend's segments or the accessible descriptions. Because
// each tick goes on to the next channel, the number and order of ticks decide which channel a
// check may look at.
constexpr int kTrCtrl = 6;  // Tr indicator

std::string gPopup;
void record_popup(const std::string&, const std::string& text) {
    gPopup = text;
}
int no_browser(const std::string&, const std::vector<std::string>&) {
    return -3;  // xdg-open's exit code where nothing can open a folder
}

// Looks the chart up afresh through the panel handle, and gives null if the control is missing or
// of another type, so the tests assert on it first.
ZStripChart* Trend() {
    return qobject_cast<ZStripChart*>(UiControlObject(gvZKL_PVM, PVM_TREND));
}

// Returns the description a screen reader would be given. A failed lookup yields a marker text, so
// that the comparison fails with a readable message.
std::string Description(int ctrl) {
    auto* w = qobject_cast<QWidget*>(UiControlObject(gvZKL_PVM, ctrl));
    if (!w) return "<no control>";
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description).toStdString();
}

TEST_F(PvmTest, DeadLinkNamesItsCauseOnTheRedLine) {
    silence({18, 50, 82, 114, 156, 166, 176, 186});
    tick();
    EXPECT_EQ(text(kPvCtrl[0]), "RxNG");
    EXPECT_EQ(text(PVM_LOGMSG), "CH1: no answer from slave 1 on COM3 within the 1.0 s time-out");
    EXPECT_EQ(color(PVM_LOGMSG), VAL_RED);
    EXPECT_EQ(Description(PVM_LOGMSG), text(PVM_LOGMSG));

    // Each list replaces the one before, so an empty one makes the registers answer again. The
    // next tick then meets only the CRC fault, and on channel 2.
    silence({});
    zklsim::Faults crc;
    crc.badCrc = 1;
    module_->setFaults(crc);
    tick();
    EXPECT_EQ(text(kStatusCtrl[1]), "NG");
    EXPECT_EQ(text(PVM_LOGMSG), "CH2: wrong CRC in the answer from slave 1");

    silence({206});
    tick();
    EXPECT_EQ(text(PVM_LOGMSG), "Tr: no answer from slave 1 on COM3 within the 1.0 s time-out");

    silence({});
    tick();
    EXPECT_EQ(text(kStatusCtrl[2]), "OK");
    EXPECT_EQ(text(PVM_LOGMSG), "");  // a good tick clears it
}

TEST_F(PvmTest, TrendBreaksAtAStopAndDrawsNoStaleValueAfterIt) {
    ZStripChart* chart = Trend();
    ASSERT_NE(chart, nullptr);
    // Each tick adds a point for the channels read so far. After four ticks channel 1 has 4 points
    // and channel 2, first read on the second tick, has 3.
    for (int i = 0; i < 4; ++i) tick();
    ASSERT_EQ(chart->segmentCount(0), 1);
    ASSERT_EQ(chart->pointCount(1), 3);

    Rd_PV_F(gvMenu_PVM, PVM_MENU_READ_STOP, nullptr, gvZKL_PVM);
    Rd_PV_F(gvMenu_PVM, PVM_MENU_READ_START, nullptr, gvZKL_PVM);
    tick();  // channel 1 only
    EXPECT_EQ(chart->segmentCount(0), 2);
    EXPECT_EQ(chart->pointCount(0), 5);
    EXPECT_EQ(chart->pointCount(1), 3);  // channel 2 not read since: no point drawn for it
    tick();
    EXPECT_EQ(chart->segmentCount(1), 2);
}

TEST_F(PvmTest, TrendBreaksAcrossAModuleChange) {
    ZStripChart* chart = Trend();
    ASSERT_NE(chart, nullptr);
    for (int i = 0; i < 4; ++i) tick();
    PVM_Commu_F(gvMenu_PVM, PVM_MENU_COMMU, nullptr, gvZKL_PVM);
    Hand_over_to_PVM();
    tick();
    EXPECT_EQ(chart->segmentCount(0), 2);
}

TEST_F(PvmTest, TrendBreaksAfterAPauseInPolling) {
    ZStripChart* chart = Trend();
    ASSERT_NE(chart, nullptr);
    for (int i = 0; i < 4; ++i) tick();
    // Polling with a 2 s gap still counts as continuous, so the trace stays in one segment; the 60
    // s gap below must split it.
    ClockAdvance(2.0);  // the slow interval after a failure: no pause
    tick();
    EXPECT_EQ(chart->segmentCount(0), 1);
    ClockAdvance(60.0);  // the timer was off meanwhile (another panel)
    tick();
    tick();
    EXPECT_EQ(chart->segmentCount(1), 2);
}

TEST_F(PvmTest, TimeAxisStartsAtTheFirstSampleOnWholeMinutes) {
    ZStripChart* chart = Trend();
    ASSERT_NE(chart, nullptr);
    // Clearing first makes the sample at t0 the first one, from which the axis takes its start.
    chart->clear();
    const qint64 t0 = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 31)).toMSecsSinceEpoch();
    const double v[4] = {25.0, 26.0, 27.0, 28.0};
    chart->addPoints(t0, v, 4);
    EXPECT_EQ(chart->tickStepMs(), 60000);
    // 14:07:31 is rounded down to 14:07, and the window is 600000 ms long, so it runs to 14:17. A
    // sample at 14:12:31 therefore leaves it in place.
    const QTime from = QDateTime::fromMSecsSinceEpoch(chart->shownFromMs()).time();
    EXPECT_EQ(from, QTime(14, 7));
    EXPECT_EQ(chart->shownToMs() - chart->shownFromMs(), 600000);

    chart->addPoints(t0 + 5 * 60000, v, 4);  // still within the first ten minutes
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(chart->shownFromMs()).time(), QTime(14, 7));
    // With its end at 14:19 the window starts at 14:09. The sample of 14:07:31 drops out, leaving
    // those of 14:12:31 and 14:18:31.
    chart->addPoints(t0 + 11 * 60000, v, 4);  // 14:18:31: the window ends at 14:19
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(chart->shownToMs()).time(), QTime(14, 19));
    EXPECT_EQ(chart->pointCount(0), 2);  // the first point scrolled off
}

TEST_F(PvmTest, IndicatorsAreDisplaysThatExposeTheirText) {
    // The register holds tenths, so 253 is shown as 25.3.
    module_->setReg(206, 253);
    tick();
    EXPECT_EQ(Description(kPvCtrl[0]), "25.0");
    EXPECT_EQ(Description(kStatusCtrl[0]), "OK");
    auto* tr = qobject_cast<QAbstractSpinBox*>(UiControlObject(gvZKL_PVM, kTrCtrl));
    ASSERT_NE(tr, nullptr);
    EXPECT_TRUE(tr->isReadOnly());
    EXPECT_EQ(tr->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(Description(kTrCtrl).find("25.3"), std::string::npos) << Description(kTrCtrl);
}

TEST_F(PvmTest, OpenPvLogWithoutAFileBrowserSaysWhereTheFolderIs) {
    UiSetLaunchHandler(no_browser);
    UiSetPopupHandler(record_popup);
    gPopup.clear();
    CallMenuCallback(gvMenu_PVM, PVM_MENU_OPEN_LOG);
    UiSetLaunchHandler(nullptr);
    // The canonical path has links and ".." resolved, so the message must name the real absolute
    // folder, which the user can find from anywhere.
    const std::string folder = std::filesystem::canonical(wd_.root() + "/Record").string();
    EXPECT_NE(gPopup.find("No file browser could be started"), std::string::npos) << gPopup;
    EXPECT_NE(gPopup.find("The PV records are in the folder " + folder), std::string::npos)
        << gPopup;
}

}  // namespace
