// Panel handles, callback registries and panel-level operations of the user-interface adapter.
#include "platform/ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <clocale>

#include "platform/ui_private.h"
#include "platform/ui_test_access.h"
#include "platform/widgets.h"

// Keeps the tables that turn integer handles and callback names into Qt widgets and functions, and
// carries out the panel operations on top of them. Panel operations look their handle up with
// UiFindPanel, which turns away a number that is unknown or whose widget is gone. A top-level
// panel has parent 0; a tab page or menu bar gets its handle on request, and the number is kept as
// a property of the widget so that later requests return the same one. InitUserInterface must run
// before widgets exist, and DiscardPanel retires the handles before the widgets are deleted.
std::map<int, UiPanel> gvUiPanels;                           // live panels and tab pages by handle
std::map<int, UiMenuBar> gvUiMenuBars;                       // menu bars handed out, by handle
std::map<std::string, CtrlCallbackPtr> gvUiCtrlCallbacks;    // control callbacks by name
std::map<std::string, MenuCallbackPtr> gvUiMenuCallbacks;    // menu callbacks by name
std::map<std::string, PanelCallbackPtr> gvUiPanelCallbacks;  // panel callbacks by name
std::string gvUiLastError;                                   // text of the last LoadPanel failure
int gvUiCallbackDepth = 0;                                   // callbacks running now (nesting)
static int gvUiLastHandle = 0;                               // handles are never reused

int InitUserInterface(int argc, char** argv) {
    static int gvArgc = 0;  // QApplication keeps a reference to its argc
    if (!QApplication::instance()) {
        gvArgc = argc;
        new QApplication(gvArgc, argv);
        QGuiApplication::setDesktopFileName(ZKL_APP_ID);
    }
    // The application object takes the user's locale for the C library too; numbers in
    // working files, record lines and status texts keep their ".".
    std::setlocale(LC_NUMERIC, "C");
    UiEnsureEventHub();
    return 0;
}

// Registering a name again replaces the earlier function. Control, menu and panel callbacks have
// separate maps, so one name may stand in all three.
int RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn) {
    if (!name || !*name || !fn) return UIE_UNKNOWN_CALLBACK;
    gvUiCtrlCallbacks[name] = fn;
    return 0;
}

int RegisterMenuCallback(const char* name, MenuCallbackPtr fn) {
    if (!name || !*name || !fn) return UIE_UNKNOWN_CALLBACK;
    gvUiMenuCallbacks[name] = fn;
    return 0;
}

int RegisterPanelCallback(const char* name, PanelCallbackPtr fn) {
    if (!name || !*name || !fn) return UIE_UNKNOWN_CALLBACK;
    gvUiPanelCallbacks[name] = fn;
    return 0;
}

std::string UiLastErrorText() {
    return gvUiLastError;
}

// Counts up from 1, which leaves 0 free to mean "no parent". Panels and menu bars draw from the
// same counter, so their numbers do not collide.
int UiNewHandle() {
    return ++gvUiLastHandle;
}

UiPanel* UiFindPanel(int panel) {
    auto it = gvUiPanels.find(panel);
    // An entry can outlive its widget; an empty root counts as an unknown handle.
    if (it == gvUiPanels.end() || !it->second.root) return nullptr;
    return &it->second;
}

QWidget* UiFindControl(int panel, int control, int* status) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) {
        *status = UIE_BAD_HANDLE;
        return nullptr;
    }
    auto it = p->controls.find(control);
    // The control pointer is a QPointer and turns null when the widget is destroyed, so a stale
    // number reports UIE_BAD_CONTROL.
    if (it == p->controls.end() || !it->second) {
        *status = UIE_BAD_CONTROL;
        return nullptr;
    }
    *status = 0;
    return it->second;
}

// The search starts at the parent, so a tab page yields the panel above it and not itself.
QWidget* UiPanelRootOf(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p->property(kPropPanelRoot).toBool()) return p;
    return nullptr;
}

std::map<int, QPointer<QWidget>> UiCollectControls(QWidget* root) {
    std::map<int, QPointer<QWidget>> controls;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Menus are left out because UiMenuBarOfPanel numbers them in a map of its own; a nested
        // page's "ctrl" names the page, not a control of this panel.
        if (qobject_cast<QMenu*>(w) || w->property(kPropPanelRoot).toBool()) continue;
        const QVariant ctrl = w->property("ctrl");
        // findChildren descends into tab pages too. Only widgets whose nearest panel root is this
        // one are kept, so control 5 on a page and control 5 on the panel stay apart. Within one
        // panel a repeated number keeps the last widget found.
        if (ctrl.isValid() && UiPanelRootOf(w) == root) controls[ctrl.toInt()] = w;
    }
    return controls;
}

int UiHandleOfRoot(QWidget* root) {
    if (!root) return UIE_BAD_HANDLE;
    const QVariant h = root->property(kPropHandle);
    // A forgotten root carries -1, which is valid as a property but finds no panel. It therefore
    // fails here instead of receiving a fresh handle while it waits for deletion.
    if (h.isValid()) return UiFindPanel(h.toInt()) ? h.toInt() : UIE_BAD_HANDLE;
    // A tab page without a handle yet: it belongs to the panel above it.
    const int parent = UiHandleOfRoot(UiPanelRootOf(root));
    if (parent < 0) return parent;
    const int handle = UiNewHandle();
    UiPanel& p = gvUiPanels[handle];
    p.root = root;
    p.parent = parent;
    // The recursive call returned a live handle, so this lookup finds an entry. References into a
    // std::map survive insertions, which keeps p usable.
    p.path = gvUiPanels[parent].path;
    p.controls = UiCollectControls(root);
    root->setProperty(kPropHandle, handle);
    return handle;
}

void UiForgetPanel(int panel) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return;
    QWidget* root = p->root;
    // Handles are gathered first and erased afterwards, because erasing inside the range loop
    // would invalidate its iterator. With panel 1 holding pages 2 and 3, dead becomes 1, 2, 3.
    std::vector<int> dead{panel};
    for (auto& [h, q] : gvUiPanels)
        if (q.root && q.root != root && root->isAncestorOf(q.root)) dead.push_back(h);
    for (int h : dead) {
        if (gvUiPanels[h].root) gvUiPanels[h].root->setProperty(kPropHandle, -1);
        gvUiPanels.erase(h);
    }
    for (auto it = gvUiMenuBars.begin(); it != gvUiMenuBars.end();)
        it = it->second.panel == panel ? gvUiMenuBars.erase(it) : std::next(it);
}

int DisplayPanel(int panel) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    if (p->parent) {  // a tab page: show it by making it the active page
        for (QWidget* w = p->root->parentWidget(); w; w = w->parentWidget())
            if (auto* tab = qobject_cast<QTabWidget*>(w)) {
                // Blocks the tab widget's own signals only; its inner tab bar still reports the
                // change, so the page does switch.
                const QSignalBlocker quiet(tab);
                tab->setCurrentWidget(p->root);
                break;
            }
        return 0;
    }
    p->root->show();
    p->root->raise();
    p->root->activateWindow();
    return 0;
}

int HidePanel(int panel) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    // Hiding a tab page succeeds without doing anything, since its tab control decides which page
    // shows.
    if (!p->parent) p->root->hide();
    return 0;
}

int DiscardPanel(int panel) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    if (p->parent) return UIE_BAD_HANDLE;  // pages live and die with their panel
    // The widget pointer is saved first because UiForgetPanel erases the entry that p points to.
    QWidget* root = p->root;
    UiForgetPanel(panel);
    // The widgets live on until the event loop deletes them, so running timers are stopped now.
    for (ZTimer* t : root->findChildren<ZTimer*>()) t->setTimerEnabled(false);
    root->hide();
    // The discard often comes from a callback of this very panel: delete once it has returned.
    root->deleteLater();
    return 0;
}

bool PanelIsVisible(int panel) {
    UiPanel* p = UiFindPanel(panel);
    return p && p->root->isVisible();
}

int GetPanelMenuBar(int panel) {
    return UiMenuBarOfPanel(panel);
}

int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int* pageHandle) {
    int status = 0;
    QWidget* w = UiFindControl(panel, tabControl, &status);
    if (!w) return status;
    auto* tab = qobject_cast<QTabWidget*>(w);
    if (!tab) return UIE_TYPE_MISMATCH;
    if (pageIndex < 0 || pageIndex >= tab->count()) return UIE_INDEX_RANGE;
    // A page asked for the first time gets its handle here; later calls return the same number.
    const int handle = UiHandleOfRoot(tab->widget(pageIndex));
    if (handle < 0) return handle;
    if (pageHandle) *pageHandle = handle;
    return 0;
}

int SetPanelCharacterSet(int panel, int charset) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    if (charset < VAL_DEFAULT_CHARSET || charset > VAL_GB2312_CHARSET) return UIE_BAD_ATTRIBUTE;
    // Qt holds every text as Unicode; what a character set changes is the glyph forms.
    p->charset = charset;
    UiApplyCharsetFont(p->root, charset);
    return 0;
}

int SetPanelAttribute(int panel, int attribute, int value) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    switch (attribute) {
        case ATTR_FLOATING:
            // Recorded only: DisplayPanel already brings the panel to the front, and a window
            // kept above all others would hide the help viewer and the file browser.
            p->floating = value ? 1 : 0;
            return 0;
        case ATTR_VISIBLE:
            // For a tab page, 1 makes it the active page and 0 changes nothing.
            return value ? DisplayPanel(panel) : HidePanel(panel);
        case ATTR_DIMMED:
            p->root->setEnabled(!value);
            return 0;
        case ATTR_CHARSET:
            return SetPanelCharacterSet(panel, value);
        default:
            return UIE_BAD_ATTRIBUTE;
    }
}

int SetPanelAttribute(int panel, int attribute, const char* value) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    if (attribute != ATTR_TITLE) return UIE_BAD_ATTRIBUTE;
    p->root->setWindowTitle(UiText(value));
    return 0;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    int v = 0;
    switch (attribute) {
        case ATTR_FLOATING:
            v = p->floating;
            break;
        case ATTR_VISIBLE:
            v = p->root->isVisible() ? 1 : 0;
            break;
        case ATTR_DIMMED:
            // Qt also reports a widget as disabled when an ancestor is, so a page of a dimmed
            // panel reads as dimmed.
            v = p->root->isEnabled() ? 0 : 1;
            break;
        case ATTR_CHARSET:
            v = p->charset;
            break;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
    if (value) *value = v;
    return 0;
}

int UiMenuBarOfPanel(int panel) {
    UiPanel* p = UiFindPanel(panel);
    if (!p) return UIE_BAD_HANDLE;
    const QVariant h = p->root->property(kPropMenuBar);
    // The stored handle counts only while its entry is still in the table.
    if (h.isValid() && gvUiMenuBars.count(h.toInt())) return h.toInt();
    auto* win = qobject_cast<QMainWindow*>(p->root.data());
    // menuWidget() is asked because QMainWindow::menuBar() would create an empty bar where there
    // is none.
    QMenuBar* bar = win ? qobject_cast<QMenuBar*>(win->menuWidget()) : nullptr;
    if (!bar) return UIE_BAD_CONTROL;
    const int handle = UiNewHandle();
    UiMenuBar& m = gvUiMenuBars[handle];
    m.panel = panel;
    m.bar = bar;
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        // Menus and their items share one number space; if a number repeats, the later entry wins.
        if (menu->property("ctrl").isValid()) m.items[menu->property("ctrl").toInt()] = menu;
        for (QAction* a : menu->actions())
            if (a->property("ctrl").isValid()) m.items[a->property("ctrl").toInt()] = a;
    }
    p->root->setProperty(kPropMenuBar, handle);
    return handle;
}

QWidget* UiPanelWidget(int panel) {
    UiPanel* p = UiFindPanel(panel);
    return p ? p->root.data() : nullptr;
}

QObject* UiControlObject(int panel, int control) {
    int status = 0;
    return UiFindControl(panel, control, &status);
}

QAction* UiMenuAction(int menuBar, int item) {
    auto it = gvUiMenuBars.find(menuBar);
    if (it == gvUiMenuBars.end() || !it->second.bar) return nullptr;
    auto i = it->second.items.find(item);
    // A number that names a whole menu gives null, because the stored object is a QMenu and not a
    // QAction.
    return i == it->second.items.end() ? nullptr : qobject_cast<QAction*>(i->second.data());
}
