// zkl-cpu-target: the program as entry.cpp starts it, for bench/cpu_usage.sh to measure from
// outside. "commu" shows the communication panel and waits, as the real program does; "pvm"
// also presses Connect once the loop runs, so that the PV monitor polls; "hello" is a Qt
// hello-world (one label, exec()) for comparison. "startup" and "hello-startup" end at the
// first paint of the communication panel (of the label), printing the milliseconds since
// ZKL_T0_NS (CLOCK_REALTIME nanoseconds taken just before the start), for bench/startup.sh.
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/Menu.h"
#include "app/main.h"
#include "modbus/Modbus.h"
#include "model/shared.h"
#include "platform/com_map_system.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "platform/work_dirs.h"
#include "uart/UART_panel.h"

namespace {

// Ends the process once the watched widget has painted, with the time since the start.
class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) QTimer::singleShot(0, [] { report(); });
        return false;
    }
    static void report() {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const char* t0 = std::getenv("ZKL_T0_NS");
        const double ms = t0 ? ((now.tv_sec * 1e9 + now.tv_nsec) - std::atof(t0)) / 1e6 : -1;
        std::printf("%.1f\n", ms);
        std::fflush(stdout);
        _exit(0);  // the time to tear down is no part of the start
    }
};

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "commu";
    FirstPaint firstPaint;
    if (std::strcmp(mode, "hello") == 0 || std::strcmp(mode, "hello-startup") == 0) {
        QApplication app(argc, argv);
        QLabel label("Hello, world");
        if (std::strcmp(mode, "hello-startup") == 0) label.installEventFilter(&firstPaint);
        label.show();
        return app.exec();
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) std::filesystem::current_path(self.parent_path(), ec);

    const bool startup = std::strcmp(mode, "startup") == 0;
    if (startup) {
        // As the program's entry does it.
        ComPrefetchSystemPorts();
        std::string why;
        Work_Dirs_Setup(self.parent_path().string(), &why);
    }
    InitUserInterface(argc, argv);
    gQuit = 0;
    // As the program's entry does it: the communication panel first, the rest once it painted.
    if (Load_First_Panels() < 0) return 1;
    Commu_initial();
    if (startup) UiPanelWidget(gvCommu)->installEventFilter(&firstPaint);
    DisplayPanel(gvCommu);
    WaitPanelPainted(gvCommu, 1.0);
    if (Load_Later_Panels() < 0) return 1;
    Lang_initial();
    if (std::strcmp(mode, "pvm") == 0)
        QTimer::singleShot(0, [] {
            int result = 0;
            CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
        });
    return Run_Event_Loop();
}
