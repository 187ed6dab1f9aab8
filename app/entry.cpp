// Program entry. The working files go to the folders of this run (platform/work_dirs.h): beside
// the program when its folder may be written, else the user's own; however it was launched.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/Menu.h"
#include "app/main.h"
#include "app/start_options.h"
#include "platform/com_map_system.h"
#include "platform/quit_signals.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "uart/UART_panel.h"

#ifndef ZKL_VERSION
#define ZKL_VERSION "?"
#endif

int main(int argc, char** argv) {
    const StartOptions options = Parse_Start_Options(argc, argv);
    if (options.help) {
        std::fputs(Start_Options_Usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("zkl-config " ZKL_VERSION);
        return 0;
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string programDir = ec ? std::string(".") : self.parent_path().string();
    if (options.paths) {
        const bool writable = ::access(programDir.c_str(), W_OK) == 0;
        const auto env = [](const char* name) -> const char* { return std::getenv(name); };
        std::fputs(Work_Dirs_Text(Work_Dirs_For(programDir, writable, env)).c_str(), stdout);
        return 0;
    }
    ComPrefetchSystemPorts();  // the port list is ready when the panel needs it
    std::string why;
    if (Work_Dirs_Setup(programDir, &why) < 0)
        std::fprintf(stderr, "zkl-config: %s\n", why.c_str());

    InitUserInterface(argc, argv);
    Reset_Tool_State();
    QuitOnTerminationSignals(&gQuit);
    if (Load_First_Panels() < 0) return 1;
    Commu_initial();
    DisplayPanel(gvCommu);
    // The communication panel shows first; the PV monitor and the configuration panel, shown
    // only after "Connect" and "Config", load once it has been painted and take the saved
    // language then.
    WaitPanelPainted(gvCommu, 1.0);
    if (Load_Later_Panels() < 0) return 1;
    Lang_initial();
    // As the user's own clicks would, in the order a user would make them.
    if (options.pvLog) CallMenuCallback(gvMenu_PVM, PVM_MENU_PV_LOG);
    if (options.connect) CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, nullptr);
    const int status = Run_Event_Loop();
    PVM_MQTT_Stop();  // what waits goes to the broker, and "offline"
    return status;
}
