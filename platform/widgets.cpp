#include "platform/widgets.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QKeyEvent>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {
// The shortest interval a timer accepts; 0 would make Qt fire on every pass of the loop.
constexpr double kMinInterval = 0.001;
// Decimals a decimal numeric holds at least, whatever it shows: more than any value from the
// module has, few enough that a float passed as a double holds what it was meant to be.
constexpr int kHeldDecimals = 6;
constexpr int kMaxDecimals = 15;
}  // namespace

ZTimer::ZTimer(QWidget* parent) : QWidget(parent) {
    // A window of its own, never shown: screen readers list a panel's child widgets, and a
    // timer is nothing a user reads or acts on.
    setWindowFlag(Qt::Window);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(static_cast<int>(std::lround(interval_ * 1000.0)));
    connect(&timer_, &QTimer::timeout, this, &ZTimer::fire);
    setFixedSize(0, 0);
    hide();
    timer_.start();
}

void ZTimer::setInterval(double seconds) {
    interval_ = std::isfinite(seconds) ? std::max(seconds, kMinInterval) : 1.0;
    timer_.setInterval(static_cast<int>(std::max<long>(1, std::lround(interval_ * 1000.0))));
    if (enabled_) timer_.start();
}

void ZTimer::setTimerEnabled(bool on) {
    enabled_ = on;
    if (on && !timer_.isActive()) timer_.start();
    if (!on) timer_.stop();
}

void ZTimer::fire() {
    if (firing_ || !enabled_) return;
    firing_ = true;
    QPointer<ZTimer> self(this);
    emit tick();
    if (self) firing_ = false;
}

ZSpinBox::ZSpinBox(QWidget* parent) : QSpinBox(parent) {
    setLocale(QLocale::c());
}

void ZSpinBox::stepBy(int steps) {
    const int before = value();
    QSpinBox::stepBy(steps);
    if (value() != before) emit stepped();
}

ZDoubleSpinBox::ZDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(QLocale::c());
    QDoubleSpinBox::setDecimals(kHeldDecimals);
}

void ZDoubleSpinBox::setPrecision(int decimals) {
    precision_ = std::clamp(decimals, 0, kMaxDecimals);
    const int held = std::max(kHeldDecimals, precision_);
    if (QDoubleSpinBox::decimals() != held) QDoubleSpinBox::setDecimals(held);
    // Re-setting the suffix redraws the text and drops the cached size hints.
    setSuffix(suffix());
}

QString ZDoubleSpinBox::textFromValue(double value) const {
    QString text = locale().toString(value, 'f', precision_);
    if (!isGroupSeparatorShown()) text.remove(locale().groupSeparator());
    return text;
}

void ZDoubleSpinBox::stepBy(int steps) {
    const double before = value();
    QDoubleSpinBox::stepBy(steps);
    if (value() != before) emit stepped();
}

void ZDoubleSpinBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || lineEdit()->isModified()) {
        QDoubleSpinBox::keyPressEvent(event);
        return;
    }
    selectAll();
    event->ignore();
    emit editingFinished();
}

ZLed::ZLed(QWidget* parent) : QWidget(parent) {}

void ZLed::setOn(bool on) {
    on_ = on;
    update();
}

void ZLed::setOnColor(const QColor& c) {
    onColor_ = c;
    update();
}

void ZLed::setOffColor(const QColor& c) {
    offColor_ = c;
    update();
}

void ZLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = std::max(2, std::min(width(), height()) - 2);
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(on_ ? onColor_ : offColor_);
    p.drawEllipse(r);
}

ZStripChart::ZStripChart(QWidget* parent) : QChartView(new QChart, parent) {
    timeAxis_ = new QDateTimeAxis;
    timeAxis_->setFormat("hh:mm:ss");
    timeAxis_->setTickCount(3);
    valueAxis_ = new QValueAxis;
    chart()->addAxis(timeAxis_, Qt::AlignBottom);
    chart()->addAxis(valueAxis_, Qt::AlignLeft);
    chart()->legend()->setAlignment(Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
    scrollTo(QDateTime::currentMSecsSinceEpoch());
}

void ZStripChart::setSpan(double seconds) {
    span_ = (std::isfinite(seconds) && seconds > 0) ? seconds : 60.0;
}

void ZStripChart::setTraces(const QString& names) {
    names_ = names.split(';', Qt::SkipEmptyParts);
    for (QString& n : names_) n = n.trimmed();
    rebuildTraces();
}

void ZStripChart::rebuildTraces() {
    clear();
    for (Trace& t : traces_) {
        chart()->removeSeries(t.legend);
        delete t.legend;
    }
    traces_.clear();
    static const QColor palette[] = {
        Qt::red,     Qt::blue, QColor(0x00, 0x80, 0x00), Qt::magenta, QColor(0xFF, 0x80, 0x00),
        Qt::darkCyan};
    for (int i = 0; i < names_.size(); ++i) {
        Trace t;
        t.color = palette[i % 6];
        // A trace keeps its legend entry while it has no points or its oldest segment scrolls
        // off: the entry belongs to an empty series of its own, never to a data segment.
        t.legend = new QLineSeries;
        t.legend->setName(names_[i]);
        t.legend->setColor(t.color);
        chart()->addSeries(t.legend);
        t.legend->attachAxis(timeAxis_);
        t.legend->attachAxis(valueAxis_);
        traces_.append(t);
    }
}

void ZStripChart::clear() {
    for (Trace& t : traces_) {
        for (QLineSeries* s : t.segments) {
            chart()->removeSeries(s);
            delete s;
        }
        t.segments.clear();
        t.inGap = true;
    }
}

int ZStripChart::addPoints(qint64 msecsSinceEpoch, const double* values, int count) {
    if (count < 0 || count > traces_.size() || (count > 0 && !values)) return -1;
    for (int i = 0; i < traces_.size(); ++i) {
        Trace& t = traces_[i];
        const double v = i < count ? values[i] : std::nan("");
        if (!std::isfinite(v)) {
            t.inGap = true;
            continue;
        }
        if (t.inGap || t.segments.isEmpty()) {
            auto* s = new QLineSeries;
            s->setName(names_[i]);
            s->setColor(t.color);
            chart()->addSeries(s);
            s->attachAxis(timeAxis_);
            s->attachAxis(valueAxis_);
            for (QLegendMarker* m : chart()->legend()->markers(s)) m->setVisible(false);
            t.segments.append(s);
            t.inGap = false;
        }
        t.segments.last()->append(static_cast<qreal>(msecsSinceEpoch), v);
    }
    scrollTo(msecsSinceEpoch);
    return 0;
}

void ZStripChart::scrollTo(qint64 nowMs) {
    const qint64 from = nowMs - static_cast<qint64>(span_ * 1000.0);
    double lo = INFINITY, hi = -INFINITY;
    for (Trace& t : traces_) {
        for (int k = 0; k < t.segments.size();) {
            QLineSeries* s = t.segments[k];
            int drop = 0;
            while (drop < s->count() && s->at(drop).x() < from) ++drop;
            if (drop > 0) s->removePoints(0, drop);
            if (s->count() == 0 && (k + 1 < t.segments.size() || t.inGap)) {
                chart()->removeSeries(s);
                delete s;
                t.segments.removeAt(k);
                continue;
            }
            for (const QPointF& p : s->points()) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
            ++k;
        }
    }
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(from),
                        QDateTime::fromMSecsSinceEpoch(nowMs));
    if (lo > hi) {
        lo = 0;
        hi = 1;
    }
    const double margin = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::fabs(hi) * 0.05);
    valueAxis_->setRange(lo - margin, hi + margin);
}

int ZStripChart::segmentCount(int trace) const {
    if (trace < 0 || trace >= traces_.size()) return -1;
    return static_cast<int>(traces_[trace].segments.size());
}

int ZStripChart::pointCount(int trace) const {
    if (trace < 0 || trace >= traces_.size()) return -1;
    int n = 0;
    for (const QLineSeries* s : traces_[trace].segments) n += s->count();
    return n;
}
