// zkl-bench-snapshot: a whole module's save and restore at 9600 bit/s over a pty to zkl-sim,
// against the sum of their transactions' floors (each the longer of its pause and its line time:
// the pause runs while the request and the answer are on the line). The transactions are taken
// from a run in process on the virtual clock. Prints a table and a verdict; not a test.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "model/registers.h"
#include "model/snapshot.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kPtyPort = 5;
constexpr int kInProcessPort = 6;
constexpr int kLine9600N81 = 4;
constexpr double kTarget = 0.02;

// The pause the snapshot code gives a request: a block 0.2 s, one or two registers 0.1 s; a
// parameter write 0.18 s, the line group's 0.2 s.
double PauseOf(const zklsim::Request& r) {
    if (r.function == 3) return r.word > 2 ? 0.2 : 0.1;
    if (r.address < 128) return 0.18;
    return r.address == REG_LINE || r.address == REG_ADDR ? 0.2 : 0.1;
}

double FloorMs(const std::vector<zklsim::Request>& requests, double charMs, double turnMs) {
    double floor = 0;
    for (const zklsim::Request& r : requests) {
        const int answer = r.function == 3 ? 5 + 2 * r.word : 8;
        floor += std::max(PauseOf(r) * 1000.0, (8 + answer) * charMs + turnMs);
    }
    return floor;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double TimeMs(const std::function<bool()>& once, int runs, int* failures) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!once()) ++*failures;
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
    }
    return Median(t);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fputs("usage: zkl-bench-snapshot [--runs N]\n", stderr);
            return 2;
        }
    }
    char dirTemplate[] = "/tmp/zkl-bench-snap-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    const std::string dir = dirTemplate;
    std::filesystem::current_path(dir);
    const std::string tty = dir + "/tty";
    const std::string file = dir + "/module.zkls";

    LineSettings line;
    zklsim::LineFromCode(kLine9600N81, &line);
    const double charMs = 1000.0 * zklsim::CharSeconds(line);
    zklsim::Config config;
    config.lineCode = kLine9600N81;
    config.thermal = false;
    config.quiet = true;
    const double turnMs = config.turnaround * 1000.0;
    if (FILE* map = std::fopen("COM_Map.txt", "w")) {
        std::fprintf(map, "COM%d=%s\nCOM%d=/in-process\n", kPtyPort, tty.c_str(), kInProcessPort);
        std::fclose(map);
    }
    std::string why;
    SnapRestoreOptions all;
    all.write_all = true;  // every settings register, whatever it holds: the whole restore

    // The transactions, in process on the virtual clock.
    ClockSetVirtual(true);
    auto module = std::make_shared<zklsim::Module>(config);
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    OpenComConfig(kInProcessPort, "COM6", 9600, 0, 8, 1, 0, 0);
    SetComTime(kInProcessPort, 1.0);
    gvCOM = kInProcessPort;
    gvID = 1;
    if (Snapshot_save(file, SNAP_ALL, nullptr, &why) != SNAP_OK) {
        std::fprintf(stderr, "zkl-bench-snapshot: in process: %s\n", why.c_str());
        return 1;
    }
    const std::vector<zklsim::Request> saveRequests = module->requests();
    Snapshot snap;
    Snapshot_read_file(file, &snap, &why);
    SnapRestoreReport rep;
    if (Snapshot_restore(snap, all, &rep) != SNAP_OK) {
        std::fprintf(stderr, "zkl-bench-snapshot: in process: %s\n", rep.why.c_str());
        return 1;
    }
    const std::vector<zklsim::Request> heard = module->requests();
    const std::vector<zklsim::Request> restoreRequests(
        heard.begin() + static_cast<long>(saveRequests.size()), heard.end());
    CloseCom(kInProcessPort);
    Rs232SetBackend(nullptr);
    ClockSetVirtual(false);

    // The same over a pty to zkl-sim, in real time.
    SimProcess sim;
    if (sim.start(ZKL_STAGE_DIR "/bin/zkl-sim", SimArgs(tty, config, zklsim::Faults()), 10.0,
                  &why) != 0 ||
        OpenComConfig(kPtyPort, "COM5", line.baudRate, line.parity, 8, line.stopBits, 0, 0) < 0) {
        std::fprintf(stderr, "zkl-bench-snapshot: %s %s\n", why.c_str(),
                     ComLastErrorText(kPtyPort).c_str());
        return 1;
    }
    SetComTime(kPtyPort, 1.0);
    gvCOM = kPtyPort;
    int failures = 0;
    const double saveMs = TimeMs(
        [&] { return Snapshot_save(file, SNAP_ALL, nullptr, &why) == SNAP_OK; }, runs, &failures);
    const double restoreMs =
        TimeMs([&] { return Snapshot_restore(snap, all, &rep) == SNAP_OK; }, 1, &failures);
    CloseCom(kPtyPort);
    sim.stop();
    std::filesystem::remove_all(dir);

    const double saveFloor = FloorMs(saveRequests, charMs, turnMs);
    const double restoreFloor = FloorMs(restoreRequests, charMs, turnMs);
    std::printf(
        "zkl-bench-snapshot: 9600 8N1 over a pty to zkl-sim; floor = sum over the "
        "transactions of max(pause, line time); target within %.0f %%\n",
        kTarget * 100);
    std::printf("%-8s %12s %10s %10s %9s  %s\n", "", "transactions", "floor ms", "median ms",
                "over", "verdict");
    bool pass = failures == 0;
    auto row = [&](const char* what, size_t n, double floor, double ms) {
        const double over = (ms - floor) / floor;
        const bool ok = over <= kTarget;
        pass = pass && ok;
        std::printf("%-8s %12zu %10.1f %10.1f %8.2f%%  %s\n", what, n, floor, ms, over * 100,
                    ok ? "PASS" : "FAIL");
    };
    row("save", saveRequests.size(), saveFloor, saveMs);
    row("restore", restoreRequests.size(), restoreFloor, restoreMs);
    if (failures) std::printf("%d runs failed\n", failures);
    std::printf("verdict: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
