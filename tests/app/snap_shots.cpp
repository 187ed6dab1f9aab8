// Renders the snapshot window of the real program against the simulated module:
//   zkl-snap-shots OUTDIR
// Save through the Snapshot menu, two parameters and an alarm value changed in the module, then
// "Compare and restore..." (snapshot-compare.png) and the restore (snapshot-restored.png); then
// the same in Traditional Chinese (snapshot-compare-tc.png, snapshot-restored-tc.png).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/main.h"
#include "langs/langs_API_DB.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "sim/zkl_sim.h"
#include "snap/ZKL_SNAP.h"
#include "snap/ZKL_SNAP_panel.h"
#include "tests/support/test_workdir.h"
#include "uart/UART_panel.h"

namespace {

std::string gvFile;

int choose(const std::string&, int, std::string* path) {
    *path = gvFile;
    return 1;
}
int yes(const std::string&, const std::string&) {
    return 1;
}
void quiet(const std::string&, const std::string&) {}

bool shoot(int panel, const std::string& file) {
    for (int i = 0; i < 20; ++i) ProcessSystemEvents();
    QWidget* w = UiPanelWidget(panel);
    const bool ok = w && w->grab().save(QString::fromStdString(file));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zkl-snap-shots OUTDIR\n");
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[1]).string();
    InitUserInterface(argc, argv);
    TestWorkdir wd;
    zklsim::Config config;
    config.thermal = false;
    auto module = std::make_shared<zklsim::Module>(config);
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    const int pty = posix_openpt(O_RDWR | O_NOCTTY);
    if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0) return 1;
    wd.write("COM_Map.txt", std::string("COM9=") + ptsname(pty) + "\n");
    wd.write("Com_Stat_Used.txt", "9\n0\n0\n8\n1\n");
    UiSetFileHandler(choose);
    UiSetConfirmHandler(yes);
    UiSetPopupHandler(quiet);
    if (Load_All_Panels() < 0) return 1;
    Commu_initial();
    DisplayPanel(gvCommu);
    int r = 0;
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &r);

    gvFile = wd.bin() + "/bench.zkls";
    CallMenuCallback(gvMenu_PVM, SNAP_MENU_SAVE);
    module->setReg(REG_PARAS(1) + 0, 300);     // SV of CH1: 30.0
    module->setReg(REG_PARAS(2) + 7, 77);      // PB of CH2: 7.7
    module->setReg(REG_ALARM(2) + 1, 0xFFF6);  // alarm 2's first value: -1.0
    CallMenuCallback(gvMenu_PVM, SNAP_MENU_OPEN);
    bool ok = shoot(Snap_Panel(), out + "/snapshot-compare.png");
    CallCtrlCallback(Snap_Panel(), SNAP_RESTORE, EVENT_COMMIT, 0, 0, &r);
    ok = shoot(Snap_Panel(), out + "/snapshot-restored.png") && ok;
    // The same in Traditional Chinese: the comparison, then the restore with its report.
    CallMenuCallback(gvMenu_PVM, LANG_ITEM_FIRST + 1);
    module->setReg(REG_PARAS(1) + 0, 300);
    module->setReg(REG_ALARM(2) + 1, 0xFFF6);
    CallCtrlCallback(Snap_Panel(), SNAP_COMPARE, EVENT_COMMIT, 0, 0, &r);
    ok = shoot(Snap_Panel(), out + "/snapshot-compare-tc.png") && ok;
    CallCtrlCallback(Snap_Panel(), SNAP_RESTORE, EVENT_COMMIT, 0, 0, &r);
    ok = shoot(Snap_Panel(), out + "/snapshot-restored-tc.png") && ok;
    close(pty);
    return ok ? 0 : 1;
}
