// User events to callbacks. Only signals that Qt emits for user actions are used, so values the
// program sets never run a callback; mouse, key and close events come through one filter on the
// application object.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "platform/ui.h"
#include "platform/ui_private.h"
#include "platform/widgets.h"

namespace {

class EventHub : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override;
};

EventHub* gvUiHub = nullptr;  // the application-wide event filter, once created

QWidget* ControlOf(QObject* obj) {
    if (!obj->isWidgetType()) return nullptr;
    return qobject_cast<QWidget*>(obj->property(kPropControl).value<QObject*>());
}

int PanelOfWindow(QWidget* win) {
    const QVariant h = win ? win->property(kPropHandle) : QVariant();
    return h.isValid() && UiFindPanel(h.toInt()) ? h.toInt() : UIE_BAD_HANDLE;
}

void MouseEvent(QObject* obj, QMouseEvent* me, int event) {
    QWidget* control = ControlOf(obj);
    if (!control || !control->isEnabled() || me->button() != Qt::LeftButton) return;
    const QPoint at = me->position().toPoint();
    int d1 = 0, d2 = 0;
    if (auto* table = qobject_cast<QTableWidget*>(control); table && obj == table->viewport()) {
        const QModelIndex cell = table->indexAt(at);
        if (cell.isValid()) {
            d1 = cell.row() + 1;
            d2 = cell.column() + 1;
        }
    } else {
        const QPoint local = static_cast<QWidget*>(obj)->mapTo(control->window(), at);
        const QPoint inControl = control->mapFrom(control->window(), local);
        d1 = inControl.y();
        d2 = inControl.x();
    }
    UiDeliverCtrlEvent(control, event, d1, d2);
}

QVariant EditValue(QWidget* w);

// Esc in a numeric field the user has edited puts back what the program set last (the value
// read from the module or written to it): true when it did, and then Esc goes no further.
bool RevertEdit(QObject* obj) {
    auto* box = qobject_cast<QAbstractSpinBox*>(ControlOf(obj));
    if (!box || box->isReadOnly()) return false;
    const QVariant held = box->property(kPropHeld);
    const QVariant now = EditValue(box);
    QLineEdit* edit = box->findChild<QLineEdit*>();
    if (!held.isValid() || (now == held && !(edit && edit->isModified()))) return false;
    {
        const QSignalBlocker quiet(box);
        if (auto* s = qobject_cast<QSpinBox*>(box)) s->setValue(held.toInt());
        if (auto* d = qobject_cast<QDoubleSpinBox*>(box)) d->setValue(held.toDouble());
        if (edit) edit->setModified(false);
    }
    if (auto* z = qobject_cast<ZSpinBox*>(box)) z->updateRangeMark();
    if (auto* z = qobject_cast<ZDoubleSpinBox*>(box)) z->updateRangeMark();
    UiNoteCommitted(box);
    box->selectAll();
    return true;
}

bool KeyEvent(QObject* obj, QKeyEvent* ke) {
    if (!obj->isWidgetType() || ke->isAutoRepeat()) return false;
    if (ke->key() == Qt::Key_Escape && RevertEdit(obj)) return true;
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        if (QWidget* control = ControlOf(obj)) {
            control->setProperty(kPropEnter, true);
            auto* list = qobject_cast<QListWidget*>(control);
            if (list && list->currentItem() && obj == list)
                UiDeliverCtrlEvent(control, EVENT_COMMIT, 0, 0);
            // Enter on a table opens the current row, as a double click does.
            auto* table = qobject_cast<QTableWidget*>(control);
            if (table && obj == table && table->currentRow() >= 0 &&
                table->editTriggers() == QAbstractItemView::NoEditTriggers)
                UiDeliverCtrlEvent(control, EVENT_LEFT_DOUBLE_CLICK, table->currentRow() + 1,
                                   table->currentColumn() + 1);
        }
        return false;
    }
    int code = 0;
    if (ke->key() == Qt::Key_Escape) code = VAL_ESC_VKEY;
    if (ke->key() == Qt::Key_F4) code = VAL_F4_VKEY;
    QWidget* win = static_cast<QWidget*>(obj)->window();
    if (!code || PanelOfWindow(win) < 0) return false;
    bool delivered = UiDeliverPanelEvent(win, EVENT_KEYPRESS, code, 0) != UIE_UNKNOWN_CALLBACK;
    if (code == VAL_F4_VKEY) {
        for (QWidget* w : win->findChildren<QWidget*>())
            if (w->property("shortcutKey").toString().compare("F4", Qt::CaseInsensitive) == 0 &&
                w->isVisible() && w->isEnabled() && w->window() == win) {
                UiDeliverCtrlEvent(w, EVENT_COMMIT, 0, 0);
                delivered = true;
            }
    }
    return delivered;
}

// A wheel turn over a numeric field, a ring or the tabs is no commit, focused or not: on a
// configuration page it would write to the module or reopen the port. Arrow keys and the step
// buttons stay the deliberate step.
bool IgnoresWheel(QObject* obj) {
    QWidget* control = ControlOf(obj);
    if (!control) return false;
    return qobject_cast<QComboBox*>(control) || qobject_cast<QTabWidget*>(control) ||
           qobject_cast<QAbstractSpinBox*>(control);
}

bool EventHub::eventFilter(QObject* obj, QEvent* ev) {
    switch (ev->type()) {
        case QEvent::MouseButtonPress:
            if (QWidget* control = ControlOf(obj))
                control->setProperty(kPropDoubleClick, QVariant());
            MouseEvent(obj, static_cast<QMouseEvent*>(ev), EVENT_LEFT_CLICK);
            return false;
        case QEvent::MouseButtonDblClick:
            // A double click comes as press, release, double click, release: it is one click,
            // or a selection mark would toggle twice and a port be taken twice.
            if (QWidget* control = ControlOf(obj)) control->setProperty(kPropDoubleClick, true);
            return false;
        case QEvent::Wheel:
            if (IgnoresWheel(obj)) {
                ev->ignore();  // passed on to the parents, so the page scrolls
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (QWidget* control = ControlOf(obj)) {
                // A press on the tab already shown changed nothing: forget it.
                if (qobject_cast<QTabWidget*>(control))
                    control->setProperty(kPropClickedTab, QVariant());
                if (control->property(kPropDoubleClick).toBool()) {
                    control->setProperty(kPropDoubleClick, QVariant());
                    return false;
                }
            }
            MouseEvent(obj, static_cast<QMouseEvent*>(ev), EVENT_LEFT_CLICK_UP);
            return false;
        case QEvent::KeyPress:
            return KeyEvent(obj, static_cast<QKeyEvent*>(ev));
        case QEvent::Close:
            if (obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow() &&
                PanelOfWindow(static_cast<QWidget*>(obj)) > 0) {
                // The program decides what the close box does: hide, discard or nothing.
                ev->ignore();
                UiDeliverPanelEvent(static_cast<QWidget*>(obj), EVENT_CLOSE, 0, 0);
                return true;
            }
            return false;
        default:
            return false;
    }
}

QVariant EditValue(QWidget* w) {
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) return d->value();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

// editingFinished also comes when focus merely leaves the field: commit only after Enter or a
// real change, as a user would expect.
void EditFinished(QWidget* w) {
    const bool enter = w->property(kPropEnter).toBool();
    w->setProperty(kPropEnter, false);
    const QVariant now = EditValue(w);
    if (!enter && now == w->property(kPropCommitted)) return;
    w->setProperty(kPropCommitted, now);
    UiDeliverCtrlEvent(w, EVENT_COMMIT, 0, 0);
}

void Forward(QWidget* part, QWidget* control) {
    if (part) part->setProperty(kPropControl, QVariant::fromValue<QObject*>(control));
}

void WireControl(QWidget* w) {
    Forward(w, w);
    auto commit = [w] { UiDeliverCtrlEvent(w, EVENT_COMMIT, 0, 0); };
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // toggled, not clicked: a screen reader's Toggle action calls toggle(), which never
        // emits clicked. A click toggles too, and the program's own sets run with the switch's
        // signals blocked, so each user's change commits once.
        QObject::connect(box, &QCheckBox::toggled, box, [box, commit] {
            UiUpdateSwitchText(box);
            commit();
        });
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(b, &QAbstractButton::clicked, b, commit);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        Forward(c->lineEdit(), w);
        if (c->focusPolicy() == Qt::WheelFocus) c->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(c, &QComboBox::activated, c, commit);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        Forward(s->findChild<QLineEdit*>(), w);
        if (s->focusPolicy() == Qt::WheelFocus) s->setFocusPolicy(Qt::StrongFocus);
        UiNoteHeld(w);
        QObject::connect(s, &QAbstractSpinBox::editingFinished, s, [w] { EditFinished(w); });
        // A step by arrow or wheel commits at once, as a typed value does with Enter.
        auto stepped = [w] {
            w->setProperty(kPropEnter, true);
            EditFinished(w);
        };
        if (auto* z = qobject_cast<ZSpinBox*>(s))
            QObject::connect(z, &ZSpinBox::stepped, z, stepped);
        if (auto* z = qobject_cast<ZDoubleSpinBox*>(s))
            QObject::connect(z, &ZDoubleSpinBox::stepped, z, stepped);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        UiNoteCommitted(w);
        QObject::connect(e, &QLineEdit::editingFinished, e, [w] { EditFinished(w); });
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        Forward(l->viewport(), w);
        QObject::connect(l, &QListWidget::itemClicked, l, commit);
    } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
        Forward(t->viewport(), w);
        auto cell = [w](int row, int column) {
            UiDeliverCtrlEvent(w, EVENT_COMMIT, row + 1, column + 1);
        };
        QObject::connect(t, &QTableWidget::cellClicked, t, cell);
        QObject::connect(t, &QTableWidget::cellDoubleClicked, t, [w](int row, int column) {
            UiDeliverCtrlEvent(w, EVENT_LEFT_DOUBLE_CLICK, row + 1, column + 1);
        });
        // Program-set cells run under a QSignalBlocker, so this is a user's edit.
        QObject::connect(t, &QTableWidget::itemChanged, t,
                         [cell](QTableWidgetItem* item) { cell(item->row(), item->column()); });
    } else if (auto* tab = qobject_cast<QTabWidget*>(w)) {
        // Only the tabs: clicks on a page's empty area reach the tab widget too.
        tab->setProperty(kPropControl, QVariant());
        Forward(tab->tabBar(), w);
        // A page chosen by keyboard reaches the callback as a release on the tab does. A
        // click changes the page on its press and has its own release; the program's own
        // changes run with the tab control's signals blocked.
        QTabBar* bar = tab->tabBar();
        QObject::connect(bar, &QTabBar::tabBarClicked, tab,
                         [tab](int index) { tab->setProperty(kPropClickedTab, index); });
        QObject::connect(tab, &QTabWidget::currentChanged, tab, [tab](int index) {
            const QVariant clicked = tab->property(kPropClickedTab);
            tab->setProperty(kPropClickedTab, QVariant());
            if (clicked.isValid() && clicked.toInt() == index) return;
            UiDeliverCtrlEvent(tab, EVENT_LEFT_CLICK_UP, 0, 0);
        });
    } else if (auto* timer = qobject_cast<ZTimer*>(w)) {
        QObject::connect(timer, &ZTimer::tick, timer,
                         [w] { UiDeliverCtrlEvent(w, EVENT_TIMER_TICK, 0, 0); });
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        Forward(area->viewport(), w);
    }
}

}  // namespace

void UiEnsureEventHub() {
    if (gvUiHub || !QCoreApplication::instance()) return;
    gvUiHub = new EventHub(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(gvUiHub);
}

void UiNoteCommitted(QWidget* control) {
    control->setProperty(kPropCommitted, EditValue(control));
    control->setProperty(kPropEnter, false);
}

void UiNoteHeld(QWidget* control) {
    UiNoteCommitted(control);
    control->setProperty(kPropHeld, EditValue(control));
    if (auto* z = qobject_cast<ZSpinBox*>(control)) z->updateRangeMark();
    if (auto* z = qobject_cast<ZDoubleSpinBox*>(control)) z->updateRangeMark();
}

void UiWirePanel(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property("ctrl").isValid() && !qobject_cast<QMenu*>(w) &&
            !w->property(kPropPanelRoot).toBool())
            WireControl(w);
    for (QAction* a : root->findChildren<QAction*>()) {
        if (!a->property("ctrl").isValid()) continue;
        QObject::connect(a, &QAction::triggered, a, [a](bool checked) {
            // Check marks belong to the program, as with the menus the modules were written for.
            if (a->isCheckable()) {
                QSignalBlocker quiet(a);
                a->setChecked(!checked);
            }
            UiDeliverMenuEvent(a);
        });
    }
}

int UiDeliverCtrlEvent(QWidget* control, int event, int eventData1, int eventData2) {
    const std::string name = control->property("callback").toString().toStdString();
    auto fn = gvUiCtrlCallbacks.find(name);
    if (name.empty() || fn == gvUiCtrlCallbacks.end()) return UIE_UNKNOWN_CALLBACK;
    const int panel = UiHandleOfRoot(UiPanelRootOf(control));
    if (panel < 0) return panel;
    ++gvUiCallbackDepth;
    const int r = fn->second(panel, control->property("ctrl").toInt(), event, nullptr, eventData1,
                             eventData2);
    --gvUiCallbackDepth;
    return r;
}

int UiDeliverPanelEvent(QWidget* root, int event, int eventData1, int eventData2) {
    const std::string name = root->property("callback").toString().toStdString();
    auto fn = gvUiPanelCallbacks.find(name);
    if (name.empty() || fn == gvUiPanelCallbacks.end()) return UIE_UNKNOWN_CALLBACK;
    const int panel = UiHandleOfRoot(root);
    if (panel < 0) return panel;
    ++gvUiCallbackDepth;
    const int r = fn->second(panel, event, nullptr, eventData1, eventData2);
    --gvUiCallbackDepth;
    return r;
}

int UiDeliverMenuEvent(QAction* action) {
    const std::string name = action->property("callback").toString().toStdString();
    auto fn = gvUiMenuCallbacks.find(name);
    if (name.empty() || fn == gvUiMenuCallbacks.end()) return UIE_UNKNOWN_CALLBACK;
    QObject* o = action->parent();
    while (o && !(o->isWidgetType() && o->property(kPropPanelRoot).toBool())) o = o->parent();
    const int panel = UiHandleOfRoot(static_cast<QWidget*>(o));
    if (panel < 0) return panel;
    const int bar = UiMenuBarOfPanel(panel);
    if (bar < 0) return bar;
    ++gvUiCallbackDepth;
    fn->second(bar, action->property("ctrl").toInt(), nullptr, panel);
    --gvUiCallbackDepth;
    return 0;
}

int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2,
                     int* callbackResult) {
    int status = 0;
    QWidget* w = UiFindControl(panel, control, &status);
    if (!w) return status;
    if (!gvUiCtrlCallbacks.count(w->property("callback").toString().toStdString()))
        return UIE_UNKNOWN_CALLBACK;
    const int r = UiDeliverCtrlEvent(w, event, eventData1, eventData2);
    if (callbackResult) *callbackResult = r;
    return r;
}

int CallMenuCallback(int menuBar, int item) {
    auto bar = gvUiMenuBars.find(menuBar);
    if (bar == gvUiMenuBars.end() || !bar->second.bar) return UIE_BAD_HANDLE;
    auto it = bar->second.items.find(item);
    auto* action = it == bar->second.items.end() ? nullptr : qobject_cast<QAction*>(it->second);
    if (!action) return UIE_BAD_CONTROL;
    return UiDeliverMenuEvent(action);
}

namespace {

int process_events(QEventLoop::ProcessEventsFlags flags) {
    QCoreApplication::processEvents(flags);
    // Inside a callback a discarded panel may still be on the call stack: delete it later.
    if (gvUiCallbackDepth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

}  // namespace

int ProcessSystemEvents(void) {
    return process_events(QEventLoop::AllEvents);
}

int WaitAndProcessSystemEvents(void) {
    return process_events(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
