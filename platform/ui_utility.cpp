// Message box, delays, date and time, directories and starting programs.
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "platform/clock.h"
#include "platform/quit_signals.h"
#include "platform/ui.h"
#include "platform/ui_private.h"

static PopupHandlerPtr gvUiPopupHandler = nullptr;    // replaces the modal box in tests
static LaunchHandlerPtr gvUiLaunchHandler = nullptr;  // replaces QProcess in tests
static QDateTime gvUiFixedNow;                        // fixed clock of tests; invalid = real

int MessagePopup(const char* title, const char* message) {
    if (gvUiPopupHandler) {
        gvUiPopupHandler(title ? title : "", message ? message : "");
        return 0;
    }
    // The tool is ending (logout, Ctrl-C): nobody is left to press OK.
    if (QuitIsPending()) return 0;
    QMessageBox box(QMessageBox::NoIcon, UiText(title), UiText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    // Not exec(): this loop also ends when the quit flag is set, whoever sets it and however
    // deep this box sits in others, so the main loop is reached without a further event.
    while (box.isVisible() && !QuitIsPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return 0;
}

void UiSetPopupHandler(PopupHandlerPtr handler) {
    gvUiPopupHandler = handler;
}

void Delay(double seconds) {
    if (seconds > 0) ClockSleep(seconds);
}

QDateTime UiNow() {
    return gvUiFixedNow.isValid() ? gvUiFixedNow : QDateTime::currentDateTime();
}

int GetSystemDate(int* month, int* day, int* year) {
    const QDate d = UiNow().date();
    if (month) *month = d.month();
    if (day) *day = d.day();
    if (year) *year = d.year();
    return 0;
}

int GetSystemTime(int* hours, int* minutes, int* seconds) {
    const QTime t = UiNow().time();
    if (hours) *hours = t.hour();
    if (minutes) *minutes = t.minute();
    if (seconds) *seconds = t.second();
    return 0;
}

long long GetSystemMsecs(void) {
    return UiNow().toMSecsSinceEpoch();
}

void UiSetFixedDateTime(int year, int month, int day, int hours, int minutes, int seconds) {
    if (seconds < 0) {
        gvUiFixedNow = QDateTime();
        return;
    }
    gvUiFixedNow = QDateTime(QDate(year, month, day), QTime(hours, minutes, seconds));
}

int GetDir(std::string* directory) {
    if (directory) *directory = QDir::currentPath().toStdString();
    return 0;
}

int SetDir(const char* directory) {
    return QDir::setCurrent(UiPathFromApp(directory)) ? 0 : -1;
}

// An existing directory counts as made: callers want it to be there.
int MakeDir(const char* directory) {
    const QString path = UiPathFromApp(directory);
    if (path.isEmpty()) return -1;
    if (QFileInfo(path).isDir()) return 0;
    return QDir().mkdir(path) ? 0 : -1;
}

int LaunchExecutable(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return -1;
    if (gvUiLaunchHandler) return gvUiLaunchHandler(program, arguments);
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args) ? 0 : -1;
}

namespace {

// QProcess waits without the event loop: in short slices, so that a logout during the wait is
// not held up for the whole time. Gives up (false) at the deadline or once the tool is ending.
bool wait_for_process(QProcess* process, double seconds, bool (QProcess::*wait)(int)) {
    const QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    for (;;) {
        const int slice = static_cast<int>(std::min<qint64>(deadline.remainingTime(), 50));
        if ((process->*wait)(slice)) return true;
        if (process->state() == QProcess::NotRunning) return false;  // it could not start
        if (deadline.hasExpired() || QuitIsPending()) return false;
    }
}

}  // namespace

int LaunchExecutableChecked(const std::string& program, const std::vector<std::string>& arguments,
                            double seconds, std::string* why) {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return -1;
    };
    if (program.empty()) return fail("no program named");
    if (gvUiLaunchHandler) {
        const int r = gvUiLaunchHandler(program, arguments);
        return r < 0 ? fail(program + " failed with status " + std::to_string(r)) : 0;
    }
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    // Parented to the application, so a program still running outlives this call; it deletes
    // itself when the program ends.
    auto* process = new QProcess(qApp);
    process->start(QString::fromStdString(program), args);
    if (!wait_for_process(process, seconds, &QProcess::waitForStarted)) {
        const std::string text = program + ": " + process->errorString().toStdString();
        delete process;
        return fail(text);
    }
    if (!wait_for_process(process, seconds, &QProcess::waitForFinished)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    delete process;
    return ok ? 0 : fail(program + " ended with exit code " + std::to_string(code));
}

void UiSetLaunchHandler(LaunchHandlerPtr handler) {
    gvUiLaunchHandler = handler;
}

namespace {

// Notes the first paint of the widget it watches.
class PaintSeen : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace

int WaitPanelPainted(int panel, double seconds) {
    UiPanel* p = UiFindPanel(panel);
    if (!p || !p->root) return UIE_BAD_HANDLE;
    PaintSeen seen;
    p->root->installEventFilter(&seen);
    // The timer only wakes the wait when no paint comes.
    bool late = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&late] { late = true; });
    timeout.start(static_cast<int>(std::max(0.0, seconds) * 1000.0));
    // A click waits until the wait is over, so nothing acts on panels not loaded yet.
    while (!seen.painted && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
    if (p->root) p->root->removeEventFilter(&seen);
    return seen.painted ? 0 : -1;
}
