/*
 * Looks up an object's accessible text and walks an accessibility tree, parent before children,
 * passing over any child returned as null.
 */
#include "tests/support/a11y.h"

QString A11yText(QObject* o, QAccessible::Text t) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(t) : QString("(none)");
}

void A11yWalk(QAccessibleInterface* a, const std::function<void(QAccessibleInterface*)>& visit) {
    visit(a);
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface* c = a->child(i)) A11yWalk(c, visit);
}
