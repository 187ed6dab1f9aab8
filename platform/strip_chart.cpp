// The strip chart of the PV trend, painted by hand on a fixed layout: margins and fonts are set
// once, so a new point or range costs one repaint of the widget and nothing else.
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/widgets.h"

namespace {

// plotRect() takes these four margins off the widget, and paintEvent() places labels and legend by
// the same constants, so a changed margin must still hold what is drawn in it.
constexpr int kLeft = 64;  // value labels
constexpr int kRight = 14;
constexpr int kTop = 42;     // two legend rows
constexpr int kBottom = 34;  // time labels and the date
constexpr int kRowHeight = 18;
// Only zoomTo() and zoomBy() enforce this; setSpan() may still ask for a shorter window.
constexpr qint64 kMinViewMs = 10000;  // the narrowest zoom
constexpr int kMinDragPx = 6;         // a shorter drag is a click

// The tick step of a time axis spanning `span` seconds: the first round step that gives at most
// ten intervals.
qint64 time_step_ms(double span) {
    // A span of 60 s gives 60, 30 and 12 intervals for steps of 1, 2 and 5 s, then 6 for 10 s, so
    // the step is 10 s.
    static const int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    for (int s : kSteps)
        if (span / s <= 10.0) return s * 1000LL;
    // Beyond 72000 s the step is in whole hours: a day gives 86400 / 36000 = 2.4, rounded up to 3
    // h.
    return static_cast<qint64>(std::ceil(span / 36000.0)) * 3600000LL;
}

// Instants rounded down to a step of local time, so ticks fall on whole minutes of the clock.
qint64 floor_local(qint64 ms, qint64 step) {
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc() * 1000LL;
    qint64 local = ms + offset;
    // The double remainder rounds down for instants before 1970 too: -3000 with a step of 10000
    // leaves 7000, and the result is -10000, not 0.
    local -= ((local % step) + step) % step;
    return local - offset;
}

// A round step for a value axis of the given width: 1, 2 or 5 times a power of ten, for about
// five intervals.
double value_step(double width) {
    // Written as a negated test so that NaN ends here too, before the logarithm.
    if (!(width > 0)) return 1;
    const double raw = width / 5.0;
    // The power of ten at or below the raw step. For a width of 1.1 the raw step is 0.22 and p is
    // 0.1; 0.1 and 0.2 are too small, so the step is 0.5.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p) return m * p;
    // Reached only when rounding in the logarithm leaves raw a hair above 10 * p.
    return 10 * p;
}

// Instants a user points at go to the whole second: readings are stamped in seconds.
qint64 whole_second(qint64 ms) {
    return (ms + 500) / 1000 * 1000;
}

// Hours run on past 24, and milliseconds appear only when there are some: -3723500 becomes
// "-01:02:03.500". The sign is added last because the parts are taken from the absolute value.
QString duration_text(qint64 ms) {
    const qint64 s = std::llabs(ms) / 1000;
    QString t = QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    if (ms % 1000 != 0) t += QString::asprintf(".%03lld", std::llabs(ms) % 1000);
    return (ms < 0 ? "-" : "") + t;
}

}  // namespace

ZStripChart::ZStripChart(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);  // keys zoom, pan and set markers
    // Qt no longer erases the background, so paintEvent() has to fill the whole widget before it
    // draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 120);
    redrawTimer_.setSingleShot(true);
    connect(&redrawTimer_, &QTimer::timeout, this, &ZStripChart::redraw);
    // Until a point arrives, baseWindow() places the empty chart's window by this instant.
    lastMs_ = QDateTime::currentMSecsSinceEpoch();
    redrawNow();
    // redrawNow() has just started this clock; invalid again, it lets the first point draw without
    // waiting out the interval.
    sinceRedraw_.invalidate();
}

void ZStripChart::setSpan(double seconds) {
    span_ = (std::isfinite(seconds) && seconds > 0) ? seconds : 60.0;
    viewChanged();
}

void ZStripChart::setTraces(const QString& names) {
    // names_[i] belongs to traces_[i] throughout the class, so a new list of names must rebuild
    // the traces, which drops their points.
    names_ = names.split(';', Qt::SkipEmptyParts);
    for (QString& n : names_) n = n.trimmed();
    rebuildTraces();
}

QStringList ZStripChart::legendNames() const {
    return names_;
}

void ZStripChart::rebuildTraces() {
    // The traces are made anew, so visibility and decimals return to their defaults as well.
    traces_.clear();
    static const QColor palette[] = {
        Qt::red,     Qt::blue, QColor(0x00, 0x80, 0x00), Qt::magenta, QColor(0xFF, 0x80, 0x00),
        Qt::darkCyan};
    for (int i = 0; i < names_.size(); ++i) {
        Trace t;
        // The six colours repeat from the seventh trace on.
        t.color = palette[i % 6];
        traces_.append(t);
    }
    clear();
}

void ZStripChart::clear() {
    for (Trace& t : traces_) {
        t.segments.clear();
        // Makes the next finite value open a new segment instead of appending to a list that is
        // now empty.
        t.inGap = true;
    }
    // -1 stands for "none" in the first instant, the cursor and both markers. The span, a fixed
    // window end and the pause are kept.
    firstMs_ = -1;
    cursorMs_ = -1;
    markers_[0] = markers_[1] = -1;
    zoomed_ = valueFixed_ = false;
    redrawNow();
    sinceRedraw_.invalidate();  // the next point shows at once
}

// One call is one instant for all traces; traces beyond count get a gap. Instants must not run
// backwards, because valueAt() and paintEvent() search each segment by bisection. A refused call
// returns -1 and changes nothing.
int ZStripChart::addPoints(qint64 msecsSinceEpoch, const double* values, int count) {
    if (count < 0 || count > traces_.size() || (count > 0 && !values)) return -1;
    for (int i = 0; i < traces_.size(); ++i) {
        Trace& t = traces_[i];
        const double v = i < count ? values[i] : std::nan("");
        // A value that is not finite is never stored; it only ends the segment. The values 1, 2,
        // NaN, 3 become the segments {1, 2} and {3}, and no line is drawn between them.
        if (!std::isfinite(v)) {
            t.inGap = true;
            continue;
        }
        if (firstMs_ < 0) firstMs_ = msecsSinceEpoch;
        if (t.inGap || t.segments.isEmpty()) {
            t.segments.emplaceBack();
            t.inGap = false;
        }
        t.segments.last().append(QPointF(static_cast<qreal>(msecsSinceEpoch), v));
    }
    scrollTo(msecsSinceEpoch);
    // A frozen view that this point falls beyond needs no repaint.
    if ((paused_ || zoomed_) && msecsSinceEpoch > shownToMs()) return 0;
    // The first points after a quiet spell show at once, later ones with the next redraw.
    stale_ = true;
    // At most one redraw per kRedrawMs for incoming points: one that comes too early starts the
    // timer for the rest of the interval, and those that follow share that redraw.
    if (!sinceRedraw_.isValid() || sinceRedraw_.elapsed() >= kRedrawMs)
        redraw();
    else if (!redrawTimer_.isActive())
        redrawTimer_.start(static_cast<int>(kRedrawMs - sinceRedraw_.elapsed()));
    return 0;
}

void ZStripChart::redrawNow() {
    stale_ = true;
    redraw();
}

void ZStripChart::redraw() {
    // A redraw made now covers what the pending one was for.
    redrawTimer_.stop();
    sinceRedraw_.start();
    if (!stale_) return;
    stale_ = false;
    // shownSegmentCount() reports this snapshot, while segmentCount() counts the live list.
    for (Trace& t : traces_) t.shownSegments = static_cast<int>(t.segments.size());
    update();
}

// Anything the user changed shows at once.
void ZStripChart::viewChanged() {
    // User changes bypass the throttle of redraw(). Every setter that moves the view, the cursor
    // or a marker ends here, which keeps the accessible description in step.
    updateDescription();
    update();
}

void ZStripChart::setWindowEnd(qint64 endMs) {
    // Any negative end means following the newest point again.
    windowEnd_ = endMs < 0 ? -1 : endMs;
    zoomed_ = valueFixed_ = false;
    viewChanged();
}

void ZStripChart::setPaused(bool on) {
    // Taken only on the change to paused, so a second setPaused(true) does not move the frozen
    // view.
    if (on && !paused_) pausedLast_ = lastMs_;
    const bool resumed = paused_ && !on;
    // Must come before scrollTo(), which would otherwise still keep the points of the paused view.
    paused_ = on;
    if (resumed) scrollTo(lastMs_);  // what left the window while paused goes now
    viewChanged();
}

void ZStripChart::zoomTo(qint64 fromMs, qint64 toMs, double lo, double hi) {
    if (toMs < fromMs) std::swap(fromMs, toMs);
    // A view that is too narrow is widened about its middle: 100000 to 104000 becomes 97000 to
    // 107000.
    if (toMs - fromMs < kMinViewMs) {
        const qint64 mid = fromMs + (toMs - fromMs) / 2;
        fromMs = mid - kMinViewMs / 2;
        toMs = fromMs + kMinViewMs;
    }
    zoomed_ = true;
    zoomFrom_ = fromMs;
    zoomTo_ = toMs;
    // An empty, reversed or non-finite value range leaves the value axis scaling itself to the
    // readings.
    valueFixed_ = lo < hi && std::isfinite(lo) && std::isfinite(hi);
    if (valueFixed_) {
        valueLo_ = lo;
        valueHi_ = hi;
    }
    viewChanged();
}

void ZStripChart::zoomBy(double factor, qint64 aroundMs) {
    if (!(factor > 0)) return;
    const qint64 from = shownFromMs(), to = shownToMs();
    // The share of the view left of aroundMs, which stays the same so that the instant keeps its
    // pixel. From 0 to 60000 around 15000 with factor 0.5, the share is 0.25 and the new view is
    // 7500 to 37500.
    const double f = static_cast<double>(aroundMs - from) / std::max<qint64>(1, to - from);
    // The minimum is applied here already, because zoomTo() would widen about the middle and shift
    // the instant under the pointer.
    const double width = std::max<double>(kMinViewMs, (to - from) * factor);
    const qint64 nf = aroundMs - static_cast<qint64>(width * f);
    const bool fixed = valueFixed_;
    const double lo = valueLo_, hi = valueHi_;
    // 0 and 0 is an empty range, so an axis that scaled itself goes on doing so; a fixed one keeps
    // its limits.
    zoomTo(nf, nf + static_cast<qint64>(width), fixed ? lo : 0, fixed ? hi : 0);
}

void ZStripChart::panBy(qint64 ms) {
    // Both ends are read before zoomed_ is set, since from then on they come from zoomFrom_ and
    // zoomTo_. A fixed value range survives the pan.
    const qint64 from = shownFromMs(), to = shownToMs();
    zoomed_ = true;
    zoomFrom_ = from + ms;
    zoomTo_ = to + ms;
    viewChanged();
}

void ZStripChart::resetView() {
    // The view falls back to baseWindow(): the frozen one while paused, else the fixed or
    // following one.
    zoomed_ = valueFixed_ = false;
    viewChanged();
}

void ZStripChart::setCursorAt(qint64 ms) {
    cursorMs_ = ms < 0 ? -1 : ms;
    viewChanged();
}

bool ZStripChart::setMarkerAtCursor(int marker) {
    if (cursorMs_ < 0 || marker < 0 || marker > 1) return false;
    setMarker(marker, cursorMs_);
    return true;
}

void ZStripChart::setMarker(int marker, qint64 ms) {
    if (marker < 0 || marker > 1) return;
    markers_[marker] = ms < 0 ? -1 : ms;
    viewChanged();
}

// -1 for a marker that is not set and for a number other than 0 or 1.
qint64 ZStripChart::markerMs(int marker) const {
    return marker < 0 || marker > 1 ? -1 : markers_[marker];
}

// A reading holds until the next one, without interpolation: with 5 at 0 s and 7 at 10 s, the
// value at 9 s is 5. Before the first point and inside a gap the result is NAN.
double ZStripChart::valueAt(int trace, qint64 ms) const {
    if (trace < 0 || trace >= traces_.size()) return NAN;
    const Trace& t = traces_[trace];
    for (const QList<QPointF>& seg : t.segments) {
        if (seg.isEmpty() || seg.first().x() > ms) continue;
        if (seg.last().x() < ms) {
            // After the segment's end: only the segment that goes on to the newest point holds.
            if (&seg != &t.segments.last() || t.inGap) continue;
            return seg.last().y();
        }
        // Finds the first point later than ms; the one before it is the answer. It exists because
        // the segment is known to start at or before ms.
        auto it = std::upper_bound(seg.begin(), seg.end(), static_cast<qreal>(ms),
                                   [](qreal x, const QPointF& p) { return x < p.x(); });
        return std::prev(it)->y();
    }
    return NAN;
}

QString ZStripChart::cursorText() const {
    if (cursorMs_ < 0) return QString();
    QString text = QDateTime::fromMSecsSinceEpoch(cursorMs_).toString("yyyy-MM-dd hh:mm:ss");
    for (int i = 0; i < traces_.size(); ++i) {
        if (!traces_[i].visible) continue;
        const double v = valueAt(i, cursorMs_);
        text += "  " + names_[i] + " " +
                (std::isfinite(v) ? QString::number(v, 'f', traces_[i].decimals) : "-");
    }
    return text;
}

QString ZStripChart::markerText() const {
    if (markers_[0] < 0 || markers_[1] < 0) return QString();
    QString text = QString::fromUtf8("Δt ") + duration_text(markers_[1] - markers_[0]);
    for (int i = 0; i < traces_.size(); ++i) {
        if (!traces_[i].visible) continue;
        const double a = valueAt(i, markers_[0]), b = valueAt(i, markers_[1]);
        text += QString::fromUtf8("  Δ") + names_[i] + " " +
                (std::isfinite(a) && std::isfinite(b)
                     ? QString::asprintf("%+.*f", traces_[i].decimals, b - a)
                     : QString("-"));
    }
    return text;
}

void ZStripChart::setTraceVisible(int trace, bool on) {
    if (trace < 0 || trace >= traces_.size()) return;
    // Also changes the value axis when it scales itself, since valueRange() skips hidden traces.
    traces_[trace].visible = on;
    viewChanged();
}

bool ZStripChart::traceVisible(int trace) const {
    return trace >= 0 && trace < traces_.size() && traces_[trace].visible;
}

void ZStripChart::setTraceDecimals(int trace, int decimals) {
    if (trace < 0 || trace >= traces_.size()) return;
    decimals = std::clamp(decimals, 0, 6);
    if (traces_[trace].decimals == decimals) return;
    traces_[trace].decimals = decimals;
    viewChanged();
}

qint64 ZStripChart::tickStepMs() const {
    return time_step_ms((shownToMs() - shownFromMs()) / 1000.0);
}

// The window without a zoom. Following the newest point it starts at the first point, on a
// round tick, until the span has passed; from then on it ends at the first tick after the
// newest point. A fixed window ends where it was set to.
void ZStripChart::baseWindow(qint64 last, qint64* from, qint64* to) const {
    const qint64 step = time_step_ms(span_);
    // The span rounded up to whole ticks: 65 s has a step of 10 s and becomes 70 s.
    const qint64 width = ((static_cast<qint64>(span_ * 1000.0) + step - 1) / step) * step;
    // A fixed window takes the exact span, without rounding to ticks.
    if (windowEnd_ >= 0) {
        *to = windowEnd_;
        *from = windowEnd_ - static_cast<qint64>(span_ * 1000.0);
        return;
    }
    // With a span of 60 s and the first point at 12:00:03, the window is 12:00:00 to 12:01:00. A
    // point at 12:01:07 moves it to 12:00:10 to 12:01:10, so it advances by whole ticks rather
    // than with each point.
    const qint64 start = floor_local(firstMs_ >= 0 ? firstMs_ : last, step);
    *from = last <= start + width ? start : floor_local(last, step) + step - width;
    *to = *from + width;
}

qint64 ZStripChart::shownFromMs() const {
    // A zoom wins over a pause, and a pause over the newest point. shownToMs() must decide in the
    // same order, or the two ends would belong to different views.
    if (zoomed_) return zoomFrom_;
    qint64 from, to;
    baseWindow(paused_ ? pausedLast_ : lastMs_, &from, &to);
    return from;
}

qint64 ZStripChart::shownToMs() const {
    if (zoomed_) return zoomTo_;
    qint64 from, to;
    baseWindow(paused_ ? pausedLast_ : lastMs_, &from, &to);
    return to;
}

// The values of the visible traces in the view, with a margin, on round ticks.
void ZStripChart::valueRange(double* lo, double* hi) const {
    if (valueFixed_) {
        *lo = valueLo_;
        *hi = valueHi_;
        return;
    }
    const double from = shownFromMs(), to = shownToMs();
    double l = INFINITY, h = -INFINITY;
    for (const Trace& t : traces_) {
        if (!t.visible) continue;
        for (const QList<QPointF>& seg : t.segments) {
            if (seg.isEmpty() || seg.last().x() < from || seg.first().x() > to) continue;
            for (const QPointF& p : seg)
                if (p.x() >= from && p.x() <= to) {
                    l = std::min(l, p.y());
                    h = std::max(h, p.y());
                }
        }
    }
    // Still crossed over: no visible trace has a point in the view, so the axis shows 0 to 1.
    if (l > h) {
        l = 0;
        h = 1;
    }
    // A flat line gets 5 percent of its value, but at least 1, so that the axis has a height: 20
    // gives 19 to 21.
    const double margin = h > l ? (h - l) * 0.05 : std::max(1.0, std::fabs(h) * 0.05);
    l -= margin;
    h += margin;
    // Both ends are then rounded outwards to this step. Readings from 0 to 10 become -0.5 to 10.5
    // with the margin, the step is 5, and the axis runs from -5 to 15.
    const double step = value_step(h - l);
    *lo = std::floor(l / step) * step;
    *hi = std::ceil(h / step) * step;
}

double ZStripChart::shownLow() const {
    double lo, hi;
    valueRange(&lo, &hi);
    return lo;
}

double ZStripChart::shownHigh() const {
    double lo, hi;
    valueRange(&lo, &hi);
    return hi;
}

QRect ZStripChart::plotRect() const {
    // The floor of 10 pixels keeps a plot to draw on when the widget is smaller than its margins.
    return QRect(kLeft, kTop, std::max(10, width() - kLeft - kRight),
                 std::max(10, height() - kTop - kBottom));
}

int ZStripChart::xAt(qint64 ms) const {
    const QRect r = plotRect();
    const qint64 from = shownFromMs(), to = shownToMs();
    // Instants outside the view give an x outside the plot; callers check or clip. The divisor is
    // at least 1 because a span below a millisecond makes a view of no width.
    return r.left() + static_cast<int>(std::lround(static_cast<double>(ms - from) * r.width() /
                                                   std::max<qint64>(1, to - from)));
}

qint64 ZStripChart::msAt(int x) const {
    const QRect r = plotRect();
    const qint64 from = shownFromMs(), to = shownToMs();
    // The inverse of xAt() to within a pixel: with 60 s across 600 pixels, 150 pixels from the
    // left edge is 15 s into the view.
    return from + static_cast<qint64>(std::llround(static_cast<double>(x - r.left()) * (to - from) /
                                                   std::max(1, r.width())));
}

double ZStripChart::valueAtY(int y) const {
    const QRect r = plotRect();
    double lo, hi;
    valueRange(&lo, &hi);
    // y grows downwards, so the top of the plot is the high end.
    return hi - (y - r.top()) * (hi - lo) / std::max(1, r.height());
}

// Drops the points that have left every window that can still show them, and the segments left
// empty before the newest.
void ZStripChart::scrollTo(qint64 nowMs) {
    // Set first, because shownFromMs() and the next view follow it.
    lastMs_ = nowMs;
    qint64 from, to;
    baseWindow(lastMs_, &from, &to);
    // The frozen or zoomed view may start earlier than the base window. What is dropped here is
    // gone for good: panning back past it shows an empty plot.
    if (paused_) from = std::min(from, shownFromMs());
    if (zoomed_) from = std::min(from, zoomFrom_);
    for (Trace& t : traces_) {
        for (int k = 0; k < t.segments.size();) {
            QList<QPointF>& seg = t.segments[k];
            int drop = 0;
            while (drop < seg.size() && seg[drop].x() < from) ++drop;
            if (drop > 0) seg.remove(0, drop);
            // An empty newest segment stays while its trace is not in a gap, because addPoints()
            // will append to it. After a removal the next segment has moved to index k, so k must
            // not advance.
            if (seg.isEmpty() && (k + 1 < t.segments.size() || t.inGap)) {
                t.segments.removeAt(k);
                continue;
            }
            ++k;
        }
    }
}

int ZStripChart::segmentCount(int trace) const {
    if (trace < 0 || trace >= traces_.size()) return -1;
    return static_cast<int>(traces_[trace].segments.size());
}

int ZStripChart::pointCount(int trace) const {
    if (trace < 0 || trace >= traces_.size()) return -1;
    int n = 0;
    for (const QList<QPointF>& seg : traces_[trace].segments) n += static_cast<int>(seg.size());
    return n;
}

int ZStripChart::shownSegmentCount(int trace) const {
    if (trace < 0 || trace >= traces_.size()) return -1;
    return traces_[trace].shownSegments;
}

// The legend entry under a point, or -1.
int ZStripChart::legendAt(const QPoint& p) const {
    // The rectangles are those of the last paint, so a click is matched to what was on screen.
    for (int i = 0; i < legendRects_.size(); ++i)
        if (legendRects_[i].contains(p)) return i;
    return -1;
}

// A screen reader reads the cursor and marker readings as the chart's description.
void ZStripChart::updateDescription() {
    QString d = cursorText();
    const QString m = markerText();
    if (!m.isEmpty()) d += (d.isEmpty() ? "" : "; ") + m;
    // Panning and zooming leave both texts unchanged; the description is then not set again.
    if (d != accessibleDescription()) setAccessibleDescription(d);
}

// Paints from back to front: background, grid and labels, traces, markers, cursor, drag band, then
// the legend. The view and value range are read once at the top, and the grid and trace mapping
// use those values.
void ZStripChart::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    const QRect r = plotRect();
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(r, Qt::white);
    const QFontMetrics fm(font());
    const qint64 from = shownFromMs(), to = shownToMs();
    const qint64 step = time_step_ms((to - from) / 1000.0);
    double lo, hi;
    valueRange(&lo, &hi);
    int decimals = 0;
    for (const Trace& t : traces_)
        if (t.visible) decimals = std::max(decimals, t.decimals);
    const double vstep = value_step(hi - lo);
    // Enough decimals to tell neighbouring grid lines apart: a step of 0.05 needs ceil(1.3) = 2.
    // The most precise visible trace can ask for more.
    decimals = std::max(decimals, vstep >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(vstep))));

    // Grid and axis labels.
    const QColor grid(0xE0, 0xE0, 0xE0);
    const QColor ink = palette().color(QPalette::WindowText);
    const auto yAt = [&](double v) {
        return r.bottom() - (v - lo) * r.height() / std::max(1e-12, hi - lo);
    };
    p.setPen(grid);
    // The half step of slack keeps the top line when repeated adding ends a hair above hi.
    for (double v = lo; v <= hi + vstep / 2; v += vstep) {
        const int y = static_cast<int>(std::lround(yAt(v)));
        p.setPen(grid);
        p.drawLine(r.left(), y, r.right(), y);
        p.setPen(ink);
        p.drawText(QRect(0, y - kRowHeight / 2, kLeft - 6, kRowHeight),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', decimals));
    }
    const char* format = step >= 60000 ? "hh:mm" : "hh:mm:ss";
    for (qint64 t = floor_local(from, step); t <= to; t += step) {
        // The first tick is rounded down and may lie left of the plot.
        if (t < from) continue;
        const int x = xAt(t);
        p.setPen(grid);
        p.drawLine(x, r.top(), x, r.bottom());
        p.setPen(ink);
        const QString label = QDateTime::fromMSecsSinceEpoch(t).toString(format);
        // Centred under its tick, but kept clear of the lowest value label and inside the widget.
        const int w = p.fontMetrics().horizontalAdvance(label);
        // The inner maximum keeps the upper bound from falling below the lower one, which
        // std::clamp requires, when the widget is too narrow for the label.
        const int left =
            std::clamp(x - w / 2, r.left() - 4, std::max(r.left() - 4, width() - 2 - w));
        p.drawText(QRect(left, r.bottom() + 2, w + 1, kRowHeight), Qt::AlignLeft | Qt::AlignTop,
                   label);
    }
    p.drawText(QRect(r.left(), r.bottom() + kRowHeight, r.width(), kRowHeight),
               Qt::AlignLeft | Qt::AlignTop,
               QDateTime::fromMSecsSinceEpoch(from).toString("yyyy-MM-dd"));
    p.setPen(ink);
    p.drawRect(r.adjusted(0, 0, -1, -1));

    // Traces: at most two points per pixel column (the lowest and highest there), so a day
    // of readings costs no more to draw than a few minutes.
    p.setClipRect(r);
    p.setRenderHint(QPainter::Antialiasing);
    const double msPerPx = static_cast<double>(to - from) / std::max(1, r.width());
    for (const Trace& t : traces_) {
        if (!t.visible) continue;
        p.setPen(QPen(t.color, 1.5));
        for (const QList<QPointF>& seg : t.segments) {
            if (seg.isEmpty() || seg.last().x() < from || seg.first().x() > to) continue;
            auto it = std::lower_bound(seg.begin(), seg.end(), static_cast<qreal>(from),
                                       [](const QPointF& q, qreal x) { return q.x() < x; });
            // Starts one point before the view so that the line enters from the left edge; the
            // clip cuts off the rest.
            if (it != seg.begin()) --it;
            QPolygonF line;
            // Marks that no column has been started, so the first flush adds nothing.
            qint64 column = LLONG_MIN;
            double cmin = 0, cmax = 0;
            // Ends a pixel column: readings 3, 9 and 5 in one column leave 3 and 9, joined by a
            // vertical stroke, so a short spike stays visible.
            const auto flush = [&](qreal x) {
                if (column == LLONG_MIN) return;
                line << QPointF(x, yAt(cmin));
                if (cmax != cmin) line << QPointF(x, yAt(cmax));
            };
            qreal lastX = 0;
            for (; it != seg.end(); ++it) {
                const qreal x = r.left() + (it->x() - from) / msPerPx;
                const qint64 c = static_cast<qint64>(std::floor(x));
                if (c != column) {
                    flush(lastX);
                    column = c;
                    cmin = cmax = it->y();
                } else {
                    cmin = std::min(cmin, it->y());
                    cmax = std::max(cmax, it->y());
                }
                lastX = x;
                // The first point past the view is still taken, so that the line runs out to the
                // right edge.
                if (it->x() > to) break;
            }
            // No later column follows to flush the last one.
            flush(lastX);
            // A polyline needs two points, so a lone reading is drawn as a dot.
            if (line.size() == 1) {
                p.drawPoint(line.first());
            } else {
                p.drawPolyline(line);
            }
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    // Markers and the cursor.
    for (int m = 0; m < 2; ++m) {
        // An unset marker is -1 and so lies left of any view that starts after 1970.
        if (markers_[m] < from || markers_[m] > to) continue;
        const int x = xAt(markers_[m]);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DashLine));
        p.drawLine(x, r.top(), x, r.bottom());
        p.setPen(ink);
        p.drawText(x + 3, r.top() + fm.ascent() + 2, m == 0 ? "A" : "B");
    }
    // The clip set for the traces still applies, so the time box is cut off at the edge of the
    // plot.
    if (cursorMs_ >= from && cursorMs_ <= to) {
        const int x = xAt(cursorMs_);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(x, r.top(), x, r.bottom());
        const QString t = QDateTime::fromMSecsSinceEpoch(cursorMs_).toString("hh:mm:ss");
        const QRect box(x - fm.horizontalAdvance(t) / 2 - 3, r.bottom() - kRowHeight,
                        fm.horizontalAdvance(t) + 6, kRowHeight);
        p.fillRect(box, QColor(0xFF, 0xFF, 0xE0));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.drawText(box, Qt::AlignCenter, t);
    }
    if (drag_ == kZoomDrag) {
        p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        p.setBrush(QColor(0x30, 0x60, 0xC0, 0x30));
        p.drawRect(QRect(dragFrom_, dragTo_).normalized());
        p.setBrush(Qt::NoBrush);
    }
    // The legend lies above the plot and would be clipped away.
    p.setClipping(false);

    // Legend: each trace with its value under the cursor; a trace switched off is grey.
    legendRects_.clear();
    int x = r.left();
    for (int i = 0; i < traces_.size(); ++i) {
        const Trace& t = traces_[i];
        QString label = names_[i];
        if (cursorMs_ >= 0) {
            const double v = valueAt(i, cursorMs_);
            label += " " + (std::isfinite(v) ? QString::number(v, 'f', t.decimals) : "-");
        }
        const int w = 18 + fm.horizontalAdvance(label) + 14;
        const QRect entry(x, 2, w, kRowHeight);
        // One rectangle for each trace, hidden ones too, so that its index is the trace number
        // legendAt() returns and a hidden trace can be clicked on again.
        legendRects_.append(entry);
        const QColor c = t.visible ? t.color : QColor(0xB0, 0xB0, 0xB0);
        p.fillRect(QRect(x + 2, 2 + kRowHeight / 2 - 5, 12, 10), t.visible ? c : Qt::white);
        p.setPen(c);
        p.drawRect(QRect(x + 2, 2 + kRowHeight / 2 - 5, 11, 9));
        p.setPen(t.visible ? ink : c);
        p.drawText(entry.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += w;
    }
    if (cursorMs_ >= 0)
        p.drawText(QRect(x, 2, std::max(0, r.right() - x), kRowHeight),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QDateTime::fromMSecsSinceEpoch(cursorMs_).toString("hh:mm:ss"));
    QString second = markerText();
    if (paused_) second = second.isEmpty() ? "||" : second + "   ||";
    p.setPen(ink);
    p.drawText(QRect(r.left(), 2 + kRowHeight, r.width(), kRowHeight),
               Qt::AlignLeft | Qt::AlignVCenter, second);
}

void ZStripChart::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int entry = legendAt(pos);
        if (entry >= 0) {
            setTraceVisible(entry, !traceVisible(entry));
            return;
        }
        if (!plotRect().contains(pos)) return;
        drag_ = kZoomDrag;
        dragFrom_ = dragTo_ = pos;
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        drag_ = kPanDrag;
        dragFrom_ = pos;
        // The start of the view at the press. Each move is worked out from it, so rounding does
        // not add up over a long drag.
        panFromMs_ = shownFromMs();
        const qint64 width = shownToMs() - shownFromMs();
        // Holds the view still, so that new points do not scroll it under the pointer.
        zoomed_ = true;
        zoomFrom_ = panFromMs_;
        zoomTo_ = panFromMs_ + width;
    }
}

void ZStripChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (drag_ == kZoomDrag) {
        dragTo_ = pos;
        update();
    } else if (drag_ == kPanDrag) {
        const qint64 width = zoomTo_ - zoomFrom_;
        const double msPerPx = static_cast<double>(width) / std::max(1, plotRect().width());
        // Dragging right brings earlier times in: with 60 s across 600 pixels, 50 pixels to the
        // right move the view back by 5 s.
        zoomFrom_ = panFromMs_ - static_cast<qint64>((pos.x() - dragFrom_.x()) * msPerPx);
        zoomTo_ = zoomFrom_ + width;
        update();
    }
}

void ZStripChart::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (drag_ == kZoomDrag && event->button() == Qt::LeftButton) {
        drag_ = kNoDrag;
        // The button may be released outside the plot, so the band is cut to it.
        const QRect band = QRect(dragFrom_, pos).normalized().intersected(plotRect());
        const qint64 from = whole_second(msAt(band.left())), to = whole_second(msAt(band.right()));
        // A band wide and high enough zooms both axes, a flat one only the time. Anything narrower
        // than kMinDragPx counts as a click, however tall, and sets the cursor.
        if (band.width() >= kMinDragPx && band.height() >= kMinDragPx) {
            zoomTo(from, to, valueAtY(band.bottom()), valueAtY(band.top()));
        } else if (band.width() >= kMinDragPx) {
            zoomTo(from, to);
        } else {
            setCursorAt(whole_second(msAt(pos.x())));
        }
    } else if (drag_ == kPanDrag) {
        drag_ = kNoDrag;
        // The moves only repainted; this also brings the description up to date.
        viewChanged();
    }
}

void ZStripChart::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the first click of the pair in full beforehand, so a double click also leaves
    // the cursor where it was made.
    if (event->button() == Qt::LeftButton && plotRect().contains(event->position().toPoint()))
        resetView();
}

// The wheel zooms the time axis around the pointer (Shift: pans); it never reaches the panel.
void ZStripChart::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) return;
    // A usual wheel notch is 120 units; finer devices send fractions of one. One notch forward
    // shows 80 percent of the span, and one back divides by 0.8, which undoes it.
    const double turns = delta / 120.0;
    if (event->modifiers() & Qt::ShiftModifier) {
        panBy(static_cast<qint64>(-turns * (shownToMs() - shownFromMs()) / 10.0));
        return;
    }
    // Over the labels or outside the plot, the zoom is anchored at the nearest edge.
    const int x =
        std::clamp(static_cast<int>(event->position().x()), plotRect().left(), plotRect().right());
    zoomBy(std::pow(0.8, turns), msAt(x));
}

void ZStripChart::keyPressEvent(QKeyEvent* event) {
    const qint64 width = shownToMs() - shownFromMs();
    const qint64 mid = shownFromMs() + width / 2;
    const qint64 at = cursorMs_ >= 0 ? cursorMs_ : mid;
    // Shift with an arrow moves the cursor (put in the middle first) by a hundredth of the view.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // At least a second, because the cursor is rounded to whole seconds: in a view of 10 s a
    // hundredth is 100 ms, and rounding would put the cursor back.
    const qint64 nudge = std::max<qint64>(1000, width / 100);
    const qint64 start = cursorMs_ >= 0 ? cursorMs_ : mid;
    switch (event->key()) {
        case Qt::Key_Left:
            if (shift)
                setCursorAt(whole_second(cursorMs_ >= 0 ? start - nudge : start));
            else
                panBy(-width / 10);
            break;
        case Qt::Key_Right:
            if (shift)
                setCursorAt(whole_second(cursorMs_ >= 0 ? start + nudge : start));
            else
                panBy(width / 10);
            break;
        case Qt::Key_Plus:
        // On many keyboards plus is the shifted equals key, so it works without Shift.
        case Qt::Key_Equal:
            zoomBy(0.5, at);
            break;
        case Qt::Key_Minus:
            zoomBy(2.0, at);
            break;
        case Qt::Key_Home:
            resetView();
            break;
        case Qt::Key_A:
            setMarkerAtCursor(0);
            break;
        case Qt::Key_B:
            setMarkerAtCursor(1);
            break;
        default:
            // Keys 1 to 9 switch the traces on and off; a digit without a trace is passed on like
            // any other unused key.
            if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_9 &&
                event->key() - Qt::Key_1 < traces_.size()) {
                const int i = event->key() - Qt::Key_1;
                setTraceVisible(i, !traceVisible(i));
                break;
            }
            // The base class ignores the key, so Qt offers it to the parent widget.
            QWidget::keyPressEvent(event);
    }
}
