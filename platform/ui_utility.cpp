// Message box, delays, date and time, directories and starting programs.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

#include "platform/clock.h"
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
    QMessageBox box(QMessageBox::NoIcon, UiText(title), UiText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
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

void UiSetLaunchHandler(LaunchHandlerPtr handler) {
    gvUiLaunchHandler = handler;
}
