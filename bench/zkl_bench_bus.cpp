// zkl-bench-bus: several modules on one line, each against the sum of its transactions' floors
// (the time-out of an address nobody holds, the pause or the line time of one that answers):
// a survey of 247 addresses and bus rounds of 1, 4 and 16 modules over a pty served by zkl-sim
// in real time at 9600 bit/s, what a silent module adds per back-off period, and a fast scan
// that finds its module on the last of the 4064 combinations (in process on the virtual clock:
// a pty carries no parity, so only there is the last combination told apart from others).
// Prints each figure and a verdict; not a test.
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "modbus/Modbus.h"
#include "model/bus_poll.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPort = 5;
constexpr double kChar = 10.0 / 9600;  // one character at 9600 bit/s N81
constexpr double kTurnaround = 0.002;  // zkl-sim's default
constexpr double kSurveyTimeout = 0.05;
constexpr double kGoal = 0.02;  // within 2 % of the floor
constexpr long kBauds[4] = {9600, 19200, 38400, 115200};
struct Framing {
    int parity, stopBits;
};
constexpr Framing kFramings[4] = {{0, 1}, {0, 2}, {1, 1}, {2, 1}};  // N81 N82 O81 E81

// A read of n registers with no pause: request, turnaround, answer.
double ReadFloor(int registers, double perChar = kChar) {
    return (8 + 5 + 2 * registers) * perChar + kTurnaround;
}

bool Open(const LineSettings& line) {
    if (OpenComConfig(kPort, "COM5", line.baudRate, line.parity, 8, line.stopBits, 0, 0) < 0 ||
        SetComTime(kPort, 1.0) < 0) {
        std::fprintf(stderr, "zkl-bench-bus: open: %s\n", ComLastErrorText(kPort).c_str());
        return false;
    }
    gvCOM = kPort;
    return true;
}

void Report(const char* what, double measured, double floor, double goal_ratio) {
    const double over = (measured - floor) / floor;
    std::printf("%-44s %9.3f s  floor %9.3f s  over %+6.2f %%  goal <= %.0f %%: %s\n", what,
                measured, floor, 100 * over, 100 * goal_ratio,
                over <= goal_ratio ? "met" : "NOT met");
}

bool StartLine(SimProcess* sim, const std::string& link, const std::vector<int>& addresses,
               int silent = 0) {
    std::vector<std::string> args = {"--link", link, "--no-thermal", "--quiet"};
    for (int a : addresses)
        args.insert(args.end(), {"--module", std::to_string(a) + (a == silent ? ":silent" : "")});
    std::string error;
    if (sim->start(ZKL_STAGE_DIR "/bin/zkl-sim", args, 10.0, &error) != 0) {
        std::fprintf(stderr, "zkl-bench-bus: %s\n", error.c_str());
        return false;
    }
    return true;
}

Bus_Queue QueueOf(const std::vector<int>& addresses) {
    Bus_Queue q;
    for (int a : addresses) {
        Bus_Module m;
        m.address = a;
        q.modules.push_back(m);
    }
    return q;
}

double Rounds(Bus_Queue* q, int rounds) {
    const double start = ClockNow();
    for (int r = 0; r < rounds; ++r) {
        bool done = false;
        while (!done) Bus_Queue_Turn(q, nullptr, &done);
    }
    return ClockNow() - start;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    char dirTemplate[] = "/tmp/zkl-bench-bus-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    fs::current_path(dirTemplate);
    const std::string link = std::string(dirTemplate) + "/line";
    if (FILE* map = std::fopen("COM_Map.txt", "w")) {
        std::fprintf(map, "COM5=%s\n", link.c_str());
        std::fclose(map);
    }
    int status = 0;
    const LineSettings line9600;

    {  // The survey: three modules among 247 addresses.
        SimProcess sim;
        if (!StartLine(&sim, link, {5, 100, 247}) || !Open(line9600)) return 1;
        const double start = ClockNow();
        int found = 0;
        for (int a = kBus_First_Address; a <= kBus_Last_Address; ++a) {
            Bus_Module m;
            if (Bus_Survey_Address(a, kSurveyTimeout, &m) > 0) ++found;
        }
        const double took = ClockNow() - start;
        const double floor = (247 - 3) * kSurveyTimeout + 3 * (ReadFloor(1) + ReadFloor(2));
        std::printf("survey: %d of 3 modules found\n", found);
        Report("survey of 247 addresses, 50 ms time-out", took, floor, kGoal);
        if (found != 3) status = 1;
        CloseCom(kPort);
    }

    for (int n : {1, 4, 16}) {  // Bus rounds: 5 reads of 0.1 s pause per module.
        std::vector<int> addresses;
        for (int a = 1; a <= n; ++a) addresses.push_back(a);
        SimProcess sim;
        if (!StartLine(&sim, link, addresses) || !Open(line9600)) return 1;
        Bus_Queue q = QueueOf(addresses);
        Rounds(&q, 1);  // the DPs, once
        const int rounds = n >= 16 ? 2 : 5;
        const double took = Rounds(&q, rounds) / rounds;
        char what[64];
        std::snprintf(what, sizeof what, "one bus round, %d module%s", n, n == 1 ? "" : "s");
        Report(what, took, n * 5 * kBus_Wait, kGoal);
        CloseCom(kPort);
    }

    {  // A silent module among four: what it adds per back-off period.
        SimProcess sim;
        if (!StartLine(&sim, link, {1, 2, 3, 4}, 3) || !Open(line9600)) return 1;
        Bus_Queue q = QueueOf({1, 2, 3, 4});
        Rounds(&q, 12);  // into its longest back-off
        const int period = kBus_Max_Skip + 1;
        const long before = q.modules[2].turns;
        const double took = Rounds(&q, 3 * period);
        const long asked = q.modules[2].turns - before;
        const double added = took - 3 * period * 3 * 5 * kBus_Wait;
        // Its one failing read: the pause, the port's time-out, the quiet time after it.
        const double timeout = kBus_Wait + 1.0 + Mobus_Quiet_Seconds();
        std::printf(
            "silent module: asked %ld times in %d rounds; adds %.3f s per %d-round period "
            "(its time-out %.3f s): %s\n",
            asked, 3 * period, added / 3, period, timeout,
            added / 3 <= timeout * 1.02 ? "met" : "NOT met");
        CloseCom(kPort);
    }

    {  // The fast scan to the last combination, in process on the virtual clock.
        ClockSetVirtual(true);
        zklsim::Config c;
        c.address = 254;
        c.lineCode = 15;  // 115200 E81: the scan's last combination
        c.thermal = false;
        auto module = std::make_shared<zklsim::Module>(c);
        Rs232SetBackend(zklsim::MakeInProcessBackend(module));
        const double start = ClockNow();
        int step = 0;
        bool found = false;
        double floor = 0;
        for (int a = 1; a <= 254 && !found; ++a)
            for (int f = 0; f < 4 && !found; ++f)
                for (int b = 0; b < 4 && !found; ++b) {
                    ++step;
                    LineSettings line;
                    line.baudRate = kBauds[b];
                    line.parity = kFramings[f].parity;
                    line.stopBits = kFramings[f].stopBits;
                    if (!Open(line)) return 1;
                    Bus_Module m;
                    found = Bus_Survey_Address(a, kSurveyTimeout, &m) > 0;
                    const double perChar = (1 + 8 + (line.parity ? 1 : 0) + line.stopBits) /
                                           static_cast<double>(line.baudRate);
                    floor += found ? ReadFloor(1, perChar) + ReadFloor(2, perChar) : kSurveyTimeout;
                }
        const double took = ClockNow() - start;
        std::printf("fast scan: found at combination %d of 4064\n", step);
        Report("fast scan to the last combination (virtual)", took, floor, kGoal);
        std::printf(
            "  the usual scan to the same combination: at least %.0f s (pause + 1.0 s "
            "time-out each)\n",
            (step - 1) * 1.1);
        CloseCom(kPort);
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
        if (!found) status = 1;
    }
    fs::current_path("/");
    fs::remove_all(dirTemplate);
    return status;
}
