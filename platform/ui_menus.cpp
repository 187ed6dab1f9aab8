// Menu bar attributes: a QMenu's "ctrl" names the menu, a QAction's the item.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include "platform/ui.h"
#include "platform/ui_private.h"

namespace {

// Shared lookup for the four functions below. A null result comes with the error code in *status,
// and callers return that code as it stands, so a new failure path here must set it too.
QObject* Item(int menuBar, int item, int* status) {
    auto bar = gvUiMenuBars.find(menuBar);
    // The bar is a QPointer: once Qt deletes the QMenuBar, the map entry can remain but reads
    // null. That case counts as a bad handle, the same as a number that was never in the map.
    if (bar == gvUiMenuBars.end() || !bar->second.bar) {
        *status = UIE_BAD_HANDLE;
        return nullptr;
    }
    auto it = bar->second.items.find(item);
    if (it == bar->second.items.end() || !it->second) {
        *status = UIE_BAD_CONTROL;
        return nullptr;
    }
    *status = 0;
    return it->second;
}

}  // namespace

int SetMenuBarAttribute(int menuBar, int item, int attribute, int value) {
    int status = 0;
    QObject* o = Item(menuBar, item, &status);
    if (!o) return status;
    auto* action = qobject_cast<QAction*>(o);
    auto* menu = qobject_cast<QMenu*>(o);
    switch (attribute) {
        case ATTR_CHECKED:
            // A QMenu has no checked state to set here, so the request is refused before anything
            // changes.
            if (!action) return UIE_BAD_ATTRIBUTE;
            {
                // setCheckable and setChecked emit signals such as toggled. They stay blocked
                // until the inner brace closes, so setting a check mark from code does not reach
                // connected slots.
                const QSignalBlocker quiet(action);
                // A QAction must be checkable before it can be checked, so this comes first, even
                // when value is 0.
                action->setCheckable(true);
                action->setChecked(value != 0);
            }
            return 0;
        case ATTR_DIMMED:
            // Dimmed is the inverse of enabled: value 1 disables the item and 0 enables it.
            if (action) action->setEnabled(!value);
            if (menu) menu->menuAction()->setEnabled(!value);
            return 0;
        case ATTR_VISIBLE:
            if (action) action->setVisible(value != 0);
            // A menu is shown or hidden through its menuAction, the entry that stands for it in
            // the bar or parent menu. Calling setVisible on the QMenu itself would act on the
            // popup window.
            if (menu) menu->menuAction()->setVisible(value != 0);
            return 0;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
}

int SetMenuBarAttribute(int menuBar, int item, int attribute, const char* value) {
    int status = 0;
    QObject* o = Item(menuBar, item, &status);
    if (!o) return status;
    // The two name attributes are interchangeable here: the type of the object, not the attribute,
    // decides between title and text.
    if (attribute == ATTR_MENU_NAME || attribute == ATTR_ITEM_NAME) {
        const QString safe = UiMnemonicSafe(UiText(value));
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->setTitle(safe);
            // The accessible name is set apart from the title so that it carries no mnemonic
            // markers. It has to be renewed with each change of title.
            menu->setAccessibleName(UiPlainText(safe));
        } else {
            qobject_cast<QAction*>(o)->setText(safe);
        }
        return 0;
    }
    return UIE_BAD_ATTRIBUTE;
}

int GetMenuBarAttribute(int menuBar, int item, int attribute, int* value) {
    int status = 0;
    QObject* o = Item(menuBar, item, &status);
    if (!o) return status;
    QAction* action = qobject_cast<QAction*>(o);
    // The items map may hold only QMenu and QAction objects. This line relies on that, because a
    // failed QAction cast is taken to mean a QMenu and the second cast is not tested.
    if (!action) action = qobject_cast<QMenu*>(o)->menuAction();
    int v = 0;
    switch (attribute) {
        case ATTR_CHECKED:
            v = action->isChecked() ? 1 : 0;
            break;
        case ATTR_DIMMED:
            v = action->isEnabled() ? 0 : 1;
            break;
        case ATTR_VISIBLE:
            v = action->isVisible() ? 1 : 0;
            break;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
    // Reached only for a known attribute, so *value keeps its old content on an error. A null
    // pointer is allowed and just yields the status.
    if (value) *value = v;
    return 0;
}

int GetMenuBarAttribute(int menuBar, int item, int attribute, std::string* value) {
    int status = 0;
    QObject* o = Item(menuBar, item, &status);
    if (!o) return status;
    if (attribute != ATTR_MENU_NAME && attribute != ATTR_ITEM_NAME) return UIE_BAD_ATTRIBUTE;
    const QString text = qobject_cast<QMenu*>(o) ? qobject_cast<QMenu*>(o)->title()
                                                 : qobject_cast<QAction*>(o)->text();
    // Undoes the marking added by the setter, so a name reads back as the literal text that was
    // set.
    if (value) *value = UiFromMnemonicSafe(text).toStdString();
    return 0;
}
