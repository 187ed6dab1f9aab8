// zkl-bench-link: what one Modbus transaction costs beyond the time the pause, the line and the
// module need, for Mobus_RW_datas and for libmodbus's master doing the same exchange (send,
// the same pause, collect the answer), over ptys served by zkl-sim. The two masters take turns
// transaction by transaction, so drift of a shared machine falls on both alike; each has a
// simulator of its own, and they swap simulators half-way. Prints a table and a verdict for
// each goal; not a test. With --tcp a third master takes turns with them: Mobus_RW_datas
// over a TCP connection to a zkl-sim --tcp, the way a serial device server is reached.
#include <fcntl.h>
#include <modbus.h>
#include <termios.h>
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
#include <random>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kPort = 5;
constexpr int kInProcessPort = 6;
constexpr int kTcpPort = 7;
constexpr int kSlave = 1;
constexpr int kWarmup = 3;
// Goals: the median overhead of Mobus_RW_datas, and its ratio to libmodbus's.
constexpr double kGoalOverheadMs = 1.0;
constexpr double kGoalRatio = 1.0;
// Goal with --tcp: the overhead over local TCP at most this much above the same over a pty, in
// the median and at the 99th percentile.
constexpr double kGoalTcpMs = 0.5;

struct Options {
    int iterations = 60;
    std::vector<double> pauses;  // seconds; default the tool's own 0.1 and 0.2
    std::vector<int> lines;      // line codes; default 4 (9600 bit/s N81), the tool's usual
    double turnaroundMs = 2.0;
    bool inProcess = false;
    bool requiredWork = false;  // a third master: libmodbus plus the tool's flushes and record
    bool tcp = false;           // a third master: Mobus_RW_datas over TCP
    std::string sim = ZKL_STAGE_DIR "/bin/zkl-sim";
};

// One request to time, in the form both masters need it.
struct Case {
    const char* name;
    int function_code;
    int start;
    // Register count for function 3, the value to store for function 6; both sit in the same two
    // bytes of the request.
    int count_or_value;
    // Whole RTU answer with address, function and CRC. A read returns 5 bytes plus 2 per register:
    // 7 for one, 5 + 64 = 69 for 32. A write is echoed in 8. The floor is computed from it, and
    // libmodbus's answer is checked against it.
    int answerBytes;
};

const Case kCases[] = {
    {"read 1", 3, 0x1F00, 1, 7},
    {"read 32", 3, 32, 32, 69},
    {"write", 6, 0, 250, 8},
};

// Nearest-rank percentile; the vector comes by value because it is sorted here. For 60 values and
// p = 0.99 the rank is ceil(59.4) = 60, so the largest value is returned: with few transactions
// the p99 column is simply the worst one. The bounds keep p = 0 and p = 1 inside the vector, and
// no values give NAN.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * v.size()));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// The mean of the two middle values for an even count: elements 29 and 30 of 60. NAN for no
// values, which makes every later goal comparison false.
double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Overheads over the floor of the good transactions of one master in one row.
struct Sample {
    // One entry per good transaction, so its size equals ok. An entry is negative when a call
    // ended before the computed floor.
    std::vector<double> overMs;
    int runs = 0;
    int ok = 0;
};

// Runs `once` and adds its overhead over `floorMs` when it was a good transaction: a failure's
// time-out says nothing about the overhead.
void TimeOne(Sample* s, double floorMs, const std::function<bool()>& once) {
    // The steady clock is used because an adjustment of the system time during a run would
    // otherwise show up as overhead.
    const auto t0 = std::chrono::steady_clock::now();
    const bool good = once();
    const auto t1 = std::chrono::steady_clock::now();
    // Counted before the result is looked at, so a failure shows as ok below runs and disqualifies
    // the row in the summary.
    s->runs++;
    if (!good) return;
    s->ok++;
    s->overMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() - floorMs);
}

// 95 % interval of the ratio of medians, by resampling each master's overheads (fixed seed, so
// a run can be repeated exactly).
void RatioInterval(const std::vector<double>& a, const std::vector<double>& b, double* lo,
                   double* hi) {
    *lo = *hi = NAN;
    // Fewer than five good values on either side leave both limits at NAN.
    if (a.size() < 5 || b.size() < 5) return;
    std::mt19937 rng(12345);
    std::vector<double> ratios, ra(a.size()), rb(b.size());
    // Each round draws, with replacement, as many values as each master had and notes the ratio of
    // the two medians. Of the 1000 sorted ratios, the 25th and the 975th become the limits.
    for (int k = 0; k < 1000; k++) {
        std::uniform_int_distribution<size_t> pa(0, a.size() - 1), pb(0, b.size() - 1);
        for (double& x : ra) x = a[pa(rng)];
        for (double& x : rb) x = b[pb(rng)];
        ratios.push_back(Median(ra) / Median(rb));
    }
    *lo = Percentile(ratios, 0.025);
    *hi = Percentile(ratios, 0.975);
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--iterations" && more) {
            o->iterations = std::atoi(argv[++i]);
        } else if (a == "--pause" && more) {
            o->pauses.push_back(std::atof(argv[++i]));
        } else if (a == "--line" && more) {
            o->lines.push_back(std::atoi(argv[++i]));
        } else if (a == "--turnaround" && more) {
            o->turnaroundMs = std::atof(argv[++i]);
        } else if (a == "--required-work") {
            o->requiredWork = true;
        } else if (a == "--tcp") {
            o->tcp = true;
        } else if (a == "--in-process") {
            o->inProcess = true;
        } else if (a == "--sim" && more) {
            o->sim = argv[++i];
        } else {
            return false;
        }
    }
    if (o->pauses.empty()) o->pauses = {0.1, 0.2};
    if (o->lines.empty()) o->lines = {4};
    for (double p : o->pauses)
        if (!(p >= 0)) return false;
    for (int l : o->lines)
        if (l < 0 || l > 15) return false;
    return o->iterations >= 2 && o->turnaroundMs >= 0;
}

const char* kUsage =
    "usage: zkl-bench-link [--iterations N] [--pause SECONDS]... [--line CODE]...\n"
    "                      [--turnaround MS] [--in-process] [--tcp] [--sim PATH-TO-zkl-sim]\n"
    "defaults: 60 transactions of each master per row, pauses 0.1 s and 0.2 s (the tool's\n"
    "own), line code 4 (9600 bit/s N81; 6 is 38400, 7 is 115200), turnaround 2 ms.\n"
    "--in-process adds rows of Mobus_RW_datas on the in-process module (real clock).\n"
    "--required-work adds a third master taking turns with the two: libmodbus that also flushes\n"
    "both queues before the request and rewrites a record file of the same size after the\n"
    "answer, the work the tool must do that libmodbus does not.\n"
    "--tcp adds a third master taking turns with the two: Mobus_RW_datas over a TCP connection\n"
    "to zkl-sim --tcp on 127.0.0.1 (COM7=tcp://127.0.0.1:PORT), against the same over the pty.\n";

struct Row {
    int lineCode;
    long baud;
    double pauseMs;
    const char* caseName;
    double floorMs;
    Sample ours, theirs, theirsPlus, oursTcp;
};

// A row with nothing timed yet. The pause starts once the request is handed to the port, so it
// runs while the request is on the line and the module answers: its floor is the longer of the two.
Row empty_row(int lineCode, long baud, double pause, const Case& c, double charMs,
              const Options& opt) {
    const double lineMs = (8 + c.answerBytes) * charMs + opt.turnaroundMs;
    return Row{lineCode, baud, pause * 1000.0, c.name, std::max(pause * 1000.0, lineMs), {}, {},
               {},       {}};
}

// One libmodbus master on one pty.
struct LibModbus {
    // Owned here; null whenever nothing is open.
    modbus_t* ctx = nullptr;
    bool open(const std::string& tty, const LineSettings& line) {
        // Lets the same object be opened again for the next half without leaking the previous
        // context.
        close();
        ctx = modbus_new_rtu(tty.c_str(), static_cast<int>(line.baudRate),
                             line.parity == 0 ? 'N' : (line.parity == 1 ? 'O' : 'E'), 8,
                             line.stopBits);
        // The steps run in this order and stop at the first failure. The response time-out of 1 s
        // equals the one OpenOurs sets, so both masters wait equally long for a lost answer.
        if (!ctx || modbus_set_slave(ctx, kSlave) != 0 ||
            modbus_set_response_timeout(ctx, 1, 0) != 0 || modbus_connect(ctx) != 0) {
            std::fprintf(stderr, "zkl-bench-link: libmodbus on %s: %s\n", tty.c_str(),
                         modbus_strerror(errno));
            close();
            return false;
        }
        return true;
    }
    void close() {
        if (!ctx) return;
        modbus_close(ctx);
        modbus_free(ctx);
        // Makes a second close, or the destructor after an explicit close, do nothing.
        ctx = nullptr;
    }
    ~LibModbus() { close(); }
};

// The port name is looked up in the COM map, so WriteComMap must have run before this is called.
bool OpenOurs(int port, const LineSettings& line) {
    if (OpenComConfig(port, ("COM" + std::to_string(port)).c_str(), line.baudRate, line.parity, 8,
                      line.stopBits, 0, 0) < 0 ||
        SetComTime(port, 1.0) < 0) {
        std::fprintf(stderr, "zkl-bench-link: open COM%d: %s\n", port,
                     ComLastErrorText(port).c_str());
        return false;
    }
    // Set only once the port is open. Mobus_RW_datas has no port argument and gets its port
    // through this global.
    gvCOM = port;
    return true;
}

void WriteComMap(const std::string& tty, int tcpPort) {
    if (FILE* map = std::fopen("COM_Map.txt", "w")) {
        std::fprintf(map, "COM%d=%s\nCOM%d=/in-process\n", kPort, tty.c_str(), kInProcessPort);
        if (tcpPort > 0) std::fprintf(map, "COM%d=tcp://127.0.0.1:%d\n", kTcpPort, tcpPort);
        std::fclose(map);
    }
}

// The 1-, 5- and 15-minute load averages, for the header: figures of a shared machine are only
// comparable with the load they were taken at.
std::string LoadText() {
    double load[3];
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

const char* Verdict(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseOptions(argc, argv, &opt)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);

    // A private working directory: the COM map and the record file of every transaction.
    char dirTemplate[] = "/tmp/zkl-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("zkl-bench-link: mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    std::filesystem::current_path(dir);
    const std::string loadBefore = LoadText();

    std::vector<Row> rows;
    std::vector<Row> inProcRows;
    int values[32];
    bool started = true;
    for (int lineCode : opt.lines) {
        LineSettings line;
        if (!zklsim::LineFromCode(lineCode, &line)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const double charMs = 1000.0 * zklsim::CharSeconds(line);
        zklsim::Config config;
        config.lineCode = lineCode;
        config.turnaround = opt.turnaroundMs / 1000.0;
        config.thermal = false;
        // Two simulators, one for each master; they swap half-way through every row.
        const std::string tty[2] = {dir + "/ttyA", dir + "/ttyB"};
        SimProcess sims[2];
        std::string error;
        for (int k = 0; k < 2 && started; k++)
            if (sims[k].start(opt.sim, SimArgs(tty[k], config, zklsim::Faults()), 10.0, &error) !=
                0) {
                std::fprintf(stderr, "zkl-bench-link: %s\n", error.c_str());
                started = false;
            }
        SimProcess tcpSim;
        if (started && opt.tcp &&
            tcpSim.start(opt.sim, SimTcpArgs(0, config, zklsim::Faults()), 10.0, &error) != 0) {
            std::fprintf(stderr, "zkl-bench-link: %s\n", error.c_str());
            started = false;
        }
        if (!started) break;
        LibModbus lib;
        uint8_t answer[MODBUS_RTU_MAX_ADU_LENGTH];

        for (double pause : opt.pauses) {
            const float pauseArg = static_cast<float>(pause);
            for (const Case& c : kCases) {
                Row row = empty_row(lineCode, line.baudRate, pause, c, charMs, opt);
                auto ours_on = [&](int port) {
                    gvCOM = port;
                    return Mobus_RW_datas(kSlave, c.function_code, c.start, c.count_or_value,
                                          pauseArg, values) == 1;
                };
                auto ours = [&] { return ours_on(kPort); };
                auto oursTcp = [&] { return ours_on(kTcpPort); };
                // libmodbus's master with the same pause: send, sleep, collect the answer.
                auto theirs = [&] {
                    const uint8_t raw[6] = {kSlave,
                                            static_cast<uint8_t>(c.function_code),
                                            static_cast<uint8_t>(c.start >> 8),
                                            static_cast<uint8_t>(c.start & 0xFF),
                                            static_cast<uint8_t>((c.count_or_value >> 8) & 0xFF),
                                            static_cast<uint8_t>(c.count_or_value & 0xFF)};
                    if (modbus_send_raw_request(lib.ctx, raw, 6) < 0) return false;
                    usleep(static_cast<useconds_t>(pause * 1e6));
                    return modbus_receive_confirmation(lib.ctx, answer) == c.answerBytes;
                };
                // The same, plus the two flushes and a record rewrite of the tool's size.
                const std::string recordText(84 + 3 * c.answerBytes, 'x');
                auto theirsPlus = [&] {
                    const int fd = modbus_get_socket(lib.ctx);
                    if (tcflush(fd, TCOFLUSH) != 0 || tcflush(fd, TCIFLUSH) != 0) return false;
                    const bool good = theirs();
                    const int rec = ::open("libmodbus record.txt", O_WRONLY | O_CREAT, 0644);
                    if (rec >= 0) {
                        if (::write(rec, recordText.data(), recordText.size()) < 0) return false;
                        ::close(rec);
                    }
                    return good;
                };
                for (int half = 0; half < 2; half++) {
                    WriteComMap(tty[half], tcpSim.tcpPort());
                    if (!OpenOurs(kPort, line) || !lib.open(tty[1 - half], line)) return 1;
                    if (opt.tcp && !OpenOurs(kTcpPort, line)) return 1;
                    for (int i = 0; i < kWarmup; i++) {
                        ours();
                        theirs();
                        if (opt.tcp) oursTcp();
                    }
                    const int n =
                        half == 0 ? opt.iterations / 2 : opt.iterations - opt.iterations / 2;
                    for (int i = 0; i < n; i++) {
                        // Who goes first alternates too.
                        // The TCP master goes right after ours over the pty, so the two meet the
                        // machine alike.
                        if (i % 2 == 0) {
                            TimeOne(&row.ours, row.floorMs, ours);
                            if (opt.tcp) TimeOne(&row.oursTcp, row.floorMs, oursTcp);
                            TimeOne(&row.theirs, row.floorMs, theirs);
                        } else {
                            TimeOne(&row.theirs, row.floorMs, theirs);
                            if (opt.tcp) TimeOne(&row.oursTcp, row.floorMs, oursTcp);
                            TimeOne(&row.ours, row.floorMs, ours);
                        }
                        if (opt.requiredWork) TimeOne(&row.theirsPlus, row.floorMs, theirsPlus);
                    }
                    CloseCom(kPort);
                    CloseCom(kTcpPort);
                    lib.close();
                }
                rows.push_back(row);
            }
        }
        for (SimProcess& s : sims) s.stop();
        tcpSim.stop();

        if (opt.inProcess) {
            auto module = std::make_shared<zklsim::Module>(config);
            Rs232SetBackend(zklsim::MakeInProcessBackend(module));
            if (!OpenOurs(kInProcessPort, line)) return 1;
            for (double pause : opt.pauses)
                for (const Case& c : kCases) {
                    Row row = empty_row(lineCode, line.baudRate, pause, c, charMs, opt);
                    auto ours = [&] {
                        return Mobus_RW_datas(kSlave, c.function_code, c.start, c.count_or_value,
                                              static_cast<float>(pause), values) == 1;
                    };
                    for (int i = 0; i < kWarmup; i++) ours();
                    for (int i = 0; i < opt.iterations; i++) TimeOne(&row.ours, row.floorMs, ours);
                    inProcRows.push_back(row);
                }
            CloseCom(kInProcessPort);
            Rs232SetBackend(nullptr);
        }
    }

    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
    if (!started) return 1;

    std::printf(
        "zkl-bench-link: per row %d transactions of each master, taking turns (who goes first\n"
        "alternates), each master on its own zkl-sim, the two swapped half-way; %d warm-up\n"
        "transactions each after every swap; turnaround %.1f ms.\n"
        "overhead = time of the call - floor; floor = max(pause, line time), since the pause\n"
        "starts when the request is handed to the port; line time = request + turnaround +\n"
        "answer. libmodbus: modbus_send_raw_request, usleep(pause), "
        "modbus_receive_confirmation.\n"
        "load average (1, 5, 15 min) on %d cores: %s before, %s after.\n\n",
        opt.iterations, kWarmup, opt.turnaroundMs, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)),
        loadBefore.c_str(), LoadText().c_str());
    std::printf("%-28s | %-26s | %-26s |\n", "", "Mobus_RW_datas, overhead ms",
                "libmodbus, overhead ms");
    std::printf("%-6s %-6s %-7s %7s | %-7s %8s %9s | %-7s %8s %9s | %6s %s\n", "bit/s", "pause",
                "case", "floor", "ok", "median", "p99", "ok", "median", "p99", "ratio",
                "95 % interval");
    int metOverhead = 0, metRatio = 0, metTcp = 0, allOk = 1;
    for (const Row& r : rows) {
        const double ours = Median(r.ours.overMs), theirs = Median(r.theirs.overMs);
        const double ratio = ours / theirs;
        double lo = NAN, hi = NAN;
        RatioInterval(r.ours.overMs, r.theirs.overMs, &lo, &hi);
        std::printf(
            "%-6ld %4.0fms %-7s %5.1fms | %3d/%-3d %8.3f %9.3f | %3d/%-3d %8.3f %9.3f | %6.2f "
            "%.2f-%.2f\n",
            r.baud, r.pauseMs, r.caseName, r.floorMs, r.ours.ok, r.ours.runs, ours,
            Percentile(r.ours.overMs, 0.99), r.theirs.ok, r.theirs.runs, theirs,
            Percentile(r.theirs.overMs, 0.99), ratio, lo, hi);
        if (opt.tcp)
            std::printf(
                "%-28s   over TCP: %3d/%-3d %8.3f %9.3f, minus the pty's: median %+.3f, p99 "
                "%+.3f\n",
                "", r.oursTcp.ok, r.oursTcp.runs, Median(r.oursTcp.overMs),
                Percentile(r.oursTcp.overMs, 0.99), Median(r.oursTcp.overMs) - ours,
                Percentile(r.oursTcp.overMs, 0.99) - Percentile(r.ours.overMs, 0.99));
        if (opt.requiredWork)
            std::printf("%-28s   libmodbus + flushes + record: %3d/%-3d %8.3f %9.3f, ratio %.2f\n",
                        "", r.theirsPlus.ok, r.theirsPlus.runs, Median(r.theirsPlus.overMs),
                        Percentile(r.theirsPlus.overMs, 0.99), ours / Median(r.theirsPlus.overMs));
        // A row with failed transactions or no good ones meets nothing.
        const bool clean = r.ours.ok == r.ours.runs && r.theirs.ok == r.theirs.runs &&
                           r.ours.ok > 0 && r.theirs.ok > 0;
        if (!clean) allOk = 0;
        if (opt.tcp) {
            const bool tcpClean = r.oursTcp.ok == r.oursTcp.runs && r.oursTcp.ok > 0;
            if (!tcpClean) allOk = 0;
            if (clean && tcpClean && Median(r.oursTcp.overMs) - ours <= kGoalTcpMs &&
                Percentile(r.oursTcp.overMs, 0.99) - Percentile(r.ours.overMs, 0.99) <= kGoalTcpMs)
                metTcp++;
        }
        if (clean && ours <= kGoalOverheadMs) metOverhead++;
        // A negative libmodbus overhead (it beat the floor) would make the ratio meaningless.
        if (clean && theirs > 0 && ratio <= kGoalRatio) metRatio++;
    }
    for (const Row& r : inProcRows)
        std::printf(
            "in-process, %ld bit/s, pause %.0f ms, %s: %d/%d ok, overhead median %.3f ms, "
            "p99 %.3f ms\n",
            r.baud, r.pauseMs, r.caseName, r.ours.ok, r.ours.runs, Median(r.ours.overMs),
            Percentile(r.ours.overMs, 0.99));

    const int n = static_cast<int>(rows.size());
    std::printf("\ngoal 1, median overhead of Mobus_RW_datas <= %.1f ms: %s (%d of %d rows)\n",
                kGoalOverheadMs, Verdict(metOverhead == n), metOverhead, n);
    std::printf(
        "goal 2, ratio of median overheads Mobus_RW_datas / libmodbus <= %.2f: %s (%d of "
        "%d rows)\n",
        kGoalRatio, Verdict(metRatio == n), metRatio, n);
    if (opt.tcp)
        std::printf(
            "goal 3, overhead over local TCP minus over the pty <= %.1f ms, median and p99: %s "
            "(%d of %d rows)\n",
            kGoalTcpMs, Verdict(metTcp == n), metTcp, n);
    const bool all = metOverhead == n && metRatio == n && (!opt.tcp || metTcp == n);
    std::printf("verdict: %s\n", all ? "all goals met" : "goals NOT all met");
    if (!allOk) std::fputs("zkl-bench-link: some transactions failed (see ok)\n", stderr);
    return allOk ? 0 : 1;
}
