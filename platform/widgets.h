// Custom widgets that panel files name in their <customwidgets> block: the timer control, the
// lamp and the strip chart. QUiLoader sets their properties through the Qt property system.
#pragma once

#include <QColor>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Invisible timer control. Ticks at "interval" seconds while "timerEnabled", even while its
// panel is hidden, like the panel toolkit the application was written for.
class ZTimer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double interval READ interval WRITE setInterval)
    Q_PROPERTY(bool timerEnabled READ timerEnabled WRITE setTimerEnabled)
  public:
    explicit ZTimer(QWidget* parent = nullptr);
    double interval() const { return interval_; }
    // A new interval of a running timer counts from now, so the next tick comes after it.
    void setInterval(double seconds);
    bool timerEnabled() const { return enabled_; }
    void setTimerEnabled(bool on);
    QSize sizeHint() const override { return QSize(0, 0); }

  signals:
    // Not emitted again while a receiver of the previous tick is still running.
    void tick();

  private:
    void fire();

    QTimer timer_;
    double interval_ = 1.0;
    bool enabled_ = true;
    bool firing_ = false;
};

// Numeric controls that tell a user's step (arrow button, arrow key) from a value the program
// sets: Qt's valueChanged fires for both. They show numbers with a "." whatever the user's
// locale, as the module's documents and the working files do.
//
// The allowed range is not Qt's range: Qt drops typed digits its range cannot take ("300" in a
// 1..247 field becomes 30) and clamps what the program sets. openRange() widens Qt's range so
// every typed number stays as typed; a value outside the allowed range shows in red, with the
// range in its tool tip and accessible description, and the page refuses it. Steps stay inside.
//
// "Not loaded": the field holds no value from the module. It shows no number (a greyed "----")
// until the program sets a value or the user types one.
class ZSpinBox : public QSpinBox {
    Q_OBJECT
  public:
    explicit ZSpinBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;
    void openRange();  // the file's range becomes the allowed one
    void setAllowedRange(int lo, int hi);
    int allowedMin() const { return open_ ? lo_ : minimum(); }
    int allowedMax() const { return open_ ? hi_ : maximum(); }
    bool outOfRange() const { return value() < allowedMin() || value() > allowedMax(); }
    void updateRangeMark();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString textFromValue(int value) const override;
    bool notLoaded() const { return notLoaded_; }
    void setNotLoaded(bool on);
  signals:
    void stepped();

  protected:
    StepEnabled stepEnabled() const override;

  private:
    bool open_ = false;
    int lo_ = 0;
    int hi_ = 99;
    bool notLoaded_ = false;
};

// "decimals" is only how many decimals show: the value held keeps six (or as many as show,
// when more), so that a value read from the module and shown rounded is written back as it
// was read.
class ZDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
    Q_PROPERTY(int decimals READ precision WRITE setPrecision)
  public:
    explicit ZDoubleSpinBox(QWidget* parent = nullptr);
    int precision() const { return precision_; }
    void setPrecision(int decimals);
    QString textFromValue(double value) const override;
    void stepBy(int steps) override;
    bool notLoaded() const { return notLoaded_; }
    void setNotLoaded(bool on);
    void openRange();
    void setAllowedRange(double lo, double hi);
    double allowedMin() const { return open_ ? lo_ : minimum(); }
    double allowedMax() const { return open_ ? hi_ : maximum(); }
    bool outOfRange() const;
    void updateRangeMark();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
  signals:
    void stepped();

  protected:
    // Enter on a text the user has not touched keeps the held value, which the text shows
    // rounded.
    void keyPressEvent(QKeyEvent* event) override;
    StepEnabled stepEnabled() const override;

  private:
    int precision_ = 2;
    bool open_ = false;
    double lo_ = 0;
    double hi_ = 99.99;
    bool notLoaded_ = false;
};

// Round lamp: on or off, each state with its own colour.
class ZLed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(QColor onColor READ onColor WRITE setOnColor)
    Q_PROPERTY(QColor offColor READ offColor WRITE setOffColor)
  public:
    explicit ZLed(QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    void setOn(bool on);
    QColor onColor() const { return onColor_; }
    void setOnColor(const QColor& c);
    QColor offColor() const { return offColor_; }
    void setOffColor(const QColor& c);
    QSize sizeHint() const override { return QSize(18, 18); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_ = false;
    QColor onColor_ = QColor(0x00, 0xFF, 0x00);
    QColor offColor_ = QColor(0x40, 0x40, 0x40);
};

// Time chart of one line per name in "traces" ("CH1;CH2"), painted by itself on a fixed layout
// (nothing is laid out again when the data or the range change). A NaN value ends a trace's
// current line segment, so a gap shows until the next real value. Points are held at once; the
// chart shows them at most every kRedrawMs, since a repaint of the whole plot on every point
// costs more than all the polling behind it.
//
// The window is "span" seconds wide and either follows the newest point or ends at a fixed
// instant (setWindowEnd). Pause freezes the view while points keep coming in; a zoom (a
// rectangle dragged with the left button, the wheel, +/-) or a pan (right or middle button
// drag, Shift+wheel, arrow keys) shows a view of its own until resetView (double click, Home).
// A left click (or Shift with an arrow key) puts the cursor there: the legend shows each
// trace's value under it; A and B put
// the two markers at the cursor and the second legend row shows the time and each trace's
// change between them. A click on a legend entry (or keys 1..9) switches its trace off or on.
class ZStripChart : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double span READ span WRITE setSpan)
    Q_PROPERTY(QString traces READ traces WRITE setTraces)
  public:
    static constexpr int kRedrawMs = 3000;
    explicit ZStripChart(QWidget* parent = nullptr);
    double span() const { return span_; }
    void setSpan(double seconds);
    QString traces() const { return names_.join(';'); }
    void setTraces(const QString& names);
    int traceCount() const { return static_cast<int>(traces_.size()); }
    QStringList legendNames() const;
    // One point per trace at msecsSinceEpoch; values beyond count leave their traces a gap.
    // Returns 0, or -1 when count is larger than the number of traces.
    int addPoints(qint64 msecsSinceEpoch, const double* values, int count);
    void clear();
    // Shows every point held now, without waiting for the next redraw.
    void redrawNow();

    // The window: endMs < 0 follows the newest point; otherwise the window ends there.
    void setWindowEnd(qint64 endMs);
    qint64 windowEnd() const { return windowEnd_; }
    void setPaused(bool on);
    bool paused() const { return paused_; }
    // A view of the times from..to (and values lo..hi unless lo >= hi: then they fit the data).
    void zoomTo(qint64 fromMs, qint64 toMs, double lo = 0, double hi = 0);
    // Zooms the time axis by factor (< 1 zooms in) around an instant; pans by a time.
    void zoomBy(double factor, qint64 aroundMs);
    void panBy(qint64 ms);
    void resetView();
    bool zoomed() const { return zoomed_; }

    // The cursor (-1: none) and the markers 0 and 1 (-1: none).
    void setCursorAt(qint64 ms);
    qint64 cursorMs() const { return cursorMs_; }
    // Puts a marker at the cursor; false when there is no cursor.
    bool setMarkerAtCursor(int marker);
    void setMarker(int marker, qint64 ms);
    qint64 markerMs(int marker) const;
    // A trace's value at an instant: its last point at or before it in the same line segment,
    // NaN in a gap or before the trace's first point.
    double valueAt(int trace, qint64 ms) const;
    // "14:07:31  CH1 25.3  CH2 -  ..." for the cursor; "" without one.
    QString cursorText() const;
    // "Δt 00:10:00  ΔCH1 +60.0  ..." between the markers; "" unless both are set.
    QString markerText() const;

    void setTraceVisible(int trace, bool on);
    bool traceVisible(int trace) const;
    // Decimals a trace's values show with (its DP); the value axis labels follow the largest.
    void setTraceDecimals(int trace, int decimals);

    // The time axis: first and last instant shown (ms since the epoch), and its tick step.
    qint64 shownFromMs() const;
    qint64 shownToMs() const;
    qint64 tickStepMs() const;
    // The value axis shown.
    double shownLow() const;
    double shownHigh() const;
    // The plot area in widget coordinates, and the conversions in and out of it.
    QRect plotRect() const;
    int xAt(qint64 ms) const;
    qint64 msAt(int x) const;
    double valueAtY(int y) const;
    // Line segments and points a trace holds now (tests and diagnostics).
    int segmentCount(int trace) const;
    int pointCount(int trace) const;
    // Line segments of a trace as of the last redraw.
    int shownSegmentCount(int trace) const;
    // Repaints so far (diagnostics and benchmarks).
    long paintCount() const { return paints_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct Trace {
        QList<QList<QPointF>> segments;  // one list of points per line segment
        bool inGap = true;
        bool visible = true;
        int decimals = 1;
        int shownSegments = 0;  // as of the last redraw
        QColor color;
    };
    void rebuildTraces();
    void scrollTo(qint64 nowMs);
    void redraw();
    void viewChanged();
    void baseWindow(qint64 last, qint64* from, qint64* to) const;
    void valueRange(double* lo, double* hi) const;
    int legendAt(const QPoint& p) const;
    void updateDescription();

    double span_ = 60.0;
    qint64 firstMs_ = -1;  // time of the first point since the chart was cleared; -1 before it
    qint64 lastMs_ = 0;    // time of the latest call
    qint64 windowEnd_ = -1;
    bool paused_ = false;
    qint64 pausedLast_ = 0;  // lastMs_ when the view was paused
    bool zoomed_ = false;
    qint64 zoomFrom_ = 0, zoomTo_ = 0;
    bool valueFixed_ = false;
    double valueLo_ = 0, valueHi_ = 1;
    qint64 cursorMs_ = -1;
    qint64 markers_[2] = {-1, -1};
    QStringList names_;
    QList<Trace> traces_;
    QList<QRect> legendRects_;  // where each trace's legend entry was painted
    QTimer redrawTimer_;
    QElapsedTimer sinceRedraw_;  // invalid before the first point after a clear
    bool stale_ = false;         // points held that the chart does not show yet
    // Mouse gestures: a left drag draws the zoom rectangle, a right or middle drag pans.
    enum { kNoDrag, kZoomDrag, kPanDrag } drag_ = kNoDrag;
    QPoint dragFrom_, dragTo_;
    qint64 panFromMs_ = 0;
    long paints_ = 0;
};
