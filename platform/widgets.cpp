#include "platform/widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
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
