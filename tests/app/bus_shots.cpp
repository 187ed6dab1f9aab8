// The real program against three modules that zkl-sim serves on one pty:
//   zkl-bus-shots ZKL-SIM OUTDIR
// It surveys the line from the communication panel, opens the bus view, has zkl-sim silence
// one module and revive it, opens another row in the PV monitor and from there the
// configuration panel, and comes back to the bus view, grabbing each step into OUTDIR and
// checking each row's status on the way. Exit status 0 when every step did what it should.
// Run it under Xvfb (scripts/screenshots.sh).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/CFG_nav.h"
#include "app/main.h"
#include "bus/ZKL_BUS.h"
#include "bus/ZKL_BUS_panel.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/support/test_workdir.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

// Drives the tool in its own process by calling its callbacks, while a forked zkl-sim plays the
// modules; two pipes carry commands to it and replies back, and these globals hold its process and
// the pipe ends. The simulator must be up and the port files written before the panels load, and
// each later step builds on the state the one before left. Waiting goes through run_until, which
// keeps the event loop turning so that timers go on. A failed step is remembered in ok and does
// not stop the run.
pid_t gvSim = -1;
int gvSimIn = -1;
FILE* gvSimOut = nullptr;

// True only once the child's first line starts with "zkl-sim ready"; fgets blocks until a line
// comes or the child's output ends.
bool start_sim(const std::string& exe, const std::string& link) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    gvSim = fork();
    if (gvSim == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(exe.c_str(), exe.c_str(), "--link", link.c_str(), "--module", "3", "--module",
              "8:open=2", "--module", "12", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves the parent's copied buffers and exit handlers
        // alone, and the closing pipe ends the parent's wait.
        _exit(127);
    }
    // The parent must give up its copy of out[1], or fgets would never see the end of output from
    // a child that died.
    close(in[0]);
    close(out[1]);
    gvSimIn = in[1];
    gvSimOut = fdopen(out[0], "r");
    char line[256];
    return gvSimOut && std::fgets(line, sizeof line, gvSimOut) &&
           std::strncmp(line, "zkl-sim ready", 13) == 0;
}

// Each command is answered by one line, and waiting for it keeps commands and replies in step.
// Only its arrival is checked, not its words.
bool sim_command(const std::string& command) {
    const std::string line = command + "\n";
    char reply[256];
    return write(gvSimIn, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
           std::fgets(reply, sizeof reply, gvSimOut) != nullptr;
}

void stop_sim() {
    // Guards kill as well as a second call: a pid of 0 or -1 would signal a whole group of
    // processes instead of one.
    if (gvSim <= 0) return;
    kill(gvSim, SIGTERM);
    // Collects the ended child so that it does not remain as a zombie.
    waitpid(gvSim, nullptr, 0);
    gvSim = -1;
}

template <typename Done>
bool run_until(double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        ProcessSystemEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the deadline counts a condition that came true during the last sleep.
    return done();
}

void run_for(double seconds) {
    // The condition never holds, so the full time passes with events being handled.
    run_until(seconds, [] { return false; });
}

bool shoot(int panel, const std::string& file) {
    QWidget* w = UiPanelWidget(panel);
    const bool ok = w && w->grab().save(QString::fromStdString(file));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

std::string status_of(int row) {
    std::string text;
    GetTableCellVal(gvZKL_BUS, BUS_TABLE, MakePoint(BUS_COL_STATUS, row), &text);
    return text;
}

bool check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zkl-bus-shots ZKL-SIM OUTDIR\n");
        return 2;
    }
    // Resolved against the starting directory, so a later change of directory does not move them.
    const std::string sim = std::filesystem::absolute(argv[1]).string();
    const std::string out = std::filesystem::absolute(argv[2]).string();
    InitUserInterface(argc, argv);
    TestWorkdir wd;
    const std::string link = wd.root() + "/line";
    if (!start_sim(sim, link)) {
        std::fprintf(stderr, "zkl-sim did not start\n");
        return 1;
    }
    // Ties COM9 to the simulator's link. Both files are written before the panels load and
    // Commu_initial runs, so that start-up can find them.
    wd.write("COM_Map.txt", "COM9=" + link + "\n");
    wd.write("Com_Stat_Used.txt", "9\n0\n0\n8\n1\n");
    if (Load_All_Panels() < 0) {
        std::fprintf(stderr, "%s\n", UiLastErrorText().c_str());
        stop_sim();
        return 1;
    }
    Commu_initial();
    DisplayPanel(gvCommu);
    run_for(0.3);

    bool ok = true;
    int r = 0;
    CallCtrlCallback(gvCommu, COMMU_SURVEY, EVENT_COMMIT, 0, 0, &r);
    run_for(1.0);
    // The step stands left of && here and below, so it runs even after an earlier failure; with ok
    // first, it would be skipped.
    ok = shoot(gvCommu, out + "/commu-survey-running.png") && ok;
    // The survey counts as over when its timer is off; on starts at 1, so a value never filled in
    // reads as still running.
    const auto survey_done = [] {
        int on = 1;
        GetCtrlAttribute(gvCommu, COMMU_SURVEY_TIMER, ATTR_ENABLED, &on);
        return on == 0;
    };
    ok = check(run_until(60, survey_done), "survey ends") && ok;
    ok = check(UART_Survey_Found().size() == 3, "survey finds the three modules") && ok;
    ok = shoot(gvCommu, out + "/commu-survey.png") && ok;

    CallCtrlCallback(gvCommu, COMMU_BUS_VIEW, EVENT_COMMIT, 0, 0, &r);
    // Rows count from 1 and hold the addresses 3, 8 and 12 in that order, so silencing 8 below
    // must show in row 2 alone.
    const auto all_ok = [] {
        return status_of(1) == "OK" && status_of(2) == "OK" && status_of(3) == "OK";
    };
    ok = check(run_until(15, all_ok), "bus view: three rows OK") && ok;
    run_for(1.0);
    ok = shoot(gvZKL_BUS, out + "/bus.png") && ok;

    ok = check(sim_command("silence 8"), "zkl-sim silences 8") && ok;
    ok = check(run_until(15, [] { return status_of(2) == "NG"; }), "row of 8 NG") && ok;
    ok = check(status_of(1) == "OK" && status_of(3) == "OK", "the other rows stay OK") && ok;
    run_for(3.0);
    // A second look after 3 seconds catches a neighbour that drops out only when the silent module
    // has been polled for a while.
    ok = check(status_of(1) == "OK" && status_of(3) == "OK", "and keep their cycle") && ok;
    ok = shoot(gvZKL_BUS, out + "/bus-silent.png") && ok;
    ok = check(sim_command("revive 8"), "zkl-sim revives 8") && ok;
    ok = check(run_until(60, all_ok), "row of 8 back by itself") && ok;

    // Row 3 (address 12) in the PV monitor, then the configuration panel, and back.
    CallCtrlCallback(gvZKL_BUS, BUS_TABLE, EVENT_LEFT_DOUBLE_CLICK, 3, 1, &r);
    ok = check(gvID == 12 && PanelIsVisible(gvZKL_PVM), "row 3 opens address 12") && ok;
    run_for(5.0);
    ok = shoot(gvZKL_PVM, out + "/bus-pvm.png") && ok;
    int config[2];
    // Turns the registry's id into a panel and control pair, config[0] and config[1], which the
    // callback needs.
    search_Handle_Ctrl(ID_PVM_CONFIG(1), config);
    CallCtrlCallback(config[0], config[1], EVENT_COMMIT, 0, 0, &r);
    run_for(3.0);
    ok = check(PanelIsVisible(gvZKL_CFG), "configuration panel at address 12") && ok;
    ok = shoot(gvZKL_CFG, out + "/bus-cfg.png") && ok;
    // The close event goes straight to the panel's function, as no user is there to click the
    // close box.
    ZKL_CFG_F(gvZKL_CFG, EVENT_CLOSE, nullptr, 0, 0);
    CallMenuCallback(gvMenu_PVM, 10);  // Communication
    CallCtrlCallback(gvCommu, COMMU_BUS_VIEW, EVENT_COMMIT, 0, 0, &r);
    ok = check(PanelIsVisible(gvZKL_BUS), "back to the bus view") && ok;
    run_for(4.0);
    // all_ok is called once, without waiting: after 4 seconds each row must already be back at OK,
    // address 12 included, which the other panels used meanwhile.
    ok = check(all_ok(), "bus view polling again") && ok;

    CallCtrlCallback(gvZKL_BUS, BUS_TRAFFIC, EVENT_COMMIT, 0, 0, &r);
    ok = check(PanelIsVisible(gvZKL_TRAFFIC), "traffic view open") && ok;
    // Gives the traffic view a module that does not answer, along with the two that still do.
    ok = check(sim_command("silence 12"), "zkl-sim silences 12") && ok;
    run_for(6.0);
    ok = check(Traffic_Count() > 10, "traffic view lists the line") && ok;
    ok = shoot(gvZKL_TRAFFIC, out + "/bus-traffic.png") && ok;
    ZKL_TRAFFIC_F(gvZKL_TRAFFIC, EVENT_CLOSE, nullptr, 0, 0);

    stop_sim();
    std::printf("%s\n", ok ? "all steps passed" : "SOME STEPS FAILED");
    return ok ? 0 : 1;
}
