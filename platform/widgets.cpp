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
#include <QStyle>
#include <QStyleOptionSpinBox>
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

namespace {

// Qt's own range once opened: wide enough that nobody's typing meets it.
constexpr int kOpenInt = 2147483647;
constexpr double kOpenDouble = 999999999.0;

// How far a value held as a float may lie outside a bound and still be on it (-3276.8 read as a
// float is -3276.80005): the tolerance the register encoder uses too.
bool beyond(double v, double lo, double hi) {
    const double tol = 1.0 / (1 << 20);
    return v < lo - tol * std::fmax(std::fabs(lo), 1.0) ||
           v > hi + tol * std::fmax(std::fabs(hi), 1.0);
}

// Red text, and the allowed range where a pointer or a screen reader finds it.
void mark_range(QAbstractSpinBox* box, bool wrong, const QString& lo, const QString& hi) {
    QLineEdit* edit = box->findChild<QLineEdit*>();
    if (!edit || box->property("zklRangeWrong").toBool() == wrong) return;
    box->setProperty("zklRangeWrong", wrong);
    if (wrong) {
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, QColor(0xFF, 0x00, 0x00));
        edit->setPalette(pal);
        const QString why = QString("Out of range: %1 \u2026 %2").arg(lo, hi);
        box->setToolTip(why);
        box->setAccessibleDescription(why);
    } else {
        edit->setPalette(QPalette());  // the field's own colours again
        box->setToolTip(QString());
        box->setAccessibleDescription(QString());
    }
}

// Qt's size hint, measured on the allowed range instead of Qt's opened one.
QSize range_hint(const QAbstractSpinBox* box, QStyleOptionSpinBox opt, int editHeight,
                 const QString& lo, const QString& hi, const QString& fixed) {
    const QFontMetrics fm(box->fontMetrics());
    int w = 0;
    for (QString t : {lo, hi}) {
        t.truncate(18);
        w = std::max(w, fm.horizontalAdvance(t + fixed));
    }
    if (!box->specialValueText().isEmpty())
        w = std::max(w, fm.horizontalAdvance(box->specialValueText()));
    return box->style()->sizeFromContents(QStyle::CT_SpinBox, &opt, QSize(w + 2, editHeight), box);
}

// A field not loaded shows its placeholder; typing into it makes its value the user's.
template <class Box>
void show_not_loaded(Box* box, QLineEdit* edit, bool* flag, bool on) {
    if (*flag == on) return;
    *flag = on;
    edit->setPlaceholderText(on ? "----" : QString());
    box->setAccessibleDescription(on ? "not loaded" : QString());
    box->setSuffix(box->suffix());  // redraws the text
}

template <class Box>
void typing_loads(Box* box, QLineEdit* edit, bool* flag) {
    QObject::connect(edit, &QLineEdit::textEdited, box, [box, edit, flag] {
        if (!*flag) return;
        *flag = false;  // no redraw: the typed text stays
        edit->setPlaceholderText(QString());
        box->setAccessibleDescription(QString());
    });
}

}  // namespace

ZSpinBox::ZSpinBox(QWidget* parent) : QSpinBox(parent) {
    setLocale(QLocale::c());
    connect(this, &QSpinBox::valueChanged, this, &ZSpinBox::updateRangeMark);
    typing_loads(this, lineEdit(), &notLoaded_);
}

QString ZSpinBox::textFromValue(int value) const {
    // Only the value held goes blank: the size hints measure the range's ends.
    if (notLoaded_ && value == this->value()) return QString();
    return QSpinBox::textFromValue(value);
}

void ZSpinBox::setNotLoaded(bool on) {
    show_not_loaded(this, lineEdit(), &notLoaded_, on);
}

void ZSpinBox::openRange() {
    setAllowedRange(minimum(), maximum());
    open_ = true;
    setRange(-kOpenInt, kOpenInt);
    updateRangeMark();
}

void ZSpinBox::setAllowedRange(int lo, int hi) {
    lo_ = std::min(lo, hi);
    hi_ = std::max(lo, hi);
    updateRangeMark();
    updateGeometry();
}

void ZSpinBox::updateRangeMark() {
    if (open_) mark_range(this, outOfRange(), textFromValue(lo_), textFromValue(hi_));
}

void ZSpinBox::stepBy(int steps) {
    const int before = value();
    const long long want =
        static_cast<long long>(before) + static_cast<long long>(steps) * singleStep();
    const int next = static_cast<int>(std::clamp<long long>(want, allowedMin(), allowedMax()));
    if (next == before) return;
    setValue(next);
    selectAll();
    emit stepped();
}

QAbstractSpinBox::StepEnabled ZSpinBox::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    StepEnabled e = StepNone;
    if (value() > allowedMin()) e |= StepDownEnabled;
    if (value() < allowedMax()) e |= StepUpEnabled;
    return e;
}

QSize ZSpinBox::sizeHint() const {
    ensurePolished();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return range_hint(this, opt, lineEdit()->sizeHint().height(), textFromValue(allowedMin()),
                      textFromValue(allowedMax()), prefix() + suffix() + ' ');
}

QSize ZSpinBox::minimumSizeHint() const {
    ensurePolished();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return range_hint(this, opt, lineEdit()->minimumSizeHint().height(),
                      textFromValue(allowedMin()), textFromValue(allowedMax()), prefix() + ' ');
}

ZDoubleSpinBox::ZDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(QLocale::c());
    QDoubleSpinBox::setDecimals(kHeldDecimals);
    connect(this, &QDoubleSpinBox::valueChanged, this, &ZDoubleSpinBox::updateRangeMark);
    typing_loads(this, lineEdit(), &notLoaded_);
}

void ZDoubleSpinBox::setNotLoaded(bool on) {
    show_not_loaded(this, lineEdit(), &notLoaded_, on);
}

void ZDoubleSpinBox::openRange() {
    setAllowedRange(minimum(), maximum());
    open_ = true;
    setRange(-kOpenDouble, kOpenDouble);
    updateRangeMark();
}

void ZDoubleSpinBox::setAllowedRange(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    lo_ = std::min(lo, hi);
    hi_ = std::max(lo, hi);
    updateRangeMark();
    updateGeometry();
}

bool ZDoubleSpinBox::outOfRange() const {
    return beyond(value(), allowedMin(), allowedMax());
}

void ZDoubleSpinBox::updateRangeMark() {
    if (open_) mark_range(this, outOfRange(), textFromValue(lo_), textFromValue(hi_));
}

void ZDoubleSpinBox::setPrecision(int decimals) {
    precision_ = std::clamp(decimals, 0, kMaxDecimals);
    const int held = std::max(kHeldDecimals, precision_);
    if (QDoubleSpinBox::decimals() != held) QDoubleSpinBox::setDecimals(held);
    // Re-setting the suffix redraws the text and drops the cached size hints.
    setSuffix(suffix());
    updateRangeMark();
}

QString ZDoubleSpinBox::textFromValue(double value) const {
    if (notLoaded_ && value == this->value()) return QString();
    QString text = locale().toString(value, 'f', precision_);
    if (!isGroupSeparatorShown()) text.remove(locale().groupSeparator());
    return text;
}

void ZDoubleSpinBox::stepBy(int steps) {
    const double before = value();
    const double next = std::clamp(before + steps * singleStep(), allowedMin(), allowedMax());
    if (next == before) return;
    setValue(next);
    selectAll();
    emit stepped();
}

QAbstractSpinBox::StepEnabled ZDoubleSpinBox::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    StepEnabled e = StepNone;
    if (value() > allowedMin()) e |= StepDownEnabled;
    if (value() < allowedMax()) e |= StepUpEnabled;
    return e;
}

QSize ZDoubleSpinBox::sizeHint() const {
    ensurePolished();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return range_hint(this, opt, lineEdit()->sizeHint().height(), textFromValue(allowedMin()),
                      textFromValue(allowedMax()), prefix() + suffix() + ' ');
}

QSize ZDoubleSpinBox::minimumSizeHint() const {
    ensurePolished();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return range_hint(this, opt, lineEdit()->minimumSizeHint().height(),
                      textFromValue(allowedMin()), textFromValue(allowedMax()), prefix() + ' ');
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

// A lamp tells a screen reader whether it is lit.
ZLed::ZLed(QWidget* parent) : QWidget(parent) {
    setAccessibleDescription("off");
}

void ZLed::setOn(bool on) {
    on_ = on;
    setAccessibleDescription(on ? "on" : "off");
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
    valueAxis_ = new QValueAxis;
    chart()->addAxis(timeAxis_, Qt::AlignBottom);
    chart()->addAxis(valueAxis_, Qt::AlignLeft);
    chart()->legend()->setAlignment(Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
    redrawTimer_.setSingleShot(true);
    connect(&redrawTimer_, &QTimer::timeout, this, &ZStripChart::redraw);
    lastMs_ = QDateTime::currentMSecsSinceEpoch();
    redrawNow();
    sinceRedraw_.invalidate();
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
        t.segments.clear();
        t.inGap = true;
    }
    firstMs_ = -1;
    redrawNow();
    sinceRedraw_.invalidate();  // the next point shows at once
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
        if (firstMs_ < 0) firstMs_ = msecsSinceEpoch;
        if (t.inGap || t.segments.isEmpty()) {
            t.segments.emplaceBack();
            t.inGap = false;
        }
        t.segments.last().append(QPointF(static_cast<qreal>(msecsSinceEpoch), v));
    }
    scrollTo(msecsSinceEpoch);
    // The first points after a quiet spell show at once, later ones with the next redraw.
    stale_ = true;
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

// Hands the held points to the chart's series. Segments of one trace look alike, so a series
// takes whichever segment stands at its place; only the number of series follows the data.
void ZStripChart::redraw() {
    redrawTimer_.stop();
    sinceRedraw_.start();
    if (!stale_) return;
    stale_ = false;
    for (int i = 0; i < traces_.size(); ++i) {
        Trace& t = traces_[i];
        while (t.shown.size() > t.segments.size()) {
            QLineSeries* s = t.shown.takeLast();
            chart()->removeSeries(s);
            delete s;
        }
        while (t.shown.size() < t.segments.size()) {
            auto* s = new QLineSeries;
            s->setName(names_[i]);
            s->setColor(t.color);
            chart()->addSeries(s);
            s->attachAxis(timeAxis_);
            s->attachAxis(valueAxis_);
            for (QLegendMarker* m : chart()->legend()->markers(s)) m->setVisible(false);
            t.shown.append(s);
        }
        for (int k = 0; k < t.segments.size(); ++k) {
            const QList<QPointF>& points = t.segments[k];
            QLineSeries* s = t.shown[k];
            const bool same = s->count() == points.size() &&
                              (points.isEmpty() || (s->at(0) == points.first() &&
                                                    s->at(s->count() - 1) == points.last()));
            if (!same) s->replace(points);
        }
    }
    const qint64 from = shownFromMs();
    const qint64 to = shownToMs();
    const qint64 step = tickStepMs();
    double lo = INFINITY, hi = -INFINITY;
    for (const Trace& t : traces_)
        for (const QList<QPointF>& seg : t.segments)
            for (const QPointF& p : seg) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
    timeAxis_->setFormat(step >= 60000 ? "hh:mm" : "hh:mm:ss");
    timeAxis_->setTickCount(static_cast<int>((to - from) / step) + 1);
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    if (lo > hi) {
        lo = 0;
        hi = 1;
    }
    const double margin = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::fabs(hi) * 0.05);
    valueAxis_->setRange(lo - margin, hi + margin);
    valueAxis_->applyNiceNumbers();  // ticks on round values
}

namespace {

// The tick step of a time axis spanning `span` seconds: the first round step that gives at most
// ten intervals.
qint64 time_step_ms(double span) {
    static const int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    for (int s : kSteps)
        if (span / s <= 10.0) return s * 1000LL;
    return static_cast<qint64>(std::ceil(span / 36000.0)) * 3600000LL;
}

// Instants rounded down to a step of local time, so ticks fall on whole minutes of the clock.
qint64 floor_local(qint64 ms, qint64 step) {
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc() * 1000LL;
    qint64 local = ms + offset;
    local -= ((local % step) + step) % step;
    return local - offset;
}

}  // namespace

qint64 ZStripChart::tickStepMs() const {
    return time_step_ms(span_);
}

// The window starts at the first point, on a round tick, until the span has passed; from then
// on it ends at the first tick after the newest point.
qint64 ZStripChart::shownFromMs() const {
    const qint64 step = tickStepMs();
    const qint64 width = ((static_cast<qint64>(span_ * 1000.0) + step - 1) / step) * step;
    const qint64 start = floor_local(firstMs_ >= 0 ? firstMs_ : lastMs_, step);
    if (lastMs_ <= start + width) return start;
    return floor_local(lastMs_, step) + step - width;
}

qint64 ZStripChart::shownToMs() const {
    const qint64 step = tickStepMs();
    const qint64 width = ((static_cast<qint64>(span_ * 1000.0) + step - 1) / step) * step;
    return shownFromMs() + width;
}

// Drops the points that have left the window, and the segments left empty before the newest.
void ZStripChart::scrollTo(qint64 nowMs) {
    lastMs_ = nowMs;
    const qint64 from = shownFromMs();
    for (Trace& t : traces_) {
        for (int k = 0; k < t.segments.size();) {
            QList<QPointF>& seg = t.segments[k];
            int drop = 0;
            while (drop < seg.size() && seg[drop].x() < from) ++drop;
            if (drop > 0) seg.remove(0, drop);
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
    return static_cast<int>(traces_[trace].shown.size());
}
