// Renders the panels of the real program against the simulated module into PNG files:
//   zkl-shots OUTDIR [SECONDS]
// It starts the tool in a private installation tree, connects directly, lets the PV monitor
// poll for SECONDS (default 20) and grabs each panel, then the help and every panel again in
// Traditional (-tc) and Simplified Chinese (-sc). Run it under Xvfb (scripts/screenshots.sh).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QTextBrowser>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "sim/zkl_sim.h"
#include "tests/support/test_workdir.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

void run_for(double seconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        ProcessSystemEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool shoot(int panel, const std::string& file) {
    QWidget* w = UiPanelWidget(panel);
    if (!w) return false;
    const bool ok = w->grab().save(QString::fromStdString(file));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

// The help window the Help menu opened.
bool shoot_help(const std::string& file) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QTextBrowser*>(w) && w->isVisible()) {
            const bool ok = w->grab().save(QString::fromStdString(file));
            std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
            return ok;
        }
    }
    std::printf("FAILED %s (no help window)\n", file.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zkl-shots OUTDIR [SECONDS]\n");
        return 2;
    }
    // Absolute before the private tree becomes the working directory.
    const std::string out = std::filesystem::absolute(argv[1]).string();
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    InitUserInterface(argc, argv);
    TestWorkdir wd;

    auto module = std::make_shared<zklsim::Module>(zklsim::Config());
    // Four channels at different set values, one with its input open.
    const int sv[] = {850, 1200, 600, 400};
    for (int ch = 1; ch <= 4; ++ch) module->setReg(32 * (ch - 1), sv[ch - 1]);
    module->setOpenInput(3, true);
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    // The module sits behind a pty pinned to COM9, as the demo does with zkl-sim.
    const int pty = posix_openpt(O_RDWR | O_NOCTTY);
    if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0) return 1;
    // A long device name, as a by-id path is: the list must still show its COM number.
    const std::string longName =
        wd.root() + "/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0";
    if (symlink(ptsname(pty), longName.c_str()) != 0) return 1;
    wd.write("COM_Map.txt", "COM9=" + longName + "\n");
    wd.write("Com_Stat_Used.txt", "9\n0\n0\n8\n1\n");

    if (Load_All_Panels() < 0) {
        std::fprintf(stderr, "%s\n", UiLastErrorText().c_str());
        return 1;
    }
    Commu_initial();
    DisplayPanel(gvCommu);
    run_for(0.5);
    bool ok = shoot(gvCommu, out + "/commu.png");

    // A refresh closes the open port; the connect that follows says why it failed.
    int clicked = 0;
    CallCtrlCallback(gvCommu, COMMU_REFRESH, EVENT_COMMIT, 0, 0, &clicked);
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &clicked);
    run_for(0.3);
    ok = shoot(gvCommu, out + "/commu-closed.png") && ok;
    Set_COM_PORT_on_off(1);

    // A scan in progress: the module answers at address 2, so the first tries time out.
    module->setConfigLine(2, module->lineCode());
    int result = 0;
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 1);
    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    run_for(3.5);
    ok = shoot(gvCommu, out + "/commu-scan.png") && ok;
    Stop_Scan_on_Esc();
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, 0);
    SetCtrlVal(gvCommu, COMMU_ADDR, 2);
    GetCtrlVal(gvCommu, COMMU_ADDR, &gvID);
    SetCtrlVal(gvCommu, COMMU_BAUD, 0);
    SetCtrlVal(gvCommu, COMMU_FRAMING, 0);
    Set_COM_PORT_on_off(1);

    CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    if (!PanelIsVisible(gvZKL_PVM)) {
        std::string status;
        GetCtrlVal(gvCommu, COMMU_STATUS, &status);
        std::fprintf(stderr, "the direct connection failed: %s\n", status.c_str());
        return 1;
    }
    run_for(seconds);
    ok = shoot(gvZKL_PVM, out + "/pvm.png") && ok;

    // The adapter stops answering: the red line says why.
    zklsim::Faults dead;
    dead.drop = -1;
    module->setFaults(dead);
    run_for(4.5);
    ok = shoot(gvZKL_PVM, out + "/pvm-nolink.png") && ok;
    module->setFaults({});
    run_for(3.0);

    // Channel 1's "Config" button: the Parameters page reads the channel, the live view polls.
    int config[2];
    search_Handle_Ctrl(ID_PVM_CONFIG(1), config);
    CallCtrlCallback(config[0], config[1], EVENT_COMMIT, 0, 0, &result);
    run_for(2.5);
    for (int page = 0; page < 4; ++page) {
        SetActiveTabPage(gvZKL_CFG, CFG_TAB, page);
        if (page == 1) {
            // The module's address and line setting, and alarm 1 on the page's timer.
            for (int control : {25, 12})
                CallCtrlCallback(gvAL, control, EVENT_COMMIT, 0, 0, &result);
            run_for(1.0);
        }
        run_for(0.2);
        ok = shoot(gvZKL_CFG, out + "/cfg-" + std::to_string(page) + ".png") && ok;
    }
    // Select mode with SV and HYS marked for channels 1 and 3.
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 0);
    SetCtrlVal(gvCFG, 59, 1);
    CallCtrlCallback(gvCFG, 59, EVENT_COMMIT, 0, 0, &result);
    SetCtrlVal(gvCFG, 61, 1);
    for (int control : {38, 36}) CallCtrlCallback(gvCFG, control, EVENT_LEFT_CLICK, 0, 0, &result);
    run_for(0.2);
    ok = shoot(gvZKL_CFG, out + "/cfg-select.png") && ok;
    SetCtrlVal(gvCFG, 59, 0);
    CallCtrlCallback(gvCFG, 59, EVENT_COMMIT, 0, 0, &result);
    // SV at DP 1 committed with 5000, which its register cannot hold: the field turns red, the
    // status names the range, nothing is written; Read all puts the module's value back.
    SetCtrlVal(gvCFG, 38, 5000.0);
    CallCtrlCallback(gvCFG, 38, EVENT_COMMIT, 0, 0, &result);
    run_for(0.2);
    ok = shoot(gvZKL_CFG, out + "/cfg-range.png") && ok;
    CallCtrlCallback(gvCFG, 18, EVENT_COMMIT, 0, 0, &result);
    run_for(1.0);
    // Channel 2 picked while the module is silent: nothing read, nothing written by Write to CH.
    module->setFaults(dead);
    SetCtrlIndex(gvCFG, 72, 1);
    CallCtrlCallback(gvCFG, 72, EVENT_COMMIT, 0, 0, &result);
    run_for(2.5);
    CallCtrlCallback(gvCFG, 19, EVENT_COMMIT, 0, 0, &result);
    run_for(0.5);
    ok = shoot(gvZKL_CFG, out + "/cfg-notread.png") && ok;
    module->setFaults({});
    SetCtrlIndex(gvCFG, 72, 0);
    CallCtrlCallback(gvCFG, 72, EVENT_COMMIT, 0, 0, &result);
    run_for(1.5);
    // The Calibration page in use: channel 2 chosen, point 3 reading its AD count.
    gvChan = 2;
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 3);
    CallCtrlCallback(gvCali, CALI_TABLE, EVENT_COMMIT, 1, gvChan, &result);
    run_for(0.5);
    SetCtrlVal(gvCali, CALI_SW1 + 2, 1);
    CallCtrlCallback(gvCali, CALI_SW1 + 2, EVENT_COMMIT, 0, 0, &result);
    run_for(2.0);
    ok = shoot(gvZKL_CFG, out + "/cfg-cali.png") && ok;
    CallCtrlCallback(gvCali, CALI_LEAVE, EVENT_COMMIT, 0, 0, &result);
    CallMenuCallback(gvMenu_CFG, CFG_MENU_CONTENTS);
    run_for(0.3);
    ok = shoot_help(out + "/help-en.png") && ok;

    // The same panels in both Chinese languages, chosen as a user does on the menu bar; the
    // communication panel stays as it is.
    for (const auto& [item, tag] :
         {std::pair{CFG_MENU_TRAD_CHINESE, "tc"}, std::pair{CFG_MENU_SIMP_CHINESE, "sc"}}) {
        CallMenuCallback(gvMenu_CFG, item);
        run_for(0.3);
        const std::string t = std::string("-") + tag + ".png";
        ok = shoot(gvZKL_PVM, out + "/pvm" + t) && ok;
        for (int page = 0; page < 4; ++page) {
            SetActiveTabPage(gvZKL_CFG, CFG_TAB, page);
            run_for(0.2);
            ok = shoot(gvZKL_CFG, out + "/cfg-" + std::to_string(page) + t) && ok;
        }
        ok = shoot(gvCommu, out + "/commu" + t) && ok;
    }
    CallMenuCallback(gvMenu_CFG, CFG_MENU_CONTENTS);
    run_for(0.3);
    ok = shoot_help(out + "/help-ch.png") && ok;
    CloseCom(9);
    Rs232SetBackend(nullptr);
    return ok ? 0 : 1;
}
