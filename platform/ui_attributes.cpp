// Control attributes and tab pages.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>

#include "platform/ui.h"
#include "platform/ui_private.h"
#include "platform/widgets.h"

namespace {

// An attribute value as the caller passed it.
struct AttrValue {
    // Says which one of i, d and s holds the value; the other two keep their zero or empty
    // defaults. The members are filled by position in the public overloads below, so their order
    // here matters.
    enum Kind { Int, Double, Text } kind;
    int i = 0;
    double d = 0;
    QString s;
};

// Sets the colour in the three palette roles that widget classes draw their text with, so one call
// suits labels, fields and buttons alike. Everything else in the widget's palette stays as it was.
void SetTextColor(QWidget* w, int rgb) {
    QPalette pal = w->palette();
    const QColor c = UiColor(rgb);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, c);
    w->setPalette(pal);
    // Recorded so that TextColor can give back the very number the caller set, without asking the
    // palette.
    w->setProperty(kPropTextColor, rgb);
}

// Reads back a colour set through SetTextColor, or the palette's colour when none was ever set.
int TextColor(QWidget* w) {
    const QVariant v = w->property(kPropTextColor);
    if (v.isValid()) return v.toInt();
    // Scroll areas include list boxes and tables, which like spin boxes draw their content with
    // the Text role; for other widgets the WindowText role answers.
    const bool edit = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractScrollArea*>(w);
    return UiRgb(w->palette().color(edit ? QPalette::Text : QPalette::WindowText));
}

// Picks the palette role that a widget's class fills its background with. SetBackground and
// Background both go through it, so a colour is read from the same role it is written to.
QPalette::ColorRole BackgroundRole(QWidget* w) {
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) return QPalette::Button;
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
        w->inherits("QLineEdit"))
        return QPalette::Base;
    return QPalette::Window;
}

void SetBackground(QWidget* w, int rgb) {
    QPalette pal = w->palette();
    pal.setColor(BackgroundRole(w), UiColor(rgb));
    // Widgets on the Window role, such as labels, normally let their parent show through; without
    // auto-fill the new colour would not be painted.
    if (BackgroundRole(w) == QPalette::Window) w->setAutoFillBackground(true);
    w->setPalette(pal);
    w->setProperty(kPropBgColor, rgb);
}

int Background(QWidget* w) {
    const QVariant v = w->property(kPropBgColor);
    return v.isValid() ? v.toInt() : UiRgb(w->palette().color(BackgroundRole(w)));
}

// The text a user reads as the control's name: its label, or for buttons their own text.
void SetLabelText(QWidget* w, const QString& text) {
    // The escaped form, for places where Qt reads "&" as the mark of a mnemonic. The raw text is
    // still needed for the places that show or store it as it is.
    const QString safe = UiMnemonicSafe(text);
    // The order of these tests matters: a separate label wins over the control's own text, and the
    // narrower classes come before the wider ones. LabelText must look in the same places, or a
    // text set here would not read back.
    if (QLabel* label = UiLabelOf(w)) {
        label->setText(safe);
    } else if (auto* box = qobject_cast<QCheckBox*>(w);
               box && (box->property("onText").isValid() || box->property("offText").isValid())) {
        // Has to come before the button branch, because a QCheckBox is also a QAbstractButton and
        // setText would overwrite the on/off text on show.
        w->setProperty(kPropLabelText, text);  // a switch shows its on/off text instead
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(safe);
    } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->property("indicator").toBool()) {
        l->setText(l->buddy() ? safe : text);  // only a label with a buddy has a mnemonic
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(safe);
    } else {
        // An unlabelled field: keep the text for reading back and for screen readers.
        w->setProperty(kPropLabelText, text);
    }
    // Reached from every branch, so a screen reader hears the new name even when the text went to
    // a separate label or is not shown at all.
    w->setAccessibleName(UiPlainText(safe));
}

void LabelText(QWidget* w, QString* text) {
    // The stored text is looked up first: for a switch the button branch below would return its
    // on/off text instead of its name. It is stored unescaped, so it is returned without
    // conversion.
    if (w->property(kPropLabelText).isValid())
        *text = w->property(kPropLabelText).toString();
    else if (QLabel* label = UiLabelOf(w))
        *text = UiFromMnemonicSafe(label->text());
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        *text = UiFromMnemonicSafe(b->text());
    else if (auto* l = qobject_cast<QLabel*>(w); l && !l->property("indicator").toBool())
        *text = l->buddy() ? UiFromMnemonicSafe(l->text()) : l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        *text = UiFromMnemonicSafe(g->title());
    else
        *text = w->accessibleName();
}

// The widget whose colour is the label colour: the buddy label, else the control itself.
QWidget* LabelWidget(QWidget* w) {
    // A control with a separate label has two text colours: ATTR_TEXT_COLOR acts on the control
    // and ATTR_LABEL_COLOR on the label. Without such a label both attributes reach the same
    // widget.
    QLabel* label = UiLabelOf(w);
    return label ? static_cast<QWidget*>(label) : w;
}

// The single path behind the three SetCtrlAttribute overloads. It finds the widget, then checks
// per attribute that the control supports it and that the value has a fitting kind and range.
// Returns 0 or a negative UIE_ code; a refused value leaves the control unchanged.
int SetAttr(int panel, int control, int attribute, const AttrValue& v) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    const bool number = v.kind != AttrValue::Text;
    // Whole-number attributes accept a double, rounded to nearest with halves away from zero: 2.5
    // becomes 3. For a text i is 0, so a case has to test number before it uses i.
    const int i = v.kind == AttrValue::Double ? static_cast<int>(std::lround(v.d)) : v.i;
    // Holds back the widget's own signals until return, so a change made by the program is not
    // taken for one made by the user.
    const QSignalBlocker quiet(w);
    switch (attribute) {
        case ATTR_DIMMED:
            if (!number) return UIE_TYPE_MISMATCH;
            w->setEnabled(!i);
            // The label is a widget of its own and does not follow the control's state, so it is
            // greyed here as well; ATTR_VISIBLE does likewise.
            if (QLabel* label = UiLabelOf(w)) label->setEnabled(!i);
            return 0;
        case ATTR_VISIBLE:
            if (!number) return UIE_TYPE_MISMATCH;
            w->setVisible(i != 0);
            if (QLabel* label = UiLabelOf(w)) label->setVisible(i != 0);
            return 0;
        case ATTR_TEXT_COLOR:
            if (!number) return UIE_TYPE_MISMATCH;
            SetTextColor(w, i);
            return 0;
        case ATTR_TEXT_BGCOLOR:
            if (!number) return UIE_TYPE_MISMATCH;
            SetBackground(w, i);
            return 0;
        case ATTR_LABEL_COLOR:
            if (!number) return UIE_TYPE_MISMATCH;
            SetTextColor(LabelWidget(w), i);
            return 0;
        case ATTR_LABEL_TEXT:
            if (number) return UIE_TYPE_MISMATCH;
            SetLabelText(w, v.s);
            return 0;
        case ATTR_ON_TEXT:
        case ATTR_OFF_TEXT: {
            auto* box = qobject_cast<QCheckBox*>(w);
            if (!box) return UIE_BAD_ATTRIBUTE;
            if (number) return UIE_TYPE_MISMATCH;
            box->setProperty(attribute == ATTR_ON_TEXT ? "onText" : "offText", v.s);
            // The property alone changes nothing on screen; the text shown has to be worked out
            // again from the switch's state.
            UiUpdateSwitchText(box);
            return 0;
        }
        case ATTR_CTRL_INDEX:
            if (!number) return UIE_TYPE_MISMATCH;
            return SetCtrlIndex(panel, control, i);
        case ATTR_PRECISION:
            if (!number) return UIE_TYPE_MISMATCH;
            if (auto* z = qobject_cast<ZDoubleSpinBox*>(w)) {
                if (i < 0 || i > 15) return UIE_INDEX_RANGE;
                z->setPrecision(i);  // the value held stays
                // The value is the same but its digits on screen may differ, and an indicator's
                // accessible description has to match the text shown.
                UiUpdateIndicatorText(w);
                return 0;
            }
            if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
                if (i < 0 || i > 15) return UIE_INDEX_RANGE;
                // Unlike setPrecision above, this rounds the value held as well: 1.26 with one
                // decimal becomes 1.3.
                d->setDecimals(i);
                UiNoteCommitted(w);
                return 0;
            }
            // An integer field has no decimals, so asking for 0 succeeds without doing anything
            // and any other number is refused.
            if (qobject_cast<QSpinBox*>(w)) return i == 0 ? 0 : UIE_BAD_ATTRIBUTE;
            return UIE_BAD_ATTRIBUTE;
        case ATTR_NOT_LOADED:
            if (!number) return UIE_TYPE_MISMATCH;
            if (auto* z = qobject_cast<ZSpinBox*>(w)) {
                z->setNotLoaded(i != 0);
                return 0;
            }
            if (auto* z = qobject_cast<ZDoubleSpinBox*>(w)) {
                z->setNotLoaded(i != 0);
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_ENABLED:
            // Here the control is tested before the value's kind, so a text sent to something
            // other than a timer gives UIE_BAD_ATTRIBUTE, not UIE_TYPE_MISMATCH.
            if (auto* t = qobject_cast<ZTimer*>(w)) {
                if (!number) return UIE_TYPE_MISMATCH;
                t->setTimerEnabled(i != 0);
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_INTERVAL:
            if (auto* t = qobject_cast<ZTimer*>(w)) {
                if (!number) return UIE_TYPE_MISMATCH;
                // Taken from the original double, not from the rounded i, which would turn 0.25
                // seconds into 0.
                const double s = v.kind == AttrValue::Double ? v.d : v.i;
                // NaN compares false with everything and would pass the s <= 0 test, so isfinite
                // has to catch it.
                if (!std::isfinite(s) || s <= 0) return UIE_INDEX_RANGE;
                t->setInterval(s);
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_ACTIVE_TAB_PAGE:
            if (auto* tab = qobject_cast<QTabWidget*>(w)) {
                if (!number) return UIE_TYPE_MISMATCH;
                if (i < 0 || i >= tab->count()) return UIE_INDEX_RANGE;
                // Only the tab widget's own signals are blocked; its inner bar and page stack are
                // separate objects and still switch the page.
                tab->setCurrentIndex(i);
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_MIN_VALUE:
        case ATTR_MAX_VALUE: {
            if (!number) return UIE_TYPE_MISMATCH;
            const bool min = attribute == ATTR_MIN_VALUE;
            if (auto* z = qobject_cast<ZSpinBox*>(w)) {
                // The new bound is paired with the other one in force, and the pair must stay in
                // order. To move a field from 0..10 to 20..30, set the maximum first: a minimum of
                // 20 against the old maximum of 10 gives UIE_INDEX_RANGE.
                const int lo = min ? i : z->allowedMin(), hi = min ? z->allowedMax() : i;
                if (lo > hi) return UIE_INDEX_RANGE;
                z->setAllowedRange(lo, hi);
                return 0;
            }
            if (auto* z = qobject_cast<ZDoubleSpinBox*>(w)) {
                // Decimal fields keep the fraction of the bound, so the rounded i is not used
                // here.
                const double d = v.kind == AttrValue::Double ? v.d : v.i;
                const double lo = min ? d : z->allowedMin(), hi = min ? z->allowedMax() : d;
                if (!std::isfinite(d) || lo > hi) return UIE_INDEX_RANGE;
                z->setAllowedRange(lo, hi);
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        }
        case ATTR_ON_COLOR:
        case ATTR_OFF_COLOR:
            if (auto* led = qobject_cast<ZLed*>(w)) {
                if (!number) return UIE_TYPE_MISMATCH;
                attribute == ATTR_ON_COLOR ? led->setOnColor(UiColor(i))
                                           : led->setOffColor(UiColor(i));
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        default:
            // ATTR_OUT_OF_RANGE also ends here, which is what makes it read only.
            return UIE_BAD_ATTRIBUTE;
    }
}

// The reading counterpart of SetAttr. It sets out->kind to the natural type of the attribute, and
// the GetCtrlAttribute overloads compare that with the type the caller asked for.
int GetAttr(int panel, int control, int attribute, AttrValue* out) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    // Most cases yield an int; those that yield a double or a text change the kind themselves.
    out->kind = AttrValue::Int;
    switch (attribute) {
        case ATTR_DIMMED:
            // Qt also reports a widget as disabled when one of its parents is, so a control can
            // read as dimmed without having been dimmed itself.
            out->i = w->isEnabled() ? 0 : 1;
            return 0;
        case ATTR_VISIBLE:
            // isHidden() tells the control's own setting, whereas isVisible() would also be false
            // for a control whose panel or tab page is not on show.
            out->i = w->isHidden() ? 0 : 1;
            return 0;
        case ATTR_TEXT_COLOR:
            out->i = TextColor(w);
            return 0;
        case ATTR_TEXT_BGCOLOR:
            out->i = Background(w);
            return 0;
        case ATTR_LABEL_COLOR:
            out->i = TextColor(LabelWidget(w));
            return 0;
        case ATTR_LABEL_TEXT:
            out->kind = AttrValue::Text;
            LabelText(w, &out->s);
            return 0;
        case ATTR_ON_TEXT:
        case ATTR_OFF_TEXT:
            if (!qobject_cast<QCheckBox*>(w)) return UIE_BAD_ATTRIBUTE;
            out->kind = AttrValue::Text;
            // A check box without the property reads as an empty text, not as an error.
            out->s = w->property(attribute == ATTR_ON_TEXT ? "onText" : "offText").toString();
            return 0;
        case ATTR_CTRL_INDEX:
            return GetCtrlIndex(panel, control, &out->i);
        case ATTR_PRECISION:
            if (auto* z = qobject_cast<ZDoubleSpinBox*>(w)) {
                out->i = z->precision();
                return 0;
            }
            if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
                out->i = d->decimals();
                return 0;
            }
            if (qobject_cast<QSpinBox*>(w)) {
                out->i = 0;
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_NOT_LOADED:
            if (auto* z = qobject_cast<ZSpinBox*>(w)) {
                out->i = z->notLoaded() ? 1 : 0;
                return 0;
            }
            if (auto* z = qobject_cast<ZDoubleSpinBox*>(w)) {
                out->i = z->notLoaded() ? 1 : 0;
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_ENABLED:
            if (auto* t = qobject_cast<ZTimer*>(w)) {
                out->i = t->timerEnabled() ? 1 : 0;
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_INTERVAL:
            if (auto* t = qobject_cast<ZTimer*>(w)) {
                // The interval is a double even when it is a whole number of seconds, so reading
                // it through the int overload gives UIE_TYPE_MISMATCH.
                out->kind = AttrValue::Double;
                out->d = t->interval();
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_ACTIVE_TAB_PAGE:
            if (auto* tab = qobject_cast<QTabWidget*>(w)) {
                // Gives -1 when the tab control has no pages.
                out->i = tab->currentIndex();
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_MIN_VALUE:
        case ATTR_MAX_VALUE: {
            const bool min = attribute == ATTR_MIN_VALUE;
            if (auto* z = qobject_cast<ZSpinBox*>(w)) {
                out->i = min ? z->allowedMin() : z->allowedMax();
                return 0;
            }
            if (auto* z = qobject_cast<ZDoubleSpinBox*>(w)) {
                // The kind follows the field: the bounds of a decimal field can be read only as
                // double, those of an integer field as int or double.
                out->kind = AttrValue::Double;
                out->d = min ? z->allowedMin() : z->allowedMax();
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        }
        case ATTR_OUT_OF_RANGE:
            if (auto* z = qobject_cast<ZSpinBox*>(w)) {
                out->i = z->outOfRange() ? 1 : 0;
                return 0;
            }
            if (auto* z = qobject_cast<ZDoubleSpinBox*>(w)) {
                out->i = z->outOfRange() ? 1 : 0;
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        case ATTR_ON_COLOR:
        case ATTR_OFF_COLOR:
            if (auto* led = qobject_cast<ZLed*>(w)) {
                out->i = UiRgb(attribute == ATTR_ON_COLOR ? led->onColor() : led->offColor());
                return 0;
            }
            return UIE_BAD_ATTRIBUTE;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
}

// Shared check of the tab page functions: the control exists, is a tab control and has the page
// (counted from 0). On failure it returns null with the reason in *status; callers look at *status
// only then.
QTabWidget* FindTab(int panel, int tabControl, int pageIndex, int* status) {
    QWidget* w = UiFindControl(panel, tabControl, status);
    if (!w) return nullptr;
    auto* tab = qobject_cast<QTabWidget*>(w);
    if (!tab) {
        *status = UIE_TYPE_MISMATCH;
        return nullptr;
    }
    if (pageIndex < 0 || pageIndex >= tab->count()) {
        *status = UIE_INDEX_RANGE;
        return nullptr;
    }
    return tab;
}

}  // namespace

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    return SetAttr(panel, control, attribute, AttrValue{AttrValue::Int, value, 0, {}});
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    return SetAttr(panel, control, attribute, AttrValue{AttrValue::Double, 0, value, {}});
}

int SetCtrlAttribute(int panel, int control, int attribute, const char* value) {
    return SetAttr(panel, control, attribute, AttrValue{AttrValue::Text, 0, 0, UiText(value)});
}

// Strict about the type: a double is refused rather than cut to an int. *value is written only on
// success and may be null when just the status matters.
int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
    AttrValue v{AttrValue::Int, 0, 0, {}};
    const int status = GetAttr(panel, control, attribute, &v);
    if (status < 0) return status;
    if (v.kind != AttrValue::Int) return UIE_TYPE_MISMATCH;
    if (value) *value = v.i;
    return 0;
}

// Also accepts int attributes, since an int converts to double exactly; only texts are refused.
int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
    AttrValue v{AttrValue::Int, 0, 0, {}};
    const int status = GetAttr(panel, control, attribute, &v);
    if (status < 0) return status;
    if (v.kind == AttrValue::Text) return UIE_TYPE_MISMATCH;
    if (value) *value = v.kind == AttrValue::Double ? v.d : v.i;
    return 0;
}

int GetCtrlAttribute(int panel, int control, int attribute, std::string* value) {
    AttrValue v{AttrValue::Int, 0, 0, {}};
    const int status = GetAttr(panel, control, attribute, &v);
    if (status < 0) return status;
    if (v.kind != AttrValue::Text) return UIE_TYPE_MISMATCH;
    // toStdString gives UTF-8.
    if (value) *value = v.s.toStdString();
    return 0;
}

int SetTabPageAttribute(int panel, int tabControl, int pageIndex, int attribute,
                        const char* value) {
    int status = 0;
    QTabWidget* tab = FindTab(panel, tabControl, pageIndex, &status);
    if (!tab) return status;
    if (attribute != ATTR_LABEL_TEXT) return UIE_BAD_ATTRIBUTE;
    // The tab bar treats "&" as a mnemonic mark, so the title goes in escaped, and
    // GetTabPageAttribute undoes that when reading. The accessible name has no mnemonics and takes
    // the plain text.
    tab->setTabText(pageIndex, UiMnemonicSafe(UiText(value)));
    tab->widget(pageIndex)->setAccessibleName(UiText(value));  // the page reads as its tab
    return 0;
}

int GetTabPageAttribute(int panel, int tabControl, int pageIndex, int attribute,
                        std::string* value) {
    int status = 0;
    QTabWidget* tab = FindTab(panel, tabControl, pageIndex, &status);
    if (!tab) return status;
    if (attribute != ATTR_LABEL_TEXT) return UIE_BAD_ATTRIBUTE;
    if (value) *value = UiFromMnemonicSafe(tab->tabText(pageIndex)).toStdString();
    return 0;
}

// Setting the page from code never runs the tab control's callback: it listens only to clicks.
int SetActiveTabPage(int panel, int tabControl, int pageIndex) {
    int status = 0;
    QTabWidget* tab = FindTab(panel, tabControl, pageIndex, &status);
    if (!tab) return status;
    const QSignalBlocker quiet(tab);
    tab->setCurrentIndex(pageIndex);
    return 0;
}

int GetActiveTabPage(int panel, int tabControl, int* pageIndex) {
    int status = 0;
    // Page 0 is passed only to satisfy FindTab's range check; as a result a tab control without
    // pages gives UIE_INDEX_RANGE here instead of an index of -1.
    QTabWidget* tab = FindTab(panel, tabControl, 0, &status);
    if (!tab) return status;
    if (pageIndex) *pageIndex = tab->currentIndex();
    return 0;
}
