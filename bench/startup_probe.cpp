// Preloaded into a Qt Widgets program by bench/startup.sh: prints the milliseconds from
// ZKL_T0_NS (CLOCK_REALTIME nanoseconds taken just before the start) to the end of the first
// paint of the program's first window (the window and its controls drawn and flushed to the
// screen), with the window's title, and ends the process there. The program itself is the one a
// user starts, unchanged; what it does after that paint (loading what is not shown yet) is
// not counted.
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A window paints all its controls and flushes them to the screen within the handling
        // of one expose or update request: handled here, the end of it is the end of the paint.
        if ((e->type() == QEvent::Expose || e->type() == QEvent::UpdateRequest) &&
            qobject_cast<QWindow*>(o) && !inside_) {
            inside_ = true;
            const bool handled = o->event(e);
            inside_ = false;
            if (painted_) report(title_);
            return handled;
        }
        if (e->type() != QEvent::Paint || painted_) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow()) return false;
        painted_ = true;
        title_ = w->windowTitle().toUtf8();
        // Painted some other way: report once the paint is over.
        if (!inside_) QTimer::singleShot(0, [this] { report(title_); });
        return false;
    }

  private:
    static void report(const QByteArray& title) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const char* t0 = std::getenv("ZKL_T0_NS");
        const double ms = t0 ? ((now.tv_sec * 1e9 + now.tv_nsec) - std::atof(t0)) / 1e6 : -1;
        std::printf("%.1f %s\n", ms, title.constData());
        std::fflush(stdout);
        _exit(0);  // tearing down is no part of the start
    }
    bool painted_ = false;
    bool inside_ = false;
    QByteArray title_;
};

void install() {
    qApp->installEventFilter(new FirstPaint);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
