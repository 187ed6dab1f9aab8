// What the accessibility interface offers a screen reader, for tests of panels and controls.
#pragma once

#include <QAccessible>
#include <QString>
#include <functional>

class QObject;

// One text of an object's accessibility interface; "(none)" when it has no interface.
QString A11yText(QObject* o, QAccessible::Text t);
// Visits an interface and all its children, depth first.
void A11yWalk(QAccessibleInterface* a, const std::function<void(QAccessibleInterface*)>& visit);
