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

#include "logger/log_mqtt.h"
#include "logger/log_options.h"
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
constexpr double kSurveyTimeout = 0.1;
constexpr int kWindow = 32;             // messages handed to the broker and not yet acknowledged
constexpr double kFlushSeconds = 0.7;   // at the end: for the last readings to be acknowledged
constexpr double kQueueNoteEvery = 60;  // seconds between "readings wait" lines

volatile sig_atomic_t gvLogStop = 0;

void on_signal(int) {
    gvLogStop = 1;
}

double real_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct LogModule {
    std::string key;
    std::string records;  // its record folder
    long seq = 0;
    int online = -1;  // published status: -1 none yet
};

struct InFlight {
    int mid;
    long end;
};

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
    void say_queue(bool force);

    LogOptions o_;
    Bus_Queue bus_;
    std::vector<LogModule> mods_;
    std::unique_ptr<MqttLink> link_;
    DiskQueue queue_;
    std::deque<InFlight> in_flight_;
    std::set<int> acked_;
    long dropped_said_ = 0;
    double queue_said_at_ = -1e9;
    bool fatal_ = false;
    std::string name_;
};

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
    gvCOM = number;
    return 0;
}

int Logger::find_modules() {
    std::vector<int> addrs = o_.addrs;
    if (o_.survey) {
        Log_Say(LOG_SAY_INFO, "surveying " + o_.port + " (addresses 1.." +
                                  std::to_string(kBus_Last_Address) + ")");
        for (int a = kBus_First_Address; a <= kBus_Last_Address && !gvLogStop; ++a) {
            Bus_Module m;
            const int r = Bus_Survey_Address(a, kSurveyTimeout, &m);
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
                m = Bus_Module();
                m.address = a;
            }
            bus_.modules.push_back(m);
        }
    }
    SetComTime(gvCOM, kPortTimeout);
    const std::string base = o_.records.empty() ? Record_Dir_Path() : o_.records;
    std::vector<std::string> keys;
    for (const Bus_Module& m : bus_.modules) keys.push_back(Log_Module_Key(m));
    for (size_t i = 0; i < keys.size(); ++i) {
        // Two modules with one serial number (both unset at the factory, or copied) would mix
        // their readings on one topic: each goes by its address instead.
        const auto same = std::count(keys.begin(), keys.end(), keys[i]);
        const std::string address = std::to_string(bus_.modules[i].address);
        if (same > 1 && keys[i] != address) {
            Log_Say(LOG_SAY_WARNING, "module " + address + " shares its serial number " +
                                         bus_.modules[i].serial +
                                         " with another module: its topics go by its address");
            bus_.modules[i].serial.clear();
        }
    }
    for (const Bus_Module& m : bus_.modules) {
        LogModule lm;
        lm.key = Log_Module_Key(m);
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

int Logger::start_mqtt() {
    if (o_.mqtt_host.empty()) return 0;
    name_ = !o_.name.empty()    ? o_.name
            : mods_.size() == 1 ? mods_[0].key
                                : std::filesystem::path(o_.port).filename().string();
    if (name_.empty() || name_.find_first_of("+#/") != std::string::npos) name_ = "logger";
    if (o_.client_id.empty()) {
        char host[64] = {0};
        gethostname(host, sizeof host - 1);
        o_.client_id = "zkl-log-" + std::string(host) + "-" + name_;
    }
    std::string why;
    std::string path = o_.queue;
    if (path.empty()) {
        const std::string dir = Work_Dirs().logs;
        path = (dir.empty() ? std::string(".") : dir) + "/zkl-log-queue-" + name_ + ".txt";
    }
    if (queue_.open(path, o_.queue_max, &why) < 0) {
        Log_Say(LOG_SAY_ERROR, why);
        return -1;
    }
    if (queue_.pending())
        Log_Say(LOG_SAY_INFO, std::to_string(queue_.pending()) +
                                  " readings of an earlier run wait to be published");
    link_ = std::make_unique<MqttLink>();
    if (link_->start(o_, o_.prefix + "/" + name_ + "/status", &why) < 0) {
        Log_Say(LOG_SAY_ERROR, why);
        return -1;
    }
    const int r = link_->wait_first(3.0, &why);
    if (r < 0) {
        Log_Say(LOG_SAY_ERROR, why);
        return -1;
    }
    for (const std::string& e : link_->take_events()) Log_Say(LOG_SAY_INFO, e);
    if (r == 0)
        Log_Say(LOG_SAY_WARNING, "the broker at " + link_->where() +
                                     " does not answer yet; readings wait in the queue " + path);
    return 0;
}

void Logger::enqueue(const std::string& topic, const std::string& payload, bool retain) {
    if (!link_) return;
    std::string why;
    if (queue_.push((retain ? "1\t" : "0\t") + topic + "\t" + payload, &why) < 0)
        Log_Say(LOG_SAY_ERROR, why + ": a reading is not published (its record line is kept)");
}

void Logger::say_queue(bool force) {
    if (!link_) return;
    if (queue_.dropped() > dropped_said_) {
        Log_Say(LOG_SAY_WARNING,
                "the queue is full (" + std::to_string(o_.queue_max) +
                    " readings): " + std::to_string(queue_.dropped() - dropped_said_) +
                    " oldest dropped unpublished (" + std::to_string(queue_.dropped()) +
                    " in all)");
        dropped_said_ = queue_.dropped();
    }
    const double now = real_now();
    if (queue_.pending() > kWindow && (force || now - queue_said_at_ >= kQueueNoteEvery)) {
        Log_Say(LOG_SAY_INFO, std::to_string(queue_.pending()) + " readings wait for the broker");
        queue_said_at_ = now;
    }
}

void Logger::pump() {
    if (!link_) return;
    for (const std::string& e : link_->take_events()) {
        Log_Say(LOG_SAY_INFO, e);
        say_queue(true);
    }
    std::string why;
    if (link_->refused(&why)) {
        Log_Say(LOG_SAY_ERROR, why);
        fatal_ = true;
        gvLogStop = 1;
    }
    for (int mid : link_->take_acks()) acked_.insert(mid);
    while (!in_flight_.empty() && acked_.erase(in_flight_.front().mid)) {
        queue_.ack(in_flight_.front().end);
        in_flight_.pop_front();
    }
    if (in_flight_.empty()) acked_.clear();  // "online" and the like: not the queue's
    if (link_->connected()) {
        std::string line;
        long end = 0;
        while (static_cast<int>(in_flight_.size()) < kWindow && queue_.next(&line, &end)) {
            const auto t1 = line.find('\t', 2);
            if (line.size() < 3 || t1 == std::string::npos) {
                queue_.ack(end);  // not a line this program wrote: passed over
                continue;
            }
            int mid = 0;
            if (link_->publish(line.substr(2, t1 - 2), line.substr(t1 + 1), line[0] == '1', &mid) <
                0) {
                queue_.unread(end, line.size());
                break;
            }
            in_flight_.push_back({mid, end});
        }
    }
    say_queue(false);
}

void Logger::turn_done(int index) {
    const Bus_Module& m = bus_.modules[index];
    LogModule& lm = mods_[index];
    ModuleReading r;
    Log_Take_Reading(m, &r);
    if (m.ok) {
        for (int ch = 1; ch <= 4; ++ch) {
            int v = 0;
            if (Mobus_RW_datas(m.address, MB_READ_HOLDING, REG_AUX(ch), 1, kBus_Wait, &v) >= 0) {
                r.ch[ch - 1].aux_read = true;
                r.ch[ch - 1].aux = v;
            }
        }
    }
    r.wall = Log_Wall_Now();
    r.key = lm.key;
    r.seq = ++lm.seq;
    std::string pv[4], why;
    Log_Record_Texts(r, pv);
    if (Record_Append(lm.records, Log_Record_Time(r.wall), pv, r.ok, &why) < 0)
        Log_Say(LOG_SAY_ERROR, "module " + std::to_string(m.address) + ": " + why);
    if (!m.ok && lm.online != 0)
        Log_Say(LOG_SAY_WARNING, "module " + std::to_string(m.address) + ": " + m.why);
    if (m.ok && lm.online == 0)
        Log_Say(LOG_SAY_INFO, "module " + std::to_string(m.address) + " answers again");
    if (link_) {
        const std::string base = o_.prefix + "/" + lm.key;
        for (int ch = 1; ch <= 4; ++ch)
            enqueue(base + "/ch" + std::to_string(ch), Log_Payload(r, ch), false);
        const int online = m.ok ? 1 : 0;
        // With one module its status topic is the logger's, which the connection sets.
        if (online != lm.online && !(mods_.size() == 1 && online == 1 && lm.online < 0))
            enqueue(base + "/status", online ? "online" : "offline", true);
    }
    lm.online = m.ok ? 1 : 0;
}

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
    if (!link_) return;
    const double until = real_now() + kFlushSeconds;
    while (link_->connected() && queue_.pending() > 0 && real_now() < until) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (queue_.pending())
        Log_Say(LOG_SAY_INFO, std::to_string(queue_.pending()) +
                                  " readings not yet published stay in the queue for the next run");
    if (link_->connected() && mods_.size() > 1)
        for (const LogModule& lm : mods_) {
            int mid = 0;
            link_->publish(o_.prefix + "/" + lm.key + "/status", "offline", true, &mid);
        }
    link_->stop(kFlushSeconds);
}

int Logger::run() {
    if (open_port() < 0) return kExitFailed;
    if (find_modules() < 0 || start_mqtt() < 0) {
        CloseCom(gvCOM);
        return kExitFailed;
    }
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
        if (!round_done) continue;
        ++rounds;
        if (tty && !o_.quiet) {
            std::string line = "round " + std::to_string(rounds) + ":";
            for (size_t i = 0; i < bus_.modules.size(); ++i)
                line += " " + std::to_string(bus_.modules[i].address) +
                        (bus_.modules[i].ok ? " OK" : " NG");
            if (link_) line += ", " + std::to_string(queue_.pending()) + " unpublished";
            Log_Say(LOG_SAY_INFO, line);
        }
        if (o_.count && rounds >= o_.count) break;
        next_round += o_.interval;
        if (next_round < ClockNow()) next_round = ClockNow();
        wait_next_round(next_round);
    }
    flush_at_end();
    CloseCom(gvCOM);
    Log_Say(LOG_SAY_INFO, "stopped after " + std::to_string(rounds) + " rounds");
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
        static int qargc = 1;
        static char qname[] = "zkl";
        static char* qargv[] = {qname, nullptr};
        new QCoreApplication(qargc, qargv);  // the serial device's notifiers need one
    }
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (Work_Dirs_Setup(ec ? std::string(".") : self.parent_path().string(), &why) < 0)
        Log_Say(LOG_SAY_WARNING, why);

    gvLogStop = 0;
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
