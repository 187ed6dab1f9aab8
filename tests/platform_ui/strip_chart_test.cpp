// The strip chart as a user works it, offscreen: rectangle and wheel zoom, pan, reset, the
// cursor and the markers, channels switched off in the legend, pause.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "platform/widgets.h"

namespace {

const qint64 kT0 = QDateTime(QDate(2027, 1, 3), QTime(10, 0, 0)).toMSecsSinceEpoch();
const qint64 kMin = 60000;

// Counts the wheel events that get past the chart to its parent.
class WheelCount : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Wheel) ++count;
        return false;
    }
};

class StripChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.resize(640, 320);
        chart = new ZStripChart(&parent);
        chart->setTraces("CH1;CH2");
        chart->setGeometry(0, 0, 640, 320);
        chart->setSpan(3600);
        chart->setWindowEnd(kT0 + 60 * kMin);
        // An hour at one reading every 3 s: CH1 climbs one unit a minute, CH2 stays at 5.
        // CH1 has no readings from 30 to 35 minutes.
        for (qint64 t = kT0; t <= kT0 + 60 * kMin; t += 3000) {
            const bool gap = t > kT0 + 30 * kMin && t < kT0 + 35 * kMin;
            const double v[] = {gap ? NAN : (t - kT0) / double(kMin), 5.0};
            chart->addPoints(t, v, 2);
        }
        chart->setTraceDecimals(0, 1);
        chart->setTraceDecimals(1, 0);
        parent.show();
        chart->redrawNow();
    }
    // The time one pixel stands for.
    qint64 pixelMs() const {
        return (chart->shownToMs() - chart->shownFromMs()) / chart->plotRect().width() + 1;
    }
    QPoint at(qint64 ms, int dy = 0) const {
        return QPoint(chart->xAt(ms), chart->plotRect().center().y() + dy);
    }
    void wheel(QPoint pos, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWheelEvent e(pos, chart->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &e);
    }

    QWidget parent;
    ZStripChart* chart = nullptr;
};

TEST_F(StripChartTest, RectangleAndWheelZoomPanAndResetMoveTheView) {
    ASSERT_EQ(chart->shownFromMs(), kT0);
    ASSERT_EQ(chart->shownToMs(), kT0 + 60 * kMin);
    const qint64 px = pixelMs();

    // A rectangle from 10 to 20 minutes and from the middle down: both axes follow it.
    const double lo = chart->shownLow(), hi = chart->shownHigh();
    QTest::mousePress(chart, Qt::LeftButton, {}, at(kT0 + 10 * kMin, -20));
    QTest::mouseMove(chart, at(kT0 + 15 * kMin, 0));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at(kT0 + 20 * kMin, 40));
    EXPECT_TRUE(chart->zoomed());
    EXPECT_NEAR(chart->shownFromMs(), kT0 + 10 * kMin, px);
    EXPECT_NEAR(chart->shownToMs(), kT0 + 20 * kMin, px);
    EXPECT_GT(chart->shownLow(), lo);
    EXPECT_LT(chart->shownHigh(), hi);
    EXPECT_LT(chart->shownHigh() - chart->shownLow(), (hi - lo) / 2);

    // The wheel zooms around the pointer and goes no further than the chart.
    WheelCount wheels;
    parent.installEventFilter(&wheels);
    const qint64 width = chart->shownToMs() - chart->shownFromMs();
    const QPoint p = at(kT0 + 12 * kMin);
    const qint64 under = chart->msAt(p.x());
    wheel(p, 120);
    EXPECT_NEAR(chart->shownToMs() - chart->shownFromMs(), width * 0.8, 2);
    EXPECT_NEAR(chart->msAt(p.x()), under, pixelMs());
    wheel(p, -240);
    EXPECT_GT(chart->shownToMs() - chart->shownFromMs(), width);
    EXPECT_EQ(wheels.count, 0);

    // A right-button drag pans by the distance dragged; the width stays.
    const qint64 from = chart->shownFromMs(), w2 = chart->shownToMs() - from;
    const qint64 perPx = w2 / chart->plotRect().width();
    QTest::mousePress(chart, Qt::RightButton, {}, QPoint(300, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), chart->mapToGlobal(QPointF(200, 150)),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    QTest::mouseRelease(chart, Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_NEAR(chart->shownFromMs(), from + 100 * perPx, 2 * perPx + 1);
    EXPECT_EQ(chart->shownToMs() - chart->shownFromMs(), w2);

    // A double click puts the window back, both axes.
    QTest::mouseDClick(chart, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_FALSE(chart->zoomed());
    EXPECT_EQ(chart->shownFromMs(), kT0);
    EXPECT_EQ(chart->shownToMs(), kT0 + 60 * kMin);
    EXPECT_DOUBLE_EQ(chart->shownLow(), lo);
    EXPECT_DOUBLE_EQ(chart->shownHigh(), hi);
}

TEST_F(StripChartTest, CursorReadsEachTraceAndMarkersGiveTimeAndChange) {
    // A click puts the cursor at the instant under it; the legend row and the description
    // read each trace's value there.
    QTest::mouseClick(chart, Qt::LeftButton, {}, at(kT0 + 20 * kMin));
    EXPECT_NEAR(chart->cursorMs(), kT0 + 20 * kMin, pixelMs());
    chart->setCursorAt(kT0 + 20 * kMin + 1500);  // between two readings: the earlier holds
    EXPECT_EQ(chart->cursorText(), "2027-01-03 10:20:01  CH1 20.0  CH2 5");
    EXPECT_EQ(chart->accessibleDescription(), chart->cursorText());
    chart->setCursorAt(kT0 + 32 * kMin);  // in CH1's gap
    EXPECT_EQ(chart->cursorText(), "2027-01-03 10:32:00  CH1 -  CH2 5");

    // A at 10:05, B at 10:45 (keys A and B put them at the cursor).
    chart->setCursorAt(kT0 + 5 * kMin);
    QTest::keyClick(chart, Qt::Key_A);
    chart->setCursorAt(kT0 + 45 * kMin);
    QTest::keyClick(chart, Qt::Key_B);
    EXPECT_EQ(chart->markerMs(0), kT0 + 5 * kMin);
    EXPECT_EQ(chart->markerText(), QString::fromUtf8("Δt 00:40:00  ΔCH1 +40.0  ΔCH2 +0"));
    EXPECT_TRUE(chart->accessibleDescription().endsWith(chart->markerText()));
    chart->setMarker(1, kT0 + 32 * kMin);  // a marker in a gap has no change to show
    EXPECT_EQ(chart->markerText(), QString::fromUtf8("Δt 00:27:00  ΔCH1 -  ΔCH2 +0"));

    // From the keyboard: Shift+Right puts the cursor in the middle of the view, then moves it
    // by a hundredth of the view (36 s of this hour).
    chart->setCursorAt(-1);
    QTest::keyClick(chart, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(chart->cursorMs(), kT0 + 30 * kMin);
    QTest::keyClick(chart, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(chart, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(chart, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(chart->cursorMs(), kT0 + 30 * kMin - 36000);
    EXPECT_EQ(chart->shownFromMs(), kT0);  // the view stays
    chart->clear();
    EXPECT_EQ(chart->cursorText(), "");
    EXPECT_EQ(chart->markerText(), "");
}

TEST_F(StripChartTest, LegendSwitchesTracesAndTheValueAxisFitsWhatIsOn) {
    chart->grab();  // the legend is laid out as it is painted
    const double hi = chart->shownHigh();
    ASSERT_GE(hi, 60);
    // The first legend entry is CH1, at the top left of the plot.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->plotRect().left() + 20, 10));
    EXPECT_FALSE(chart->traceVisible(0));
    EXPECT_LT(chart->shownHigh(), 10);  // only CH2 at 5 is left
    chart->setCursorAt(kT0);
    EXPECT_EQ(chart->cursorText(), "2027-01-03 10:00:00  CH2 5");
    QTest::keyClick(chart, Qt::Key_1);
    EXPECT_TRUE(chart->traceVisible(0));
    EXPECT_DOUBLE_EQ(chart->shownHigh(), hi);
}

TEST_F(StripChartTest, PauseKeepsTheViewAndEveryPointThatComesIn) {
    chart->setWindowEnd(-1);  // following the readings
    chart->setSpan(600);
    const double last[] = {60, 5};
    chart->addPoints(kT0 + 60 * kMin + 1500, last, 2);
    const qint64 to = chart->shownToMs();
    chart->setPaused(true);
    const int held = chart->pointCount(1);
    for (qint64 t = kT0 + 61 * kMin; t <= kT0 + 80 * kMin; t += 3000) {
        const double v[] = {1, 2};
        chart->addPoints(t, v, 2);
    }
    EXPECT_EQ(chart->shownToMs(), to);
    EXPECT_EQ(chart->pointCount(1), held + 381);
    chart->setPaused(false);
    EXPECT_EQ(chart->shownToMs(), kT0 + 81 * kMin);
    EXPECT_LT(chart->pointCount(1), held + 381);  // what left the window is dropped now
}

}  // namespace
