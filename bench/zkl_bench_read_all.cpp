// zkl-bench-read-all: the Parameters page's Read all tick (three version reads, the channel's
// DP, its 32-register block, the fields and "R_Paras_list.txt") timed against its protocol
// floor, over a pty to zkl-sim and in process, beside the same five reads made with libmodbus
// over the same pty. Prints a table; not a test.
#include <modbus.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "modbus/Modbus.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"
#include "uart/UART.h"

namespace {

// Each port number gets its own entry in the COM_Map.txt that main writes, so the pty rows and the
// in-process rows can be opened in turn without rewriting the map.
constexpr int kPtyPort = 5;
constexpr int kInProcessPort = 6;
constexpr int kSlave = 1;
constexpr int kWarmup = 2;
// One line code feeds both the floor arithmetic and the simulator's configuration, so the two
// can't drift apart.
constexpr int kLine9600N81 = 4;
constexpr int kChannel = 2;

// The tick's five reads: start register, count, pause, answer length.
struct Read {
    // answerBytes is 5 + 2 * count: address, function, byte count and a two-byte CRC around the
    // registers. One register gives 7, 32 give 69.
    int start, count;
    double pause;
    int answerBytes;
};
// For channel 2 the last two rows start at registers 50 and 32. The libmodbus rows replay this
// table and the floors are summed from it, so it has to match what the page's tick really reads,
// pauses included.
const Read kReads[] = {
    {0x1F00, 1, 0.1, 7},
    {200, 1, 0.1, 7},
    {203, 1, 0.1, 7},
    {32 * (kChannel - 1) + 18, 1, 0.2, 7},
    {32 * (kChannel - 1), 32, 0.2, 69},
};
constexpr int kTransactions = sizeof kReads / sizeof kReads[0];

// ok counts the good runs among runs. The median and maximum cover the good runs alone and are NAN
// when there were none.
struct Row {
    std::string link, master;
    double floorMs = 0;
    int ok = 0, runs = 0;
    double medianMs = 0, maxMs = 0;
};

// Takes its argument by value because it sorts it. An even count averages the middle two: 1, 2, 3,
// 10 gives 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Row Measure(const std::string& link, const std::string& master, double floorMs, int iterations,
            const std::function<bool()>& once) {
    Row row{link, master, floorMs};
    // Warm-up results are dropped, failures included.
    for (int i = 0; i < kWarmup; i++) once();
    std::vector<double> times;
    for (int i = 0; i < iterations; i++) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool good = once();
        const auto t1 = std::chrono::steady_clock::now();
        row.runs++;
        // A failed run still counts in runs, but its time is left out: an early failure would
        // otherwise pull the median down.
        if (!good) continue;
        row.ok++;
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    row.medianMs = Median(times);
    row.maxMs = times.empty() ? NAN : *std::max_element(times.begin(), times.end());
    return row;
}

// One Read all as the page does it: the press queues it, the timer's tick performs it.
bool ReadAllTick() {
    int result = 0;
    CallCtrlCallback(gvCFG, 18, EVENT_COMMIT, 0, 0, &result);
    CallCtrlCallback(gvCFG, CFG_PAGE_RW_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
    std::string status;
    GetCtrlVal(gvCFG, CFG_PAGE_STATUS, &status);
    return status == "Read OK";
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = 15;
    std::string simExe = ZKL_STAGE_DIR "/bin/zkl-sim";
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--iterations" && i + 1 < argc) {
            iterations = std::atoi(argv[++i]);
        } else if (a == "--sim" && i + 1 < argc) {
            simExe = argv[++i];
        } else {
            std::fputs("usage: zkl-bench-read-all [--iterations N] [--sim PATH-TO-zkl-sim]\n",
                       stderr);
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so that ends here too.
    if (iterations <= 0) return 2;
    // Qt chooses its platform plugin when the application object is created, so this comes before
    // the user interface is initialised. The final 0 keeps a value the user has already set.
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitUserInterface(argc, argv);

    // A private installation: bin/ as the working directory, the panel files in ui/.
    char dirTemplate[] = "/tmp/zkl-bench-XXXXXX";
    // mkdtemp replaces the X's in place, which is why the template is a writable array and dir is
    // taken from it afterwards.
    if (!mkdtemp(dirTemplate)) {
        std::perror("zkl-bench-read-all: mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    std::error_code ec;
    std::filesystem::create_directories(dir + "/bin");
    std::filesystem::copy(ZKL_STAGE_DIR "/ui", dir + "/ui", ec);
    if (ec) {
        std::fprintf(stderr, "zkl-bench-read-all: copy the panels: %s\n", ec.message().c_str());
        return 1;
    }
    std::filesystem::current_path(dir + "/bin");
    if (Load_All_Panels() < 0) {
        std::fprintf(stderr, "zkl-bench-read-all: %s\n", UiLastErrorText().c_str());
        return 1;
    }
    // Has to agree with the channel used in kReads, or the floor would describe other registers.
    gvChan = kChannel;

    LineSettings line;
    zklsim::LineFromCode(kLine9600N81, &line);
    // Start bit, data bits, optional parity bit and stop bits: N81 makes 10 bits, or about 1.04 ms
    // at 9600 bit/s.
    const double charMs =
        1000.0 * (1 + line.dataBits + (line.parity ? 1 : 0) + line.stopBits) / line.baudRate;
    zklsim::Config config;
    config.lineCode = kLine9600N81;
    config.thermal = false;
    const double turnaroundMs = config.turnaround * 1000.0;

    // Per transaction the pause runs while the request is on the line and the module answers,
    // so its floor is the longer of the pause and the line time.
    double floorMs = 0, sumMs = 0, wireMs = 0;
    for (const Read& r : kReads) {
        // The 8 is the request's length with its CRC. A one-register read moves 15 characters,
        // about 15.6 ms, and the 32-register read 77, about 80.2 ms, each plus the turnaround.
        // With a short turnaround the pauses win, and the floor is 3 x 100 + 2 x 200 = 700 ms.
        const double lineMs = (8 + r.answerBytes) * charMs + turnaroundMs;
        floorMs += std::max(r.pause * 1000.0, lineMs);
        sumMs += r.pause * 1000.0 + lineMs;
        wireMs += lineMs;
    }

    const std::string tty = dir + "/tty";
    SimProcess sim;
    std::string error;
    // The simulator has to be running before COM5 is opened, since the map points that port at its
    // tty.
    if (sim.start(simExe, SimArgs(tty, config, zklsim::Faults()), 10.0, &error) != 0) {
        std::fprintf(stderr, "zkl-bench-read-all: %s\n", error.c_str());
        return 1;
    }
    if (FILE* map = std::fopen("COM_Map.txt", "w")) {
        std::fprintf(map, "COM%d=%s\nCOM%d=/in-process\n", kPtyPort, tty.c_str(), kInProcessPort);
        std::fclose(map);
    }

    std::vector<Row> rows;
    auto runOurs = [&](const char* link, int port) {
        if (OpenComConfig(port, ("COM" + std::to_string(port)).c_str(), line.baudRate, line.parity,
                          8, line.stopBits, 0, 0) < 0 ||
            SetComTime(port, 1.0) < 0) {
            std::fprintf(stderr, "zkl-bench-read-all: open COM%d: %s\n", port,
                         ComLastErrorText(port).c_str());
            return false;
        }
        // The tick takes its port and module address from these globals, so they are set before
        // Measure runs it.
        gvCOM = port;
        gvID = kSlave;
        rows.push_back(Measure(link, "Read all tick", floorMs, iterations, ReadAllTick));
        // Frees the tty for libmodbus, and lets the in-process port be opened a second time for
        // the virtual row.
        CloseCom(port);
        return true;
    };
    if (!runOurs("pty", kPtyPort)) return 1;

    modbus_t* ctx =
        modbus_new_rtu(tty.c_str(), static_cast<int>(line.baudRate), 'N', 8, line.stopBits);
    // The null test comes first because the later calls need a context. The one-second response
    // time-out equals the one runOurs sets.
    if (!ctx || modbus_set_slave(ctx, kSlave) != 0 || modbus_set_response_timeout(ctx, 1, 0) != 0 ||
        modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "zkl-bench-read-all: libmodbus on %s: %s\n", tty.c_str(),
                     modbus_strerror(errno));
        if (ctx) modbus_free(ctx);
        return 1;
    }
    uint16_t regs[32];
    uint8_t answer[MODBUS_RTU_MAX_ADU_LENGTH];
    // The same five reads with the same pauses: send, sleep, collect.
    rows.push_back(Measure("pty", "libmodbus +pause", floorMs, iterations, [&] {
        for (const Read& r : kReads) {
            // Six bytes without a CRC: libmodbus appends it, making the 8 counted in the floor.
            // Register 0x1F00 splits into 0x1F and 0x00; the count's high byte can be 0 because no
            // read exceeds 32.
            const uint8_t raw[6] = {kSlave,
                                    3,
                                    static_cast<uint8_t>(r.start >> 8),
                                    static_cast<uint8_t>(r.start & 0xFF),
                                    0,
                                    static_cast<uint8_t>(r.count)};
            if (modbus_send_raw_request(ctx, raw, 6) < 0) return false;
            usleep(static_cast<useconds_t>(r.pause * 1e6));
            // For RTU the returned length covers the whole answer, CRC included, so it compares
            // directly with answerBytes.
            if (modbus_receive_confirmation(ctx, answer) != r.answerBytes) return false;
        }
        return true;
    }));
    // libmodbus's own reads take each answer as soon as it is complete: the line time alone.
    rows.push_back(Measure("pty", "libmodbus", wireMs, iterations, [&] {
        for (const Read& r : kReads)
            if (modbus_read_registers(ctx, r.start, r.count, regs) != r.count) return false;
        return true;
    }));
    modbus_close(ctx);
    modbus_free(ctx);
    sim.stop();

    auto module = std::make_shared<zklsim::Module>(config);
    // Swapped while no port is open. The pty rows come before this because they need the real
    // serial port.
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    if (!runOurs("in-proc", kInProcessPort)) return 1;
    // On the virtual clock the pauses and the line take no time: what is left is the tick's own
    // processing (requests, answers, fields, log files).
    ClockSetVirtual(true);
    if (!runOurs("virtual", kInProcessPort)) return 1;
    ClockSetVirtual(false);
    Rs232SetBackend(nullptr);

    std::printf(
        "zkl-bench-read-all: %d runs per row after %d warm-up; 9600 bit/s N81 (%.4f ms a "
        "character), turnaround %.1f ms; channel %d\n"
        "floor: per read max(pause, line time), summed over the %d reads = %.1f ms\n"
        "  (pauses 3 x 100 + 2 x 200 ms; line time %.1f ms in all; pauses plus line time end "
        "to end would be %.1f ms)\n"
        "\"libmodbus +pause\": the same reads, send + usleep(pause) + receive; \"libmodbus\": "
        "modbus_read_registers, no pause, floor = line time; \"virtual\": in process on the "
        "virtual clock, the tick's processing alone\n\n",
        iterations, kWarmup, charMs, turnaroundMs, kChannel, kTransactions, floorMs, wireMs, sumMs);
    std::printf("%-8s %-17s %9s %10s %8s %10s %14s %8s\n", "link", "master", "floor ms",
                "median ms", "max ms", "ok", "over/read ms", "goal");
    bool allGood = true;
    for (const Row& r : rows) {
        const bool virtualClock = r.link == "virtual";
        const double floor = virtualClock ? 0.0 : r.floorMs;
        // The excess is shared over the five reads: a median of 703.5 ms over a floor of 700 gives
        // 0.7 ms a read, within the goal of 1.0. A NAN median fails the comparison and prints "NOT
        // met".
        const double perRead = (r.medianMs - floor) / kTransactions;
        std::printf("%-8s %-17s %9.1f %10.1f %8.1f %6d/%-3d %14.3f %8s\n", r.link.c_str(),
                    r.master.c_str(), floor, r.medianMs, r.maxMs, r.ok, r.runs, perRead,
                    virtualClock ? "-" : (perRead <= 1.0 ? "met" : "NOT met"));
        // Only failed runs change the exit code; a missed goal is just printed.
        allGood = allGood && r.ok == r.runs;
    }
    // Leaves the directory before deleting it. Passing ec keeps a failed clean-up from throwing.
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
    if (!allGood) std::fputs("zkl-bench-read-all: some runs failed (see ok)\n", stderr);
    return allGood ? 0 : 1;
}
