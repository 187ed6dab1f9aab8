// zkl-soak-pvm: a day of PV polling with PV logging and the live trend, in process on the
// virtual clock: the real PV monitor panel, its timer callback and the simulated module. Samples
// the resident memory, open files and timers every ten minutes of polling and says whether they
// stay flat once the trend window is full (growth at most 1 MB). Not a test: prints its figures
// and a verdict; exit code 1 when the verdict is FAIL.
//   zkl-soak-pvm [--hours H] [--keep-records DIR]   (24 h unless told; DIR gets the records)
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main.h"
#include "modbus/Modbus.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "platform/widgets.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "sim/zkl_sim.h"
#include "uart/UART.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPort = 3;
constexpr double kSampleSeconds = 600.0;
constexpr long kLimitKb = 1024;

long rss_kb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int open_files() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n - 1;  // the listing's own descriptor
}

// Timer controls of all panels and how many of them run, plus every Qt object the panels hold
// (chart series, items): a count that grows is a leak even when the memory figure hides it.
void timers(int* all, int* active, int* objects) {
    *all = *active = *objects = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        for (ZTimer* t : w->findChildren<ZTimer*>()) {
            ++*all;
            *active += t->timerEnabled();
        }
        *objects += 1 + static_cast<int>(w->findChildren<QObject*>().size());
    }
}

// A fresh simulated module behind the port. The simulator keeps a log of every request it
// served; swapping it every sample keeps that log, which is no part of the tool, out of the
// figure.
std::shared_ptr<zklsim::Module> plug_module() {
    zklsim::Config config;
    auto module = std::make_shared<zklsim::Module>(config);
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    CloseCom(kPort);
    if (OpenComConfig(kPort, "COM3", 9600, 0, 8, 1, 0, 0) < 0 || SetComTime(kPort, 1.0) < 0) {
        std::fprintf(stderr, "zkl-soak-pvm: cannot open the simulated port: %s\n",
                     ComLastErrorText(kPort).c_str());
        std::exit(2);
    }
    return module;
}

void set_wall_clock(const QDateTime& start, double elapsed) {
    const QDateTime now = start.addSecs(static_cast<qint64>(elapsed));
    UiSetFixedDateTime(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                       now.time().minute(), now.time().second());
}

}  // namespace

int main(int argc, char** argv) {
    double hours = 24;
    std::string keep;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--hours") == 0 && i + 1 < argc) {
            hours = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--keep-records") == 0 && i + 1 < argc) {
            keep = fs::absolute(argv[++i]).string();
        } else {
            std::fprintf(stderr, "usage: zkl-soak-pvm [--hours H] [--keep-records DIR]\n");
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // A private installation tree: bin/ (working directory), ui/, Record/.
    char templ[] = "/tmp/zkl-soak-XXXXXX";
    if (!mkdtemp(templ)) return 2;
    const fs::path root = templ;
    for (const char* sub : {"bin", "ui", "Record"}) fs::create_directories(root / sub);
    for (const auto& e : fs::directory_iterator(fs::path(ZKL_SOURCE_DIR) / "ui"))
        fs::copy_file(e.path(), root / "ui" / e.path().filename());
    fs::current_path(root / "bin");
    std::ofstream("COM_Map.txt") << "COM3=/sim\n";

    InitUserInterface(argc, argv);
    UiSetPopupHandler([](const std::string&, const std::string&) {});
    ClockSetVirtual(true);
    plug_module();
    gvCOM = kPort;
    gvID = 1;
    if (Load_All_Panels() < 0) return 2;
    DisplayPanel(gvZKL_PVM);
    gvlog_On = 1;
    SetMenuBarAttribute(gvMenu_PVM, PVM_MENU_PV_LOG, ATTR_CHECKED, 1);
    auto* chart = qobject_cast<ZStripChart*>(UiControlObject(gvZKL_PVM, PVM_TREND));
    const double window = chart ? chart->span() : 600.0;

    const QDateTime start(QDate(2026, 1, 5), QTime(8, 0, 0));
    const double t0 = ClockNow();
    const double end = hours * 3600.0;
    double next_sample = 0;
    long base_rss = -1, max_rss = 0, first_rss = rss_kb();
    int base_fds = -1, max_fds = 0, base_timers = -1, max_timers = 0;
    int base_objects = -1, max_objects = 0;
    long ticks = 0, good = 0;
    const auto real_start = std::chrono::steady_clock::now();
    std::printf("%8s %10s %9s %6s %7s %8s %7s\n", "hours", "ticks", "RSS kB", "files", "timers",
                "objects", "points");
    for (;;) {
        const double elapsed = ClockNow() - t0;
        if (elapsed >= next_sample) {
            if (next_sample > 0) plug_module();
            ProcessSystemEvents();
            const long rss = rss_kb();
            const int fds = open_files();
            int all = 0, active = 0, objects = 0;
            timers(&all, &active, &objects);
            int points = 0;
            for (int t = 0; chart && t < 4; t++) points += chart->pointCount(t);
            if (std::fmod(next_sample, 3600.0) < 1 || elapsed >= end)
                std::printf("%8.2f %10ld %9ld %6d %4d/%-2d %8d %7d\n", elapsed / 3600.0, ticks, rss,
                            fds, active, all, objects, points);
            // The trend holds its full window from here on: what grows after this is a leak.
            if (base_rss < 0 && elapsed >= window + kSampleSeconds) {
                base_rss = rss;
                base_fds = fds;
                base_timers = all;
                base_objects = objects;
            }
            if (base_rss >= 0) {
                max_rss = std::max(max_rss, rss);
                max_fds = std::max(max_fds, fds);
                max_timers = std::max(max_timers, all);
                max_objects = std::max(max_objects, objects);
            }
            next_sample += kSampleSeconds;
            if (elapsed >= end) break;
        }
        set_wall_clock(start, elapsed);
        int result = 0;
        CallCtrlCallback(gvZKL_PVM, PVM_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
        // Paints and deferred deletes, as the event loop runs them; painting the chart after
        // every tick would take most of the run for nothing the figures show.
        if (++ticks % 16 == 0) ProcessSystemEvents();
        double interval = 0;
        GetCtrlAttribute(gvZKL_PVM, PVM_TIMER, ATTR_INTERVAL, &interval);
        good += interval < 1.0;
        ClockAdvance(interval > 0 ? interval : 1.0);
    }
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - real_start).count();
    int records = 0;
    for (const auto& e : fs::directory_iterator(root / "Record")) records += e.is_regular_file();

    const long growth = max_rss - base_rss;
    const bool pass = base_rss >= 0 && growth <= kLimitKb && max_fds <= base_fds &&
                      max_timers <= base_timers && max_objects <= base_objects && good == ticks;
    std::printf("\n%.1f h of polling: %ld ticks (%ld good), %d record files, %.1f s real time\n",
                hours, ticks, good, records, real);
    std::printf(
        "RSS at start %ld kB, when the %.0f s trend window was full %ld kB, highest after "
        "%ld kB\n",
        first_rss, window, base_rss, max_rss);
    std::printf(
        "growth after the trend window was full: %ld kB (limit %ld kB); open files %d -> "
        "%d; timers %d -> %d; Qt objects %d -> %d\n",
        growth, kLimitKb, base_fds, max_fds, base_timers, max_timers, base_objects, max_objects);
    std::printf("verdict: %s\n", pass ? "PASS" : "FAIL");

    CloseCom(kPort);
    std::error_code ec;
    if (!keep.empty()) {
        fs::create_directories(keep, ec);
        fs::copy(root / "Record", keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
        std::printf("record files copied to %s%s\n", keep.c_str(), ec ? " (failed)" : "");
    }
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
    return pass ? 0 : 1;
}
