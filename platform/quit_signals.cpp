// The handler only writes one byte into a pipe (all a signal handler may safely do); a socket
// notifier on the other end sets the flag inside the event loop.
#include "platform/quit_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>

namespace {

int gvQuitPipe[2] = {-1, -1};
int* gvQuitFlag = nullptr;  // the flag the signals set

void on_signal(int) {
    const int saved = errno;
    const char byte = 1;
    // Full pipe: a quit is already pending.
    [[maybe_unused]] const ssize_t n = write(gvQuitPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int QuitOnTerminationSignals(int* flag) {
    if (gvQuitPipe[0] >= 0) return 0;
    if (!QCoreApplication::instance() || pipe2(gvQuitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    gvQuitFlag = flag;
    auto* notifier =
        new QSocketNotifier(gvQuitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [flag] {
        char bytes[16];
        while (read(gvQuitPipe[0], bytes, sizeof bytes) > 0) {
        }
        *flag = 1;
        // The platform's message box ends on the flag; this is for any other modal dialog.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, nullptr) != 0 || sigaction(SIGINT, &action, nullptr) != 0)
        return -1;
    return 0;
}

bool QuitIsPending(void) {
    if (gvQuitFlag && *gvQuitFlag) return true;
    if (gvQuitPipe[0] < 0) return false;
    pollfd p{gvQuitPipe[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}
