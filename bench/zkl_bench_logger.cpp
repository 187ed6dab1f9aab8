// zkl-bench-logger: the logger's costs, in process against the simulated line and a real
// mosquitto broker on a free port of 127.0.0.1 (started and stopped here, by its pid).
//  1. Latency: on the real clock, from the module's last answer of a turn (the reading's time
//     stamp) to a subscriber of the broker, median and p99.
//  2. A day of 16 modules on the virtual clock, publishing to the broker: the CPU the process
//     spent per second of that day (the simulated modules' own work counted in, so it errs
//     high) and its resident memory hour by hour; goals CPU <= 0.5 % of a core, memory flat
//     (growth at most 1 MB after the first hour).
// Not a test: prints the figures and verdicts; exit code 1 when a verdict is FAIL.
//   zkl-bench-logger [--latency-seconds S] [--hours H] [--modules N]
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logger/zkl_log.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "sim/zkl_sim.h"
#include "tests/support/test_broker.h"

namespace fs = std::filesystem;

namespace {

// Reads the system clock and not the tool's own, because the time stamps in the messages are
// calendar time. It keeps running in real time while the virtual clock is on, so it also gives the
// real duration of the simulated day.
double wall_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns 0 when the file or the line is missing. The 6 skips "VmRSS:"; atol then passes over the
// blanks and stops at the unit.
long rss_kb() {
    std::ifstream in("/proc/self/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind("VmRSS:", 0) == 0) return std::atol(l.c_str() + 6);
    return 0;
}

// User plus system time. RUSAGE_SELF covers the threads of this process but not the broker, which
// is a process of its own; RUSAGE_THREAD covers the calling thread only.
double cpu_seconds(int who) {
    struct rusage u {};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// "2027-01-03T14:17:03.601+01:00" to seconds since the epoch.
double parse_iso(const char* t) {
    struct tm tm {};
    int ms = 0, oh = 0, om = 0;
    char sign = '+';
    // Fewer than ten fields, as with a "Z" in place of the offset, gives NAN, which on_message
    // drops. The fraction is read as a whole number of milliseconds, so it must have three digits.
    if (std::sscanf(t, "%d-%d-%dT%d:%d:%d.%d%c%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms, &sign, &oh, &om) != 10)
        return NAN;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // The offset is subtracted to reach UTC: +01:00 gives 3600 s, so 14:17:03.601 becomes
    // 13:17:03.601 UTC.
    const double offset = (oh * 3600 + om * 60) * (sign == '-' ? -1 : 1);
    return static_cast<double>(timegm(&tm)) + ms / 1000.0 - offset;
}

// The callback runs on mosquitto's loop thread while main runs the logger, hence the atomic count
// and the mutex around the latencies. The library holds a pointer to this object, so it must stay
// in place until stop() returns.
struct Subscriber {
    mosquitto* m = nullptr;
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long> count{0};
    bool keep = true;  // keeps each latency (off for the day: its memory would be counted)
    static void on_message(mosquitto*, void* self, const mosquitto_message* msg) {
        auto* s = static_cast<Subscriber*>(self);
        const double now = wall_now();
        // Counted before the early return, so messages without a time stamp and those of the day,
        // where keep is off, are included.
        ++s->count;
        // The payload carries a length and no guaranteed terminator; the copy makes it fit for the
        // string search and sscanf.
        const std::string p(static_cast<const char*>(msg->payload), msg->payloadlen);
        const auto at = p.find("\"time\":\"");
        if (at == std::string::npos || !s->keep) return;
        const double t = parse_iso(p.c_str() + at + 8);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (std::isfinite(t)) s->latencies.push_back(now - t);
    }
    bool start(int port) {
        m = mosquitto_new("zkl-bench-sub", true, this);
        mosquitto_message_callback_set(m, on_message);
        if (mosquitto_connect(m, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) return false;
        mosquitto_subscribe(m, nullptr, "zkl/+/+", 1);
        return mosquitto_loop_start(m) == MOSQ_ERR_SUCCESS;
    }
    // The order matters: the disconnect lets the loop thread finish, the unforced loop_stop waits
    // for it, and only then may the client be freed. After this no callback touches the object.
    void stop() {
        mosquitto_disconnect(m);
        mosquitto_loop_stop(m, false);
        mosquitto_destroy(m);
    }
};

// Puts modules at addresses 1 to N on one bus, each with its address as seed, so the seeds differ
// between modules but are the same in every run.
std::shared_ptr<zklsim::Bus> make_line(int modules) {
    auto bus = std::make_shared<zklsim::Bus>();
    for (int a = 1; a <= modules; ++a) {
        zklsim::Config c;
        c.address = a;
        c.seed = a;
        c.logCapacity =
            16;  // the simulator's own request log stays small: its memory is not the logger's
        bus->add(std::make_shared<zklsim::Module>(c));
    }
    return bus;
}

// Takes the arguments by value because argv points into these strings, which must live until the
// logger returns. The closing null is not counted in argc.
int run_logger(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return zkl_log_main(static_cast<int>(args.size()), argv.data());
}

std::vector<std::string> logger_args(const std::string& dir, int port, const std::string& addrs) {
    // Creates an empty configuration file. The directory must exist already, since ofstream does
    // not create it and would fail silently.
    std::ofstream(dir + "/none.conf").flush();
    return {"log",
            "--port",
            "/dev/ttyBENCH",
            "--addr",
            addrs,
            "--records",
            dir + "/rec",
            "--queue",
            dir + "/queue.txt",
            "--config",
            dir + "/none.conf",
            "--mqtt",
            "127.0.0.1:" + std::to_string(port),
            "--quiet"};
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank: for 200 values and p = 0.99, 0.99 * 199 + 0.5 = 197.51 picks
    // index 197. With four values the median is the upper middle one, index 2.
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double latency_seconds = 20, hours = 24;
    int modules = 16;
    // Options are read as name and value pairs; an unknown name is skipped together with its
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--latency-seconds")) latency_seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--hours")) hours = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--modules")) modules = std::atoi(argv[i + 1]);
    }
    char tmpl[] = "/tmp/zkl-bench-logger-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    int port = 0;
    const pid_t broker = Test_Broker_Start(dir, "max_queued_messages 0\n", &port);
    if (broker < 0) {
        std::printf("zkl-bench-logger: mosquitto did not start (apt install mosquitto)\n");
        return 1;
    }
    mosquitto_lib_init();
    bool pass = true;

    // 1. Latency, real clock, two modules.
    {
        Subscriber sub;
        if (!sub.start(port)) {
            std::printf("subscriber cannot connect\n");
            return 1;
        }
        Rs232SetBackend(zklsim::MakeInProcessBackend(make_line(2)));
        // run_logger blocks this thread until a stop is requested, so the request has to come from
        // another one.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(latency_seconds));
            zkl_log_request_stop();
        });
        fs::create_directories(dir + "/lat");
        auto args = logger_args(dir + "/lat", port, "1,2");
        args.push_back("--interval");
        args.push_back("0.1");
        run_logger(args);
        stopper.join();
        // Leaves the last published readings time to reach the subscriber before it disconnects.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sub.stop();
        std::vector<double> lat;
        {
            std::lock_guard<std::mutex> lock(sub.mutex);
            lat = sub.latencies;
        }
        const double med = percentile(lat, 0.5) * 1000, p99 = percentile(lat, 0.99) * 1000;
        const bool ok = !lat.empty() && p99 < 50;
        std::printf(
            "latency, answer to subscriber: %zu readings, median %.2f ms, p99 %.2f ms "
            "(goal p99 < 50 ms): %s\n",
            lat.size(), med, p99, ok ? "PASS" : "FAIL");
        pass = pass && ok;
        Rs232SetBackend(nullptr);
    }

    // 2. A day of N modules on the virtual clock.
    {
        Subscriber sub;
        sub.keep = false;
        sub.start(port);
        ClockSetVirtual(true);
        Rs232SetBackend(zklsim::MakeInProcessBackend(make_line(modules)));
        std::string addrs;
        for (int a = 1; a <= modules; ++a) addrs += (a > 1 ? "," : "") + std::to_string(a);
        fs::create_directories(dir + "/day");
        const double span = hours * 3600;
        std::vector<long> rss;
        std::atomic<bool> done{false};
        double watcher_cpu = 0;
        const double start = ClockNow();
        // Polls the virtual clock every 2 ms of real time. Only this thread writes rss and
        // watcher_cpu; main reads them after the join.
        std::thread watcher([&] {
            double next = start + 3600;
            while (!done) {
                const double now = ClockNow();
                // Comes before the stop check, so the sample due at the end of the span is still
                // taken.
                if (now >= next) {
                    rss.push_back(rss_kb());
                    next += 3600;
                }
                if (now - start >= span) {
                    zkl_log_request_stop();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Must be read inside this thread; main subtracts it so that the polling is not
            // charged to the logger.
            watcher_cpu = cpu_seconds(RUSAGE_THREAD);
        });
        const double cpu0 = cpu_seconds(RUSAGE_SELF);
        const double real0 = wall_now();
        run_logger(logger_args(dir + "/day", port, addrs));
        // Ends the watcher also when the logger returns before the span is over.
        done = true;
        watcher.join();
        const double cpu = cpu_seconds(RUSAGE_SELF) - cpu0 - watcher_cpu;
        const double real = wall_now() - real0;
        // Read before the virtual clock is switched off. The CPU share uses this elapsed time, not
        // the hours asked for: 432 s of CPU over 86400 s would be exactly 0.5 %.
        const double day = ClockNow() - start;
        ClockSetVirtual(false);
        Rs232SetBackend(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        sub.stop();
        long lines = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir + "/day/rec"))
            if (e.is_regular_file()) {
                std::ifstream in(e.path());
                for (std::string l; std::getline(in, l);) ++lines;
            }
        const double share = 100.0 * cpu / day;
        const bool cpu_ok = share <= 0.5;
        std::printf(
            "%d modules, %.1f h of virtual time in %.1f s: %ld record lines, %ld "
            "readings at the subscriber\n",
            modules, day / 3600, real, lines, static_cast<long>(sub.count));
        std::printf("CPU: %.2f s for the day = %.4f %% of a core (goal <= 0.5 %%): %s\n", cpu,
                    share, cpu_ok ? "PASS" : "FAIL");
        long growth = 0;
        if (rss.size() >= 2) growth = rss.back() - rss.front();
        std::printf("memory (resident, kB) hour by hour:");
        for (long r : rss) std::printf(" %ld", r);
        // Growth needs two hourly samples, so a run too short to give them is a FAIL. Shrinking
        // memory gives a negative growth and passes.
        const bool mem_ok = rss.size() >= 2 && growth <= 1024;
        std::printf("\nmemory growth after the first hour: %ld kB (goal <= 1024 kB): %s\n", growth,
                    mem_ok ? "PASS" : "FAIL");
        pass = pass && cpu_ok && mem_ok;
    }
    Test_Broker_Stop(broker);
    // The broker was given this directory, so it is stopped before the tree is removed.
    fs::remove_all(dir);
    std::printf("zkl-bench-logger: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
