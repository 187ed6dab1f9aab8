// Program entry. The tool works with its own directory (bin/ of the installation tree) as the
// working directory, however it was launched.
#include <filesystem>
#include <system_error>

#include "app/main.h"
#include "platform/quit_signals.h"
#include "platform/ui.h"

int main(int argc, char** argv) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) std::filesystem::current_path(self.parent_path(), ec);

    InitUserInterface(argc, argv);
    Reset_Tool_State();
    QuitOnTerminationSignals(&gQuit);
    if (Load_All_Panels() < 0) return 1;
    Commu_initial();
    DisplayPanel(gvCommu);
    return Run_Event_Loop();
}
