// Questions, file choosers and the progress box: the modal dialogs of long or risky operations.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTableWidget>
#include <memory>

#include "platform/quit_signals.h"
#include "platform/ui.h"
#include "platform/ui_private.h"

namespace {

ConfirmHandlerPtr gvUiConfirmHandler = nullptr;  // replaces the question in tests
FileHandlerPtr gvUiFileHandler = nullptr;        // replaces the file chooser in tests
std::unique_ptr<QProgressDialog> gvUiProgress;   // the open progress box, if any

// While the progress box is up the tool's own timers wait: no poll or page tick may put a
// request of its own between the operation's, nor act on a module half-way through a restore.
// A timer whose tick is held back fires again at its next interval.
class HoldTimers : public QObject {
  public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Timer || !gvUiProgress) return false;
        for (QObject* o = target; o; o = o->parent())
            if (o == gvUiProgress.get()) return false;
        return true;
    }
};
HoldTimers gvUiHoldTimers;

QTableWidget* Table(int panel, int control, int* status) {
    QWidget* w = UiFindControl(panel, control, status);
    auto* table = qobject_cast<QTableWidget*>(w);
    if (w && !table) *status = UIE_TYPE_MISMATCH;
    return table;
}

}  // namespace

int ConfirmPopup(const char* title, const char* message) {
    if (gvUiConfirmHandler) return gvUiConfirmHandler(title ? title : "", message ? message : "");
    if (QuitIsPending()) return 0;
    QMessageBox box(QMessageBox::Question, UiText(title), UiText(message),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);  // the risky answer is never the default
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    while (box.isVisible() && !QuitIsPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return box.result() == QMessageBox::Yes && !QuitIsPending() ? 1 : 0;
}

void UiSetConfirmHandler(ConfirmHandlerPtr handler) {
    gvUiConfirmHandler = handler;
}

int FileSelectPopup(const char* title, const char* defaultPath, const char* filter, int save,
                    std::string* path) {
    if (gvUiFileHandler) {
        *path = defaultPath ? defaultPath : "";
        return gvUiFileHandler(title ? title : "", save, path);
    }
    if (QuitIsPending()) return 0;
    QWidget* parent = QApplication::activeWindow();
    const QString chosen = save ? QFileDialog::getSaveFileName(parent, UiText(title),
                                                               UiText(defaultPath), UiText(filter))
                                : QFileDialog::getOpenFileName(parent, UiText(title),
                                                               UiText(defaultPath), UiText(filter));
    if (chosen.isEmpty()) return 0;
    *path = chosen.toStdString();
    return 1;
}

void UiSetFileHandler(FileHandlerPtr handler) {
    gvUiFileHandler = handler;
}

void ProgressPopupBegin(const char* title, const char* text) {
    gvUiProgress = std::make_unique<QProgressDialog>(UiText(text), QObject::tr("Cancel"), 0, 1,
                                                     QApplication::activeWindow());
    gvUiProgress->setWindowTitle(UiText(title));
    gvUiProgress->setWindowModality(Qt::ApplicationModal);
    // Shown at once: until it is, the other windows would take clicks.
    gvUiProgress->setMinimumDuration(0);
    qApp->installEventFilter(&gvUiHoldTimers);
    gvUiProgress->setAccessibleName(UiText(text));
}

int ProgressPopupStep(int done, int total) {
    if (!gvUiProgress) return 1;
    gvUiProgress->setMaximum(total > 0 ? total : 1);
    gvUiProgress->setValue(done);
    QCoreApplication::processEvents();
    return gvUiProgress->wasCanceled() || QuitIsPending() ? 0 : 1;
}

void ProgressPopupEnd(void) {
    qApp->removeEventFilter(&gvUiHoldTimers);
    gvUiProgress.reset();
}

int SetTableRowCount(int panel, int control, int rows) {
    int status = 0;
    QTableWidget* table = Table(panel, control, &status);
    if (!table) return status;
    if (rows < 0) return UIE_INDEX_RANGE;
    table->setRowCount(rows);
    return 0;
}

int GetTableRowCount(int panel, int control, int* rows) {
    int status = 0;
    QTableWidget* table = Table(panel, control, &status);
    if (!table) return status;
    *rows = table->rowCount();
    return 0;
}

int SetTableColumnTitle(int panel, int control, int column, const char* title) {
    int status = 0;
    QTableWidget* table = Table(panel, control, &status);
    if (!table) return status;
    if (column < 1 || column > table->columnCount()) return UIE_INDEX_RANGE;
    table->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(UiText(title)));
    return 0;
}
