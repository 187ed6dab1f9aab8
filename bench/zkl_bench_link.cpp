// zkl-bench-link: what one Modbus transaction costs beyond the time the line and the module
// need, for Mobus_RW_datas over a pty (zkl-sim) and in process, and for libmodbus's master over
// the same pty and module. Prints a table; not a test.
#include <modbus.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kPtyPort = 5;
constexpr int kInProcessPort = 6;
constexpr int kSlave = 1;
constexpr int kWarmup = 5;

struct Options {
    int iterations = 200;
    double pause = 0.01;  // seconds; the tool's callers pass 0.1 to 0.2
    int lineCode = 6;     // 38400 bit/s N81: one case waits on the line, two on the pause
    double turnaroundMs = 2.0;
    std::string sim = ZKL_STAGE_DIR "/bin/zkl-sim";
};

struct Case {
    const char* name;
    int function_code;
    int start;
    int count_or_value;
    int answerBytes;
};

const Case kCases[] = {
    {"read 1", 3, 0x1F00, 1, 7},
    {"read 32", 3, 32, 32, 69},
    {"write", 6, 0, 250, 8},
};

struct Row {
    std::string transport;
    std::string master;
    std::string caseName;
    double floorMs = 0;
    int ok = 0;
    int runs = 0;
    double medianTotalMs = 0;
    double medianOverMs = 0;
    double p99OverMs = 0;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * v.size()));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times `once` (true = a good transaction) and sets the row's statistics over `floorMs`.
Row Measure(const std::string& transport, const std::string& master, const Case& c, double floorMs,
            int iterations, const std::function<bool()>& once) {
    Row row{transport, master, c.name, floorMs};
    for (int i = 0; i < kWarmup; i++) once();
    std::vector<double> totals;
    for (int i = 0; i < iterations; i++) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool good = once();
        const auto t1 = std::chrono::steady_clock::now();
        row.runs++;
        if (!good) continue;  // a failure's time-out says nothing about the overhead
        row.ok++;
        totals.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::vector<double> over;
    for (double t : totals) over.push_back(t - floorMs);
    row.medianTotalMs = Median(totals);
    row.medianOverMs = Median(over);
    row.p99OverMs = Percentile(over, 0.99);
    return row;
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--iterations" && more) {
            o->iterations = std::atoi(argv[++i]);
        } else if (a == "--pause" && more) {
            o->pause = std::atof(argv[++i]);
        } else if (a == "--line" && more) {
            o->lineCode = std::atoi(argv[++i]);
        } else if (a == "--turnaround" && more) {
            o->turnaroundMs = std::atof(argv[++i]);
        } else if (a == "--sim" && more) {
            o->sim = argv[++i];
        } else {
            return false;
        }
    }
    return o->iterations > 0 && o->pause >= 0 && o->lineCode >= 0 && o->lineCode <= 15 &&
           o->turnaroundMs >= 0;
}

const char* kUsage =
    "usage: zkl-bench-link [--iterations N] [--pause SECONDS] [--line CODE] [--turnaround MS]\n"
    "                      [--sim PATH-TO-zkl-sim]\n"
    "defaults: 200 iterations, pause 0.01 s, line code 6 (38400 bit/s N81), turnaround 2 ms\n";

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseOptions(argc, argv, &opt)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);

    LineSettings line;
    if (!zklsim::LineFromCode(opt.lineCode, &line)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Time of one character on the line: start bit, data bits, parity bit, stop bits.
    const double charMs =
        1000.0 * (1 + line.dataBits + (line.parity ? 1 : 0) + line.stopBits) / line.baudRate;

    // A private working directory: the COM map and the record file of every transaction.
    char dirTemplate[] = "/tmp/zkl-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("zkl-bench-link: mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    std::filesystem::current_path(dir);
    const std::string tty = dir + "/tty";

    zklsim::Config config;
    config.lineCode = opt.lineCode;
    config.turnaround = opt.turnaroundMs / 1000.0;
    config.thermal = false;
    SimProcess sim;
    std::string error;
    if (sim.start(opt.sim, SimArgs(tty, config, zklsim::Faults()), 10.0, &error) != 0) {
        std::fprintf(stderr, "zkl-bench-link: %s\n", error.c_str());
        return 1;
    }
    if (FILE* map = std::fopen("COM_Map.txt", "w")) {
        std::fprintf(map, "COM%d=%s\nCOM%d=/in-process\n", kPtyPort, tty.c_str(), kInProcessPort);
        std::fclose(map);
    }

    std::vector<Row> rows;
    const float pause = static_cast<float>(opt.pause);
    const double pauseMs = opt.pause * 1000.0;
    const auto answerMs = [&](const Case& c) {
        return 8 * charMs + opt.turnaroundMs + c.answerBytes * charMs;
    };
    // The pause starts once the request is handed to the port, so it runs while the request
    // is on the line and the module answers: the two overlap.
    const auto pausedFloor = [&](const Case& c) { return std::max(pauseMs, answerMs(c)); };
    int values[32];

    // Mobus_RW_datas over the pty.
    auto runOurs = [&](const char* transport, int port) {
        if (OpenComConfig(port, ("COM" + std::to_string(port)).c_str(), line.baudRate, line.parity,
                          8, line.stopBits, 0, 0) < 0 ||
            SetComTime(port, 1.0) < 0) {
            std::fprintf(stderr, "zkl-bench-link: open COM%d: %s\n", port,
                         ComLastErrorText(port).c_str());
            return false;
        }
        gvCOM = port;
        for (const Case& c : kCases)
            rows.push_back(
                Measure(transport, "Mobus_RW_datas", c, pausedFloor(c), opt.iterations, [&] {
                    return Mobus_RW_datas(kSlave, c.function_code, c.start, c.count_or_value, pause,
                                          values) == 1;
                }));
        CloseCom(port);
        return true;
    };
    if (!runOurs("pty", kPtyPort)) return 1;

    // libmodbus's master over the same pty and module.
    modbus_t* ctx =
        modbus_new_rtu(tty.c_str(), static_cast<int>(line.baudRate),
                       line.parity == 0 ? 'N' : (line.parity == 1 ? 'O' : 'E'), 8, line.stopBits);
    if (!ctx || modbus_set_slave(ctx, kSlave) != 0 || modbus_set_response_timeout(ctx, 1, 0) != 0 ||
        modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "zkl-bench-link: libmodbus on %s: %s\n", tty.c_str(),
                     modbus_strerror(errno));
        if (ctx) modbus_free(ctx);
        return 1;
    }
    uint16_t regs[32];
    uint8_t answer[MODBUS_RTU_MAX_ADU_LENGTH];
    for (const Case& c : kCases) {
        // The same pause as the tool's: send, sleep, then collect the answer.
        rows.push_back(Measure("pty", "libmodbus +pause", c, pausedFloor(c), opt.iterations, [&] {
            const uint8_t raw[6] = {kSlave,
                                    static_cast<uint8_t>(c.function_code),
                                    static_cast<uint8_t>(c.start >> 8),
                                    static_cast<uint8_t>(c.start & 0xFF),
                                    static_cast<uint8_t>((c.count_or_value >> 8) & 0xFF),
                                    static_cast<uint8_t>(c.count_or_value & 0xFF)};
            if (modbus_send_raw_request(ctx, raw, 6) < 0) return false;
            usleep(static_cast<useconds_t>(opt.pause * 1e6));
            return modbus_receive_confirmation(ctx, answer) == c.answerBytes;
        }));
        // libmodbus's own calls: no pause, the answer is taken as soon as it is complete.
        rows.push_back(Measure("pty", "libmodbus", c, answerMs(c), opt.iterations, [&] {
            if (c.function_code == 3)
                return modbus_read_registers(ctx, c.start, c.count_or_value, regs) ==
                       c.count_or_value;
            return modbus_write_register(ctx, c.start, c.count_or_value) == 1;
        }));
    }
    modbus_close(ctx);
    modbus_free(ctx);
    sim.stop();

    // Mobus_RW_datas in process, on the real clock.
    auto module = std::make_shared<zklsim::Module>(config);
    Rs232SetBackend(zklsim::MakeInProcessBackend(module));
    if (!runOurs("in-proc", kInProcessPort)) return 1;
    Rs232SetBackend(nullptr);

    std::printf(
        "zkl-bench-link: %d iterations per row after %d warm-up; zkl-sim line code %d "
        "(%ld bit/s), turnaround %.1f ms, pause %.1f ms\n",
        opt.iterations, kWarmup, opt.lineCode, line.baudRate, opt.turnaroundMs, pauseMs);
    std::printf(
        "floor: line time = request + turnaround + answer at %.4f ms a character;\n"
        "  with a pause the floor is max(pause, line time), since the pause starts when\n"
        "  the request is handed to the port. \"libmodbus +pause\": "
        "modbus_send_raw_request,\n"
        "  usleep(pause), modbus_receive_confirmation. \"libmodbus\": "
        "modbus_read_registers /\n"
        "  modbus_write_register, no pause, floor = line time.\n\n",
        charMs);
    std::printf("%-8s %-16s %-8s %9s %11s %8s %12s %10s\n", "link", "master", "case", "floor ms",
                "median ms", "ok", "over med ms", "over p99");
    for (const Row& r : rows)
        std::printf("%-8s %-16s %-8s %9.3f %11.3f %4d/%-3d %12.3f %10.3f\n", r.transport.c_str(),
                    r.master.c_str(), r.caseName.c_str(), r.floorMs, r.medianTotalMs, r.ok, r.runs,
                    r.medianOverMs, r.p99OverMs);

    std::printf("\nratio of median overheads over the pty, Mobus_RW_datas / libmodbus +pause:");
    std::string goal;
    for (const Case& c : kCases) {
        const Row* ours = nullptr;
        const Row* theirs = nullptr;
        for (const Row& r : rows) {
            if (r.transport != "pty" || r.caseName != c.name) continue;
            if (r.master == "Mobus_RW_datas") ours = &r;
            if (r.master == "libmodbus +pause") theirs = &r;
        }
        if (!ours || !theirs) continue;
        std::printf("  %s %.2f", c.name, ours->medianOverMs / theirs->medianOverMs);
        goal += std::string("  ") + c.name + (ours->medianOverMs <= 1.0 ? " met" : " NOT met");
    }
    std::printf("\ngoal, median overhead of Mobus_RW_datas on the pty <= 1 ms:%s\n", goal.c_str());
    bool allGood = true;
    for (const Row& r : rows) allGood = allGood && r.ok == r.runs;

    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
    if (!allGood) std::fputs("zkl-bench-link: some transactions failed (see ok)\n", stderr);
    return allGood ? 0 : 1;
}
