/*
 * Builds a wheel event at the centre of a control, with the position in the receiving child's own
 * coordinates, marks it spontaneous and delivers it through the application's notify before
 * returning.
 */
#include "tests/support/wheel.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

void Wheel(QWidget* control, int delta) {
    const QPoint at = control->rect().center();
    QWidget* under = control->childAt(at) ? control->childAt(at) : control;
    const QPoint local = under->mapFrom(control, at);
    QWheelEvent wheel(QPointF(local), QPointF(under->mapToGlobal(local)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(under, &wheel);
}
