// The kind of each control, as the program addresses it.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "platform/ui.h"
#include "platform/ui_private.h"
#include "platform/widgets.h"

namespace {

// Classifies a control by its widget class and turns kind bits back into words. GetCtrlKind finds
// the widget and passes it to KindOf, where the "indicator" property splits labels and numeric
// fields in two and an unmatched class becomes CTRL_KIND_OTHER. CtrlKindName takes a mask, so it
// can name several kinds at once.
int KindOf(QWidget* w) {
    const bool indicator = w->property("indicator").toBool();
    if (qobject_cast<QLabel*>(w)) return indicator ? CTRL_KIND_STRING_INDICATOR : CTRL_KIND_LABEL;
    if (qobject_cast<QLineEdit*>(w)) return CTRL_KIND_STRING;
    if (qobject_cast<QSpinBox*>(w) || qobject_cast<QDoubleSpinBox*>(w))
        return indicator ? CTRL_KIND_NUMERIC_INDICATOR : CTRL_KIND_NUMERIC;
    if (qobject_cast<QComboBox*>(w)) return CTRL_KIND_RING;
    if (qobject_cast<QListWidget*>(w)) return CTRL_KIND_LIST;
    if (qobject_cast<QPushButton*>(w)) return CTRL_KIND_BUTTON;
    if (qobject_cast<QCheckBox*>(w)) return CTRL_KIND_SWITCH;
    if (qobject_cast<QTableWidget*>(w)) return CTRL_KIND_TABLE;
    if (qobject_cast<QTabWidget*>(w)) return CTRL_KIND_TAB;
    if (qobject_cast<ZTimer*>(w)) return CTRL_KIND_TIMER;
    if (qobject_cast<ZLed*>(w)) return CTRL_KIND_LAMP;
    if (qobject_cast<ZStripChart*>(w)) return CTRL_KIND_STRIP_CHART;
    return CTRL_KIND_OTHER;
}

}  // namespace

int GetCtrlKind(int panel, int control, int* kind) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    // On a failed lookup *kind is left as it was.
    if (!w) return status;
    *kind = KindOf(w);
    return 0;
}

std::string CtrlKindName(int kinds) {
    // The position in the table is the bit number, so its order must follow the CTRL_KIND values:
    // a mask of 5 has bits 0 and 2 set and gives "string indicator or numeric field". A mask of 0
    // gives an empty text.
    static const char* const kNames[] = {
        "string indicator",  "string field", "numeric field",
        "numeric indicator", "ring",         "list box",
        "command button",    "switch",       "table",
        "tab control",       "timer",        "lamp",
        "strip chart",       "label",        "other control",
    };
    std::string text;
    for (int bit = 0; bit < 15; ++bit) {
        if (!(kinds & (1 << bit))) continue;
        if (!text.empty()) text += " or ";
        text += kNames[bit];
    }
    return text;
}
