// zkl-cpu-target: the program as entry.cpp starts it, for bench/cpu_usage.sh to measure from
// outside. "commu" shows the communication panel and waits, as the real program does; "pvm"
// also presses Connect once the loop runs, so that the PV monitor polls; "hello" is a Qt
// hello-world (one label, exec()) for comparison.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/main.h"
#include "modbus/Modbus.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "uart/UART_panel.h"

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "commu";
    if (std::strcmp(mode, "hello") == 0) {
        QApplication app(argc, argv);
        QLabel label("Hello, world");
        label.show();
        return app.exec();
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) std::filesystem::current_path(self.parent_path(), ec);

    InitUserInterface(argc, argv);
    gQuit = 0;
    if (Load_All_Panels() < 0) return 1;
    Commu_initial();
    DisplayPanel(gvCommu);
    if (std::strcmp(mode, "pvm") == 0)
        QTimer::singleShot(0, [] {
            int result = 0;
            CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
        });
    return Run_Event_Loop();
}
