// zkl log: the rounds over the modules of the line, each turn's record line and readings, the
// queue to the broker, and a clean end on SIGTERM or SIGINT.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "logger/log_options.h"
#include "logger/log_publisher.h"
#include "logger/log_queue.h"
#include "logger/log_reading.h"
#include "logger/log_say.h"
#include "logger/zkl_log.h"
#include "modbus/Modbus.h"
#include "model/bus_poll.h"
#include "model/pv_record.h"
#include "model/registers.h"
#include "model/snapshot.h"
#include "platform/clock.h"
#include "platform/com_map.h"
#include "platform/port_name.h"
#include "platform/rs232.h"
#include "platform/work_dirs.h"

namespace {

enum { kExitOk = 0, kExitUsage = 2, kExitFailed = 3 };

constexpr int kRunPort = 256;         // the COM number a port given by name is opened under
constexpr double kPortTimeout = 0.5;  // an answer of a few registers takes some 30 ms at 9600
// A fifth of kPortTimeout, because a survey goes through the whole address range one by one.
constexpr double kSurveyTimeout = 0.1;
constexpr double kFlushSeconds = 0.7;  // at the end: for the last readings to be acknowledged

// The type a signal handler may write. Besides the handler, pump() sets it when the broker refuses
// the logger, and the loops below test it to end early.
volatile sig_atomic_t gvLogStop = 0;

void on_signal(int) {
    gvLogStop = 1;
}

struct LogModule {
    std::string key;
    std::string records;  // its record folder
    long seq = 0;
    int online = -1;  // published status: -1 none yet
};

// One run of the logger. The port is opened first, then the modules are found, then the publisher
// starts, since its default name can come from the only module's key. bus_.modules and mods_ run
// in parallel: turn_done() uses one index for both, so neither may be reordered or shortened
// alone.
class Logger {
  public:
    explicit Logger(LogOptions o) : o_(std::move(o)) {}
    int run();

  private:
    int open_port();
    int find_modules();
    int start_mqtt();
    void turn_done(int index);
    void enqueue(const std::string& topic, const std::string& payload, bool retain);
    void pump();
    void flush_at_end();
    void wait_next_round(double when);

    LogOptions o_;
    Bus_Queue bus_;
    std::vector<LogModule> mods_;
    MqttPublisher pub_;
    // Set together with gvLogStop, so that a run ended by the broker's refusal returns kExitFailed
    // and not kExitOk.
    bool fatal_ = false;
    bool connected_said_ = false;
    std::string name_;
};

// A COM number is used as it is; a port given by path is first mapped to kRunPort, because the
// serial calls take numbers only.
int Logger::open_port() {
    const PortName name = ParsePortName(o_.port);
    if (name.kind == PortKind::kInvalid) {
        Log_Say(LOG_SAY_ERROR, "--port " + o_.port + ": " + name.error);
        return -1;
    }
    int number = kRunPort;
    if (name.kind == PortKind::kComNumber)
        number = name.number;
    else
        ComMapSetRunPath(kRunPort, o_.port);
    int baud = 0, parity = 0, stop = 0;
    Line_code_settings(o_.line, &baud, &parity, &stop);
    const std::string com = "COM" + std::to_string(number);
    if (OpenComConfig(number, com.c_str(), baud, parity, 8, stop, 0, 0) < 0) {
        Log_Say(LOG_SAY_ERROR, ComLastErrorText(number));
        return -1;
    }
    SetComTime(number, kPortTimeout);
    // Mobus_RW_datas sends on gvCOM, so this must be set before a module is asked anything.
    gvCOM = number;
    return 0;
}

// Fills bus_.modules from a survey or from the addresses given, settles the topic keys, then
// builds mods_ in the same order. A survey that finds nothing is a failure; a given address that
// is silent is not.
int Logger::find_modules() {
    std::vector<int> addrs = o_.addrs;
    if (o_.survey) {
        Log_Say(LOG_SAY_INFO, "surveying " + o_.port + " (addresses 1.." +
                                  std::to_string(kBus_Last_Address) + ")");
        for (int a = kBus_First_Address; a <= kBus_Last_Address && !gvLogStop; ++a) {
            Bus_Module m;
            const int r = Bus_Survey_Address(a, kSurveyTimeout, &m);
            // A negative result ends the whole survey, while 0 only means that this address is
            // passed over.
            if (r < 0) {
                Log_Say(LOG_SAY_ERROR, Mobus_Last_Error_Text());
                return -1;
            }
            if (r > 0) bus_.modules.push_back(m);
        }
        if (bus_.modules.empty()) {
            Log_Say(LOG_SAY_ERROR, "no module answered on " + o_.port);
            return -1;
        }
    } else {
        for (int a : addrs) {
            Bus_Module m;
            if (Bus_Survey_Address(a, kPortTimeout, &m) <= 0) {
                Log_Say(LOG_SAY_WARNING, "module " + std::to_string(a) + " on " + o_.port +
                                             " does not answer; it is asked on every round");
                // Starts again from an empty module, so nothing a failed survey may have filled in
                // is kept. With no serial number its key is the address.
                m = Bus_Module();
                m.address = a;
            }
            bus_.modules.push_back(m);
        }
    }
    SetComTime(gvCOM, kPortTimeout);
    const std::string base = o_.records.empty() ? Record_Dir_Path() : o_.records;
    std::vector<std::string> keys;
    // All keys are taken before any serial number is cleared. With modules 1 and 2 both "24-05-17
    // #12", each still counts two when its turn comes, so both are cleared and become "1" and "2".
    for (const Bus_Module& m : bus_.modules) keys.push_back(Log_Module_Key(m));
    for (size_t i = 0; i < keys.size(); ++i) {
        // Two modules with one serial number (both unset at the factory, or copied) would mix
        // their readings on one topic: each goes by its address instead.
        const auto same = std::count(keys.begin(), keys.end(), keys[i]);
        const std::string address = std::to_string(bus_.modules[i].address);
        // A key that is already the address has nothing to fall back to and needs no warning.
        if (same > 1 && keys[i] != address) {
            Log_Say(LOG_SAY_WARNING, "module " + address + " shares its serial number " +
                                         bus_.modules[i].serial +
                                         " with another module: its topics go by its address");
            bus_.modules[i].serial.clear();
        }
    }
    for (const Bus_Module& m : bus_.modules) {
        LogModule lm;
        // Worked out anew, because a serial number cleared above now gives the address.
        lm.key = Log_Module_Key(m);
        // A single module writes straight into the base folder; with several, address 5 gets
        // base/ID5.
        lm.records = bus_.modules.size() == 1 ? base : base + "/ID" + std::to_string(m.address);
        Log_Say(
            LOG_SAY_INFO,
            "module " + std::to_string(m.address) +
                (m.serial.empty() ? "" : " (serial number " + m.serial + ")") + ": records in " +
                lm.records +
                (o_.mqtt_host.empty() ? "" : ", topics " + o_.prefix + "/" + lm.key + "/ch1..ch4"));
        mods_.push_back(lm);
    }
    return 0;
}

// Without a broker host this returns 0 and leaves pub_ unstarted, which the other methods check. A
// broker that does not answer yet is only a warning; a publisher that cannot start ends the run.
int Logger::start_mqtt() {
    if (o_.mqtt_host.empty()) return 0;
    // The name given wins, then the only module's key, then the last part of the port's path:
    // "/dev/ttyUSB0" gives "ttyUSB0".
    name_ = !o_.name.empty()    ? o_.name
            : mods_.size() == 1 ? mods_[0].key
                                : std::filesystem::path(o_.port).filename().string();
    if (name_.empty() || name_.find_first_of("+#/") != std::string::npos) name_ = "logger";
    if (o_.client_id.empty()) {
        char host[64] = {0};
        // One byte less than the buffer, which is zeroed: a host name cut short may come back
        // without its terminator.
        gethostname(host, sizeof host - 1);
        // A broker drops a connected client when another arrives with the same id, so host and
        // name are both part of it.
        o_.client_id = "zkl-log-" + std::string(host) + "-" + name_;
    }
    std::string why;
    std::string path = o_.queue;
    if (path.empty()) {
        const std::string dir = Work_Dirs().logs;
        path = (dir.empty() ? std::string(".") : dir) + "/zkl-log-queue-" + name_ + ".txt";
    }
    if (pub_.start(o_, name_, path, 3.0, &why) < 0) {
        Log_Say(LOG_SAY_ERROR, why);
        return -1;
    }
    if (pub_.pending())
        Log_Say(LOG_SAY_INFO, std::to_string(pub_.pending()) +
                                  " readings of an earlier run wait to be published");
    // One pass now, so a connection already made is noted in connected_said_ before the warning
    // below is decided.
    pump();
    if (!connected_said_)
        Log_Say(LOG_SAY_WARNING, "the broker at " + pub_.where() +
                                     " does not answer yet; readings wait in the queue " + path);
    return 0;
}

void Logger::enqueue(const std::string& topic, const std::string& payload, bool retain) {
    pub_.enqueue(topic, payload, retain);
}

void Logger::pump() {
    if (!pub_.started()) return;
    std::vector<std::string> notes;
    pub_.pump(&notes);
    for (const std::string& n : notes) {
        if (n.rfind("connected to", 0) == 0) connected_said_ = true;
        Log_Say(LOG_SAY_INFO, n);
    }
    std::string why;
    // A refusal is not retried: the stop flag ends the rounds, and the run still goes through its
    // normal end.
    if (pub_.refused(&why)) {
        fatal_ = true;
        gvLogStop = 1;
    }
}

// Handles one finished turn: reads the aux values, stamps the reading, writes the record line,
// logs a change of state, then queues the payloads. A failed turn goes the same way, so its gap
// shows as "RxNG" in the records and "NG" in the payloads.
void Logger::turn_done(int index) {
    const Bus_Module& m = bus_.modules[index];
    LogModule& lm = mods_[index];
    ModuleReading r;
    Log_Take_Reading(m, &r);
    // Stopping, the reading goes out without its aux values rather than 0.4 s later.
    if (m.ok && !gvLogStop) {
        for (int ch = 1; ch <= 4; ++ch) {
            int v = 0;
            // A failed aux read leaves that channel's aux null and does not change r.ok.
            if (Mobus_RW_datas(m.address, MB_READ_HOLDING, REG_AUX(ch), 1, kBus_Wait, &v) >= 0) {
                r.ch[ch - 1].aux_read = true;
                r.ch[ch - 1].aux = v;
            }
        }
    }
    r.wall = Log_Wall_Now();
    r.key = lm.key;
    // Failed turns are numbered too, and the first reading gets 1.
    r.seq = ++lm.seq;
    std::string pv[4], why;
    Log_Record_Texts(r, pv);
    if (Record_Append(lm.records, Log_Record_Time(r.wall), pv, r.ok, &why) < 0)
        Log_Say(LOG_SAY_ERROR, "module " + std::to_string(m.address) + ": " + why);
    // Only a change is logged: a module that stays silent warns once, and one that answers from
    // its first turn says nothing.
    if (!m.ok && lm.online != 0)
        Log_Say(LOG_SAY_WARNING, "module " + std::to_string(m.address) + ": " + m.why);
    if (m.ok && lm.online == 0)
        Log_Say(LOG_SAY_INFO, "module " + std::to_string(m.address) + " answers again");
    if (pub_.started()) {
        const std::string base = o_.prefix + "/" + lm.key;
        for (int ch = 1; ch <= 4; ++ch)
            enqueue(base + "/ch" + std::to_string(ch), Log_Payload(r, ch), false);
        const int online = m.ok ? 1 : 0;
        // With one module its status topic is the logger's, which the connection sets.
        if (online != lm.online && !(mods_.size() == 1 && online == 1 && lm.online < 0))
            enqueue(base + "/status", online ? "online" : "offline", true);
    }
    // Must come after the tests above, which compare this turn with the previous one.
    lm.online = m.ok ? 1 : 0;
}

// Virtual time is slept through in one step. Real time is cut into slices of at most 0.05 s, so
// the queue keeps moving and a stop is noticed soon.
void Logger::wait_next_round(double when) {
    if (ClockIsVirtual()) {
        ClockSleepUntil(when);
        pump();
        return;
    }
    while (!gvLogStop && ClockNow() < when) {
        pump();
        ClockSleep(std::min(0.05, when - ClockNow()));
    }
}

void Logger::flush_at_end() {
    if (!pub_.started()) return;
    std::vector<std::string> offline;
    // With a single module the list stays empty, as its status topic belongs to the connection.
    if (mods_.size() > 1)
        for (const LogModule& lm : mods_) offline.push_back(o_.prefix + "/" + lm.key + "/status");
    if (const long left = pub_.finish(kFlushSeconds, offline))
        Log_Say(LOG_SAY_INFO, std::to_string(left) +
                                  " readings not yet published stay in the queue for the next run");
}

int Logger::run() {
    if (open_port() < 0) return kExitFailed;
    if (find_modules() < 0 || start_mqtt() < 0) {
        CloseCom(gvCOM);
        return kExitFailed;
    }
    // Taken after the survey and the broker start, just before the first round.
    Log_Clock_Start();
    long rounds = 0;
    double next_round = ClockNow();
    const bool tty = isatty(STDERR_FILENO);
    while (!gvLogStop) {
        int index = -1;
        bool round_done = false;
        Bus_Queue_Turn(&bus_, &index, &round_done);
        if (index >= 0) turn_done(index);
        pump();
        // A turn covers at most one module, so the counting and waiting below happen only once a
        // whole round is through.
        if (!round_done) continue;
        ++rounds;
        if (tty && !o_.quiet) {
            std::string line = "round " + std::to_string(rounds) + ":";
            for (size_t i = 0; i < bus_.modules.size(); ++i)
                line += " " + std::to_string(bus_.modules[i].address) +
                        (bus_.modules[i].ok ? " OK" : " NG");
            if (pub_.started()) line += ", " + std::to_string(pub_.pending()) + " unpublished";
            Log_Say(LOG_SAY_INFO, line);
        }
        // A count of 0 runs until stopped. Leaving here spares the last round the wait for a next
        // one.
        if (o_.count && rounds >= o_.count) break;
        // Counted from the planned start, not from the end of the round, so rounds do not drift:
        // with an interval of 10 s and rounds of 3 s they start at 0, 10 and 20.
        next_round += o_.interval;
        // After an overrun the next round starts at once and the plan moves with it. A round of 12
        // s in an interval of 10 s sets 12, so missed rounds are not made up in a burst.
        if (next_round < ClockNow()) next_round = ClockNow();
        wait_next_round(next_round);
    }
    flush_at_end();
    CloseCom(gvCOM);
    Log_Say(LOG_SAY_INFO,
            "stopped after " + std::to_string(rounds) + (rounds == 1 ? " round" : " rounds"));
    return fatal_ ? kExitFailed : kExitOk;
}

}  // namespace

int zkl_log_main(int argc, char** argv) {
    LogOptions o;
    std::string why;
    if (Log_Parse_Options(argc, argv, &o, &why) < 0) {
        std::fprintf(stderr, "zkl log: %s\nTry 'zkl log --help'.\n", why.c_str());
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(Log_Usage(), stdout);
        return kExitOk;
    }
    if (!o.mqtt_host.empty() && Log_Load_Password(&o, &why) < 0) {
        Log_Say(LOG_SAY_ERROR, why);
        return kExitUsage;
    }
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv, so they must live as long as it
        // does. It is not deleted here, and a later call in this process finds it again.
        static int qargc = 1;
        static char qname[] = "zkl";
        static char* qargv[] = {qname, nullptr};
        new QCoreApplication(qargc, qargv);  // the serial device's notifiers need one
    }
    // The folders of the run may change the working directory: paths given are taken from here.
    for (std::string* path : {&o.records, &o.queue, &o.tls_ca, &o.tls_cert, &o.tls_key}) {
        std::error_code ec;
        // An empty path stays empty, since that is what selects the default record folder and
        // queue file later.
        if (!path->empty()) *path = std::filesystem::absolute(*path, ec).string();
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (Work_Dirs_Setup(ec ? std::string(".") : self.parent_path().string(), &why) < 0)
        Log_Say(LOG_SAY_WARNING, why);

    // Cleared before the handlers are set: an earlier run in this process may have left it at 1,
    // and a signal arriving from here on must not be lost.
    gvLogStop = 0;
    // Zeroed, so SA_RESTART is not set and a signal can interrupt a blocking system call.
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    Logger logger(o);
    return logger.run();
}

// For tests in this process: asks a running zkl_log_main to stop as SIGTERM would.
void zkl_log_request_stop(void) {
    gvLogStop = 1;
}
