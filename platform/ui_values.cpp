// Control values, ring and list contents, strip charts. Every set here runs with the control's
// signals blocked or through setters the event wiring does not listen to, so no callback runs.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <cmath>

#include "platform/ui.h"
#include "platform/ui_private.h"
#include "platform/widgets.h"

namespace {

// Anything but a QString counts as a number, even an invalid variant. This holds because values
// here are made from int, double or QString alone.
bool IsNumber(const QVariant& v) {
    return v.typeId() != QMetaType::QString;
}

// Doubles are limited to the int range before rounding, since converting a larger one would be
// undefined: 1e12 gives 2147483647 and 2.5 gives 3. NaN and infinities give 0.
int ToInt(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return 0;
        return static_cast<int>(std::lround(std::clamp(d, -2147483648.0, 2147483647.0)));
    }
    return v.toInt();
}

// Value of a ring or list item: its data when it has some, its index otherwise.
int ItemValue(const QVariant& data, int index) {
    return data.isValid() ? data.toInt() : index;
}

// Matches the item's value, not its position: with values 10, 20, 30 a search for 20 returns index
// 1. Items without data match their own index. Among duplicates the first wins; -1 means no match.
int FindRingItem(QComboBox* c, int value) {
    for (int i = 0; i < c->count(); ++i)
        if (ItemValue(c->itemData(i), i) == value) return i;
    return -1;
}

// Works like FindRingItem, with the value kept under Qt::UserRole, where InsertListItem puts it.
int FindListItem(QListWidget* l, int value) {
    for (int i = 0; i < l->count(); ++i)
        if (ItemValue(l->item(i)->data(Qt::UserRole), i) == value) return i;
    return -1;
}

// Finds the kind of control by trying casts in turn and checks the value's type before changing
// anything. Spin boxes, lists, check boxes and LEDs take numbers; edits and labels take text; a
// ring takes either. A mismatch returns early and leaves the control as it was.
int SetValue(int panel, int control, const QVariant& v) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    // Holds until the function returns, on every path, so the setters below do not report the
    // program's change as a user's.
    const QSignalBlocker quiet(w);
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        if (!IsNumber(v)) return UIE_TYPE_MISMATCH;
        // Cleared apart from setValue, so the not-loaded state also ends when the new value equals
        // the one already held.
        if (auto* z = qobject_cast<ZSpinBox*>(s)) z->setNotLoaded(false);
        // Qt limits the value to the box's range without an error: 150 in a box from 0 to 100
        // shows 100, and the call still returns 0.
        s->setValue(ToInt(v));
        // Must follow setValue, because it records what the field holds now as the value that Esc
        // brings back.
        UiNoteHeld(w);
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        if (!IsNumber(v)) return UIE_TYPE_MISMATCH;
        if (auto* z = qobject_cast<ZDoubleSpinBox*>(d)) z->setNotLoaded(false);
        // The box also rounds to its number of decimals: with two, 1.239 is held as 1.24, and that
        // is what a later read returns.
        d->setValue(v.toDouble());
        UiNoteHeld(w);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (IsNumber(v)) return UIE_TYPE_MISMATCH;
        e->setText(v.toString());
        // Without this the new text would differ from the last committed one, and leaving the
        // field could count as a user's edit.
        UiNoteCommitted(w);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (IsNumber(v)) return UIE_TYPE_MISMATCH;
        label->setText(v.toString());
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        if (IsNumber(v)) return UIE_TYPE_MISMATCH;
        pt->setPlainText(v.toString());
    } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
        if (IsNumber(v)) return UIE_TYPE_MISMATCH;
        te->setPlainText(v.toString());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A number is looked up among the item values, a text among the labels, where findText
        // wants an exact match including case. If nothing matches, the selection stays and
        // UIE_INDEX_RANGE is returned.
        const int i = IsNumber(v) ? FindRingItem(c, ToInt(v)) : c->findText(v.toString());
        if (i < 0) return UIE_INDEX_RANGE;
        c->setCurrentIndex(i);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        if (!IsNumber(v)) return UIE_TYPE_MISMATCH;
        const int i = FindListItem(l, ToInt(v));
        if (i < 0) return UIE_INDEX_RANGE;
        l->setCurrentRow(i);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        if (!IsNumber(v)) return UIE_TYPE_MISMATCH;
        box->setChecked(ToInt(v) != 0);
        // With the box's signals blocked, nothing that listens to its toggling hears of the
        // change, so the text is brought up to date here.
        UiUpdateSwitchText(box);
    } else if (auto* led = qobject_cast<ZLed*>(w)) {
        if (!IsNumber(v)) return UIE_TYPE_MISMATCH;
        led->setOn(ToInt(v) != 0);
    } else {
        return UIE_TYPE_MISMATCH;
    }
    // Reached after a successful set of any kind of control; the error returns above skip it
    // because nothing shown has changed.
    UiUpdateIndicatorText(w);
    return 0;
}

// *out becomes an int, a double or a QString, by the kind of control.
int GetValue(int panel, int control, QVariant* out) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        *out = s->value();
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        *out = d->value();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        *out = e->text();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        *out = label->text();
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        *out = pt->toPlainText();
    } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
        *out = te->toPlainText();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A ring with no current item has no value to give, so this is an error rather than a 0
        // that could be mistaken for an item's value. Lists below do the same.
        const int i = c->currentIndex();
        if (i < 0) return UIE_INDEX_RANGE;
        *out = ItemValue(c->itemData(i), i);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        const int i = l->currentRow();
        if (i < 0) return UIE_INDEX_RANGE;
        *out = ItemValue(l->item(i)->data(Qt::UserRole), i);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        *out = box->isChecked() ? 1 : 0;
    } else if (auto* led = qobject_cast<ZLed*>(w)) {
        *out = led->isOn() ? 1 : 0;
    } else {
        return UIE_TYPE_MISMATCH;
    }
    return 0;
}

// Serves the float and double getters. A control that holds text is refused even if the text looks
// like a number, unlike a table cell. *value is written on success alone.
int GetNumber(int panel, int control, double* value) {
    QVariant v;
    const int status = GetValue(panel, control, &v);
    if (status < 0) return status;
    if (!IsNumber(v)) return UIE_TYPE_MISMATCH;
    *value = v.toDouble();
    return 0;
}

}  // namespace

// The overloads differ in the type they put in the variant, and SetValue goes by that type: 5 can
// select a ring item by value, "5" by label.
int SetCtrlVal(int panel, int control, int value) {
    return SetValue(panel, control, value);
}
int SetCtrlVal(int panel, int control, double value) {
    return SetValue(panel, control, value);
}
int SetCtrlVal(int panel, int control, const char* value) {
    return SetValue(panel, control, UiText(value));
}

// Goes through ToInt rather than GetNumber, so a double spin box at 2.6 reads 3 and values beyond
// the int range are limited.
int GetCtrlVal(int panel, int control, int* value) {
    QVariant v;
    const int status = GetValue(panel, control, &v);
    if (status < 0) return status;
    if (!IsNumber(v)) return UIE_TYPE_MISMATCH;
    if (value) *value = ToInt(v);
    return 0;
}

int GetCtrlVal(int panel, int control, float* value) {
    double d = 0;
    const int status = GetNumber(panel, control, &d);
    if (status >= 0 && value) *value = static_cast<float>(d);
    return status;
}

int GetCtrlVal(int panel, int control, double* value) {
    double d = 0;
    const int status = GetNumber(panel, control, &d);
    if (status >= 0 && value) *value = d;
    return status;
}

// A ring or list yields its item's value, which is a number, so asking for a string gives
// UIE_TYPE_MISMATCH. The label shown comes from GetCtrlIndex followed by GetLabelFromIndex.
int GetCtrlVal(int panel, int control, std::string* value) {
    QVariant v;
    const int status = GetValue(panel, control, &v);
    if (status < 0) return status;
    if (IsNumber(v)) return UIE_TYPE_MISMATCH;
    if (value) *value = v.toString().toStdString();
    return 0;
}

// Selects by position from 0, where SetCtrlVal selects by item value. With values 10, 20, 30,
// index 1 here and value 20 there pick the same item.
int SetCtrlIndex(int panel, int control, int index) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    const QSignalBlocker quiet(w);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (index < 0 || index >= c->count()) return UIE_INDEX_RANGE;
        c->setCurrentIndex(index);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        if (index < 0 || index >= l->count()) return UIE_INDEX_RANGE;
        l->setCurrentRow(index);
    } else {
        return UIE_TYPE_MISMATCH;
    }
    return 0;
}

// Returns the position from 0. An empty or unselected ring or list gives UIE_INDEX_RANGE and
// leaves *index untouched.
int GetCtrlIndex(int panel, int control, int* index) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    int i = -1;
    if (auto* c = qobject_cast<QComboBox*>(w))
        i = c->currentIndex();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        i = l->currentRow();
    else
        return UIE_TYPE_MISMATCH;
    if (i < 0) return UIE_INDEX_RANGE;
    if (index) *index = i;
    return 0;
}

int DeleteListItem(int panel, int control, int index, int count) {
    int status = 0;
    auto* l = qobject_cast<QListWidget*>(UiFindControl(panel, control, &status));
    if (!l) return status < 0 ? status : UIE_TYPE_MISMATCH;
    // The block must lie wholly inside the list; it is not cut to fit. A count of 0 passes and
    // removes nothing.
    if (index < 0 || count < 0 || index + count > l->count()) return UIE_INDEX_RANGE;
    const QSignalBlocker quiet(l);
    // The index stays the same because later items move up: from A, B, C, D, index 1 with count 2
    // takes B, then C. takeItem hands the item over to the caller, so it has to be deleted here.
    for (int i = 0; i < count; ++i) delete l->takeItem(index);
    return 0;
}

// A null text is refused with UIE_BAD_HANDLE, the same code as for a missing clipboard. The text
// is read as UTF-8 and does not pass through UiText.
int SetClipboardText(const char* text) {
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip || !text) return UIE_BAD_HANDLE;
    clip->setText(QString::fromUtf8(text));
    return 0;
}

// Item values go along with the labels. Afterwards there is no current item, so GetCtrlVal and
// GetCtrlIndex return UIE_INDEX_RANGE until items are inserted again.
int ClearListCtrl(int panel, int control) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    const QSignalBlocker quiet(w);
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->clear();
    else
        return UIE_TYPE_MISMATCH;
    return 0;
}

// Inserts before the given position; -1 or the present count appends. The value is stored as the
// item's data, so from then on the item is found by it and not by its index.
int InsertListItem(int panel, int control, int index, const char* label, int value) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    const QSignalBlocker quiet(w);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (index < -1 || index > c->count()) return UIE_INDEX_RANGE;
        c->insertItem(index < 0 ? c->count() : index, UiText(label), value);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        if (index < -1 || index > l->count()) return UIE_INDEX_RANGE;
        // Created after the range check, so an early return leaves no item behind. It has no owner
        // until insertItem gives it to the list.
        auto* item = new QListWidgetItem(UiText(label));
        item->setData(Qt::UserRole, value);
        l->insertItem(index < 0 ? l->count() : index, item);
        // A combo box makes its first item current by itself, but a list widget does not. Without
        // this a freshly filled list would have no value to read.
        if (l->currentRow() < 0) l->setCurrentRow(0);
    } else {
        return UIE_TYPE_MISMATCH;
    }
    return 0;
}

int GetNumListItems(int panel, int control, int* count) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    int n = 0;
    if (auto* c = qobject_cast<QComboBox*>(w))
        n = c->count();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        n = l->count();
    else
        return UIE_TYPE_MISMATCH;
    if (count) *count = n;
    return 0;
}

// Takes a position from 0, not an item value, and works without changing the selection.
int GetLabelFromIndex(int panel, int control, int index, std::string* label) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    QString text;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (index < 0 || index >= c->count()) return UIE_INDEX_RANGE;
        text = c->itemText(index);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        if (index < 0 || index >= l->count()) return UIE_INDEX_RANGE;
        text = l->item(index)->text();
    } else {
        return UIE_TYPE_MISMATCH;
    }
    if (label) *label = text.toStdString();
    return 0;
}

int PlotStripChart(int panel, int control, const double* values, int traceCount) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    auto* chart = qobject_cast<ZStripChart*>(w);
    if (!chart) return UIE_TYPE_MISMATCH;
    // Points are stamped with UiNow, so under a fixed test clock successive calls carry the same
    // time. A negative result from the chart is reported as UIE_INDEX_RANGE.
    if (chart->addPoints(UiNow().toMSecsSinceEpoch(), values, traceCount) < 0)
        return UIE_INDEX_RANGE;
    return 0;
}

int ClearStripChart(int panel, int control) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    auto* chart = qobject_cast<ZStripChart*>(w);
    if (!chart) return UIE_TYPE_MISMATCH;
    chart->clear();
    return 0;
}

namespace {

// A null result comes with the reason in *status: the lookup's own code, or UIE_TYPE_MISMATCH if
// the control exists but is no strip chart. Callers return that status as it is.
ZStripChart* FindChart(int panel, int control, int* status) {
    QWidget* w = UiFindControl(panel, control, status);
    if (!w) return nullptr;
    auto* chart = qobject_cast<ZStripChart*>(w);
    if (!chart) *status = UIE_TYPE_MISMATCH;
    return chart;
}

}  // namespace

// Like PlotStripChart, but the caller gives the time. It should be in milliseconds since the
// epoch, the scale PlotStripChart uses, if both feed one chart.
int PlotStripChartAt(int panel, int control, long long msecs, const double* values,
                     int traceCount) {
    int status = 0;
    ZStripChart* chart = FindChart(panel, control, &status);
    if (!chart) return status;
    return chart->addPoints(msecs, values, traceCount) < 0 ? UIE_INDEX_RANGE : 0;
}

// The units differ: the end is in milliseconds, the span in seconds. Both go to the chart
// unconverted.
int SetStripChartWindow(int panel, int control, long long endMsecs, double spanSeconds) {
    int status = 0;
    ZStripChart* chart = FindChart(panel, control, &status);
    if (!chart) return status;
    chart->setSpan(spanSeconds);
    chart->setWindowEnd(endMsecs);
    return 0;
}

int SetStripChartPaused(int panel, int control, int paused) {
    int status = 0;
    ZStripChart* chart = FindChart(panel, control, &status);
    if (!chart) return status;
    // Any non-zero value pauses, so 1 and -1 act alike.
    chart->setPaused(paused != 0);
    return 0;
}

int ResetStripChartView(int panel, int control) {
    int status = 0;
    ZStripChart* chart = FindChart(panel, control, &status);
    if (!chart) return status;
    chart->resetView();
    return 0;
}

// Either pointer may be null when only one end is wanted.
int GetStripChartView(int panel, int control, long long* fromMsecs, long long* toMsecs) {
    int status = 0;
    ZStripChart* chart = FindChart(panel, control, &status);
    if (!chart) return status;
    if (fromMsecs) *fromMsecs = chart->shownFromMs();
    if (toMsecs) *toMsecs = chart->shownToMs();
    return 0;
}

int SetStripChartMarker(int panel, int control, int marker) {
    int status = 0;
    ZStripChart* chart = FindChart(panel, control, &status);
    if (!chart) return status;
    // The marker number is not checked here; a false result from the chart becomes
    // UIE_INDEX_RANGE.
    return chart->setMarkerAtCursor(marker) ? 0 : UIE_INDEX_RANGE;
}

int SetStripChartTraceDecimals(int panel, int control, int trace, int decimals) {
    int status = 0;
    ZStripChart* chart = FindChart(panel, control, &status);
    if (!chart) return status;
    // Traces count from 0, so a chart with three accepts 0 to 2. The decimals are passed on
    // without a check.
    if (trace < 0 || trace >= chart->traceCount()) return UIE_INDEX_RANGE;
    chart->setTraceDecimals(trace, decimals);
    return 0;
}
