#include "platform/widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSpinBox>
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
