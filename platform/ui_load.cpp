// LoadPanel: reads a Designer file, checks the panel conventions and binds the callbacks.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSizePolicy>
#include <QTabWidget>
#include <QTableWidget>
#include <QUiLoader>
#include <algorithm>
#include <set>

#include "platform/ui.h"
#include "platform/ui_private.h"
#include "platform/widgets.h"

namespace {

class PanelLoader : public QUiLoader {
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* w = nullptr;
        if (className == "ZTimer")
            w = new ZTimer(parent);
        else if (className == "ZLed")
            w = new ZLed(parent);
        else if (className == "ZStripChart")
            w = new ZStripChart(parent);
        else if (className == "QSpinBox")
            w = new ZSpinBox(parent);
        else if (className == "QDoubleSpinBox")
            w = new ZDoubleSpinBox(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }
    // Qt's reader goes on with a layout it could not make and crashes on it: a plain one stands
    // in, and the load is refused afterwards with the class named.
    QLayout* createLayout(const QString& className, QObject* parent, const QString& name) override {
        QLayout* l = QUiLoader::createLayout(className, parent, name);
        if (l) return l;
        if (unknownLayout.isEmpty()) unknownLayout = className.isEmpty() ? "(none)" : className;
        return QUiLoader::createLayout("QVBoxLayout", parent, name);
    }
    QString unknownLayout;
};

int Fail(int code, const QString& text) {
    gvUiLastError = text.toStdString();
    return code;
}

QString Describe(const QObject* o) {
    const QVariant ctrl = o->property("ctrl");
    return ctrl.isValid() ? QString("control %1 (%2)").arg(ctrl.toInt()).arg(o->objectName())
                          : QString("object %1 without a control number").arg(o->objectName());
}

// Every name in the file must be registered before the load: a typo in a panel file would
// otherwise show up only when the user first touches that control.
int CheckCallbacks(const QString& file, QWidget* root) {
    // The root is checked apart because findChildren returns only what lies below it.
    const QString panelCb = root->property("callback").toString();
    if (!panelCb.isEmpty() && !gvUiPanelCallbacks.count(panelCb.toStdString()))
        return Fail(UIE_UNKNOWN_CALLBACK, QString("%1: panel (control 1) names callback \"%2\", "
                                                  "which is not registered")
                                              .arg(file, panelCb));
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString cb = w->property("callback").toString();
        // Menus are passed over, since their items are actions and have their own loop below.
        if (cb.isEmpty() || qobject_cast<QMenu*>(w)) continue;
        // UiWirePanel connects only widgets that have a control number, so a callback named
        // without one would never run.
        if (!w->property("ctrl").isValid())
            return Fail(UIE_LOAD_FAILED,
                        QString("%1: %2 names callback \"%3\"").arg(file, Describe(w), cb));
        // A tab page is a panel of its own, so its callback is looked up among the panel
        // callbacks.
        const bool isPage = w->property(kPropPanelRoot).toBool();
        const bool known = isPage ? gvUiPanelCallbacks.count(cb.toStdString())
                                  : gvUiCtrlCallbacks.count(cb.toStdString());
        if (!known)
            return Fail(UIE_UNKNOWN_CALLBACK,
                        QString("%1: %2 names callback \"%3\", which is not registered")
                            .arg(file, Describe(w), cb));
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        const QString cb = a->property("callback").toString();
        if (!cb.isEmpty() && !gvUiMenuCallbacks.count(cb.toStdString()))
            return Fail(UIE_UNKNOWN_CALLBACK,
                        QString("%1: menu item %2 names callback \"%3\", which is not registered")
                            .arg(file, Describe(a), cb));
    }
    return 0;
}

// Two controls with one number on one panel would make one of them unreachable.
int CheckNumbers(const QString& file, QWidget* root) {
    // Numbers need to be unique only within one panel root: control 5 may exist on the main panel
    // and again on a tab page.
    std::vector<QWidget*> roots{root};
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property(kPropPanelRoot).toBool()) roots.push_back(w);
    for (QWidget* r : roots) {
        std::set<int> seen;
        for (QWidget* w : r->findChildren<QWidget*>()) {
            if (qobject_cast<QMenu*>(w) || w->property(kPropPanelRoot).toBool()) continue;
            const QVariant ctrl = w->property("ctrl");
            // findChildren also descends into tab pages, so controls that belong to another root
            // are left to that root's turn.
            if (!ctrl.isValid() || UiPanelRootOf(w) != r) continue;
            if (!seen.insert(ctrl.toInt()).second)
                return Fail(UIE_LOAD_FAILED, QString("%1: control number %2 is used twice (%3)")
                                                 .arg(file)
                                                 .arg(ctrl.toInt())
                                                 .arg(w->objectName()));
        }
    }
    return 0;
}

// Screen readers announce a control by its accessible name; the file rarely gives one. An
// indicator's current text is its description, kept up to date as the text changes.
void NameForAccessibility(QWidget* root) {
    for (QMenu* menu : root->findChildren<QMenu*>())
        if (menu->accessibleName().isEmpty()) menu->setAccessibleName(UiPlainText(menu->title()));
    for (QWidget* w : root->findChildren<QWidget*>()) UiUpdateIndicatorText(w);
    for (QLabel* label : root->findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy())
            buddy->setProperty(kPropLabel, QVariant::fromValue<QObject*>(label));
    for (QTabWidget* tab : root->findChildren<QTabWidget*>())
        for (int i = 0; i < tab->count(); ++i)
            if (tab->widget(i)->accessibleName().isEmpty())
                tab->widget(i)->setAccessibleName(UiPlainText(tab->tabText(i)));
    for (QTableWidget* table : root->findChildren<QTableWidget*>())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c) UiNameTableCell(table, r, c);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->property("ctrl").isValid() || !w->accessibleName().isEmpty()) continue;
        // A label that is no indicator reads out its own text, and a group box its title,
        // which a fixed name would hide.
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->property("indicator").toBool()) continue;
        if (qobject_cast<QGroupBox*>(w)) continue;
        QString name;
        if (QLabel* label = UiLabelOf(w)) name = UiPlainText(label->text());
        if (name.isEmpty())
            if (auto* b = qobject_cast<QAbstractButton*>(w)) name = UiPlainText(b->text());
        if (name.isEmpty()) name = w->property("accessibleName").toString();
        if (name.isEmpty()) name = w->objectName();
        w->setAccessibleName(name);
    }
}

// A numeric control marked "indicator" shows a value and takes no input: read-only, no buttons,
// no focus, drawn on the background beneath it without the frame of a field. Its label keeps no
// mnemonic, which would lead nowhere.
void MakeNumericIndicators(QWidget* root) {
    for (QAbstractSpinBox* s : root->findChildren<QAbstractSpinBox*>()) {
        if (!s->property("indicator").toBool()) continue;
        s->setReadOnly(true);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        s->setFrame(false);
        s->setFocusPolicy(Qt::NoFocus);
        QPalette pal = s->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        s->setPalette(pal);
        if (QLineEdit* edit = s->findChild<QLineEdit*>()) edit->setFocusPolicy(Qt::NoFocus);
    }
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy || !buddy->property("indicator").toBool()) continue;
        // Stripping removes the shortcut mark, and escaping again keeps a literal ampersand
        // visible: "&R&&D" becomes "R&D" and is set as "R&&D".
        label->setText(UiMnemonicSafe(UiWithoutMnemonic(label->text())));
    }
}

// A field takes whatever digits are typed; the file's range becomes the range it accepts, which
// the program may change (ATTR_MIN_VALUE, ATTR_MAX_VALUE).
void OpenNumericRanges(QWidget* root) {
    for (ZSpinBox* s : root->findChildren<ZSpinBox*>())
        if (!s->property("indicator").toBool()) s->openRange();
    for (ZDoubleSpinBox* d : root->findChildren<ZDoubleSpinBox*>())
        if (!d->property("indicator").toBool()) d->openRange();
}

// A control that comes and goes (a progress line, say) keeps its room while hidden, so that the
// controls around it stay put when it shows.
void KeepSpaceWhenHidden(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->property("keepSpace").toBool()) continue;
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        // An empty label asks for no height: it gets that of one line of its text from the start.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            label->setText("Xg");
            label->setMinimumHeight(std::max(label->minimumHeight(), label->sizeHint().height()));
            label->setText(text);
        }
    }
}

}  // namespace

int CheckPanelFile(const char* path) {
    gvUiLastError.clear();
    const QString file = UiPathFromApp(path);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Fail(UIE_LOAD_FAILED, QString("LoadPanel %1: %2").arg(file, f.errorString()));
    return 0;
}

int LoadPanel(int parent, const char* path, int panelResourceId) {
    gvUiLastError.clear();
    UiEnsureEventHub();
    const QString file = UiPathFromApp(path);
    QWidget* parentWidget = nullptr;
    if (parent != 0) {
        UiPanel* p = UiFindPanel(parent);
        if (!p)
            return Fail(UIE_BAD_HANDLE,
                        QString("LoadPanel %1: no parent panel %2").arg(file).arg(parent));
        parentWidget = p->root;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Fail(UIE_LOAD_FAILED, QString("LoadPanel %1: %2").arg(file, f.errorString()));
    PanelLoader loader;
    QWidget* root = loader.load(&f, nullptr);
    if (!root) {
        const QString why =
            loader.errorString().isEmpty() ? "not a panel file" : loader.errorString();
        return Fail(UIE_LOAD_FAILED, QString("LoadPanel %1: %2").arg(file, why));
    }
    if (!loader.unknownLayout.isEmpty()) {
        delete root;
        return Fail(
            UIE_LOAD_FAILED,
            QString("LoadPanel %1: unknown layout class \"%2\"").arg(file, loader.unknownLayout));
    }
    if (root->property("ctrl").toInt() != panelResourceId) {
        delete root;
        return Fail(
            UIE_LOAD_FAILED,
            QString("LoadPanel %1: no panel %2 in the file").arg(file).arg(panelResourceId));
    }
    root->setProperty(kPropPanelRoot, true);
    for (QTabWidget* tab : root->findChildren<QTabWidget*>())
        for (int i = 0; i < tab->count(); ++i) tab->widget(i)->setProperty(kPropPanelRoot, true);
    int status = CheckCallbacks(file, root);
    if (status >= 0) status = CheckNumbers(file, root);
    if (status < 0) {
        delete root;
        return status;
    }
    // Numbers show with a "." as in the working files, whatever the user's locale.
    root->setLocale(QLocale::c());
    MakeNumericIndicators(root);
    OpenNumericRanges(root);
    KeepSpaceWhenHidden(root);
    NameForAccessibility(root);
    for (QCheckBox* box : root->findChildren<QCheckBox*>()) UiUpdateSwitchText(box);
    if (parentWidget) root->setParent(parentWidget, Qt::Window);
    root->hide();

    const int handle = UiNewHandle();
    UiPanel& p = gvUiPanels[handle];
    p.root = root;
    p.path = file.toStdString();
    p.controls = UiCollectControls(root);
    root->setProperty(kPropHandle, handle);
    UiWirePanel(root);
    return handle;
}
