// zkl-bench-wait: what the user waits for, against the floor that the tool's own pauses,
// intervals and time-outs set: one failed scan step, one whole PV monitor cycle (also with one
// read unanswered in each, which shows what the silence waited for after a failure costs), and
// a click on Connect until the fourth channel's PV is shown. The real program runs: its panels, its
// event loop (Run_Event_Loop) and its timers; a thin layer under the serial operations timestamps
// every request sent and every answer read, and ends the loop once a case has what it needs. Two
// ways: in process on the virtual clock (time = real time + the virtual time the pauses and
// time-outs took, so the tool's own cost shows without waiting the time-outs out) and over a pty
// to zkl-sim on the real clock. Prints a table and a verdict; not a test.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "modbus/Modbus.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "sim/zkl_sim.h"
#include "tests/support/sim_process.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPort = 200;
// The tool's own figures that make the floors: the pause of every poll and version read, the
// port's read time-out, the PV timer's interval after a good tick (and its first interval in
// the panel file), five reads per poll tick and three for the version check.
constexpr double kPause = 0.1;
constexpr double kTimeout = 1.0;
constexpr double kPvInterval = 0.75;
constexpr int kReadsPerTick = 5;
constexpr int kVersionReads = 3;
constexpr double kScanStepFloor = kPause + kTimeout;
constexpr double kCycleFloor = 4 * (kReadsPerTick * kPause + kPvInterval);
// Click: version check, first interval, channels 1 to 3, then channel 4's DP and PV reads.
constexpr double kConnectFloor =
    kVersionReads * kPause + kPvInterval + 3 * (kReadsPerTick * kPause + kPvInterval) + 2 * kPause;
constexpr double kScanStepGoal = 0.003;  // seconds over the floor

struct Options {
    int steps = 20;    // failed scan steps
    int cycles = 4;    // PV monitor cycles
    int connects = 3;  // clicks on Connect
    bool virt = true;  // in process on the virtual clock
    bool pty = true;   // over the pty on the real clock
    std::string sim = ZKL_STAGE_DIR "/bin/zkl-sim";
};

// The time a user sees: the real clock, plus on the virtual clock the pauses and time-outs,
// which pass there in no real time.
double Now() {
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return ClockIsVirtual() ? real + ClockNow() : real;
}

// Requests sent and answers read, with their time and register.
struct Event {
    double at;
    bool sent;  // false: the read of its answer returned
    int function;
    int reg;
};

struct Recorder {
    std::vector<Event> events;
    std::vector<double> openSeconds, closeSeconds;  // each open and close of the port
    // Called after every event; returns true when the case has what it needs.
    std::function<bool(const Recorder&)> done;
    int lastReg = -1, lastFunction = -1;
    void add(bool sent) {
        events.push_back({Now(), sent, lastFunction, lastReg});
        if (done && done(*this)) gQuit = 1;  // the loop ends after the callback returns
    }
    int count(bool sent, int function, int reg) const {
        int n = 0;
        for (const Event& e : events) n += e.sent == sent && e.function == function && e.reg == reg;
        return n;
    }
    std::vector<double> times(bool sent, int function, int reg) const {
        std::vector<double> t;
        for (const Event& e : events)
            if (e.sent == sent && e.function == function && e.reg == reg) t.push_back(e.at);
        return t;
    }
};

Recorder gvRecorder;

class TimedChannel : public SerialChannel {
  public:
    explicit TimedChannel(std::unique_ptr<SerialChannel> inner) : inner_(std::move(inner)) {}
    ~TimedChannel() override {
        const double t0 = Now();
        inner_.reset();
        gvRecorder.closeSeconds.push_back(Now() - t0);
    }
    int flushOut() override { return inner_->flushOut(); }
    int flushIn() override { return inner_->flushIn(); }
    int write(const char* data, int count) override {
        const int r = inner_->write(data, count);
        if (count >= 4) {
            gvRecorder.lastFunction = static_cast<unsigned char>(data[1]);
            gvRecorder.lastReg =
                (static_cast<unsigned char>(data[2]) << 8) | static_cast<unsigned char>(data[3]);
            gvRecorder.add(true);
        }
        return r;
    }
    int read(char* data, int count, double timeoutSeconds) override {
        const int r = inner_->read(data, count, timeoutSeconds);
        gvRecorder.add(false);
        return r;
    }
    std::string errorText() const override { return inner_->errorText(); }
    void setWriteTimeout(double seconds) override { inner_->setWriteTimeout(seconds); }

  private:
    std::unique_ptr<SerialChannel> inner_;
};

class TimedBackend : public SerialBackend {
  public:
    explicit TimedBackend(std::shared_ptr<SerialBackend> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<SerialChannel> open(const std::string& path, const LineSettings& line,
                                        int* status, std::string* why) override {
        const double t0 = Now();
        auto channel = inner_->open(path, line, status, why);
        gvRecorder.openSeconds.push_back(Now() - t0);
        if (!channel) return nullptr;
        return std::make_unique<TimedChannel>(std::move(channel));
    }

  private:
    std::shared_ptr<SerialBackend> inner_;
};

double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Result {
    std::string what, how;
    double floor;
    std::vector<double> seconds;
    double goal;  // seconds over the floor; NAN: none set
    std::vector<std::pair<std::string, std::vector<double>>> parts;  // where the time went
};

void ignore_popup(const std::string&, const std::string&) {}

// The click on Connect, as a user's event: due at a moment of its own, seen when the loop
// gets to it. Returns the moment it was due.
double ScheduleConnectClick(QTimer* timer, double delaySeconds) {
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::disconnect(timer, nullptr, nullptr, nullptr);
    QObject::connect(timer, &QTimer::timeout, [] {
        int result = 0;
        CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
    });
    const double due = Now() + delaySeconds;
    timer->start(static_cast<int>(delaySeconds * 1000));
    return due;
}

// Runs the tool's event loop until the recorder says the case is done, or `guard` seconds of
// real time pass (then the case is reported incomplete).
bool RunLoop(double guard) {
    gQuit = 0;
    bool timedOut = false;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        timedOut = true;
        gQuit = 1;
    });
    stop.start(static_cast<int>(guard * 1000));
    Run_Event_Loop();
    gQuit = 0;
    return !timedOut;
}

void WriteFile(const std::string& name, const std::string& content) {
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
}

// Puts the port of COM<kPort> at `path`, the scan type and the address as given, and runs the
// start-up restore, which opens the port.
void Restore(const std::string& path, int scanType, int address) {
    WriteFile("COM_Map.txt", "COM" + std::to_string(kPort) + "=" + path + "\n");
    WriteFile("Com_Stat_Used.txt", std::to_string(kPort) + "\n0\n0\n8\n1\n");
    WriteFile("Scan_type_Used.txt", std::to_string(scanType) + "\n");
    WriteFile("ZKL_ID.txt", std::to_string(address) + "\n");
    Commu_initial();
    SetCtrlIndex(gvCommu, COMMU_SCAN_TYPE, scanType);
    DisplayPanel(gvCommu);
}

// Back to the communication panel with polling stopped, as "Communication" does.
void BackToCommu() {
    PVM_Commu_F(gvMenu_PVM, 0, nullptr, gvZKL_PVM);
    Stop_Scan_on_Esc();  // does nothing unless a scan runs
}

const int kVersionReg = 0x1F00;
const int kDpCh1 = 18;
const int kPvCh4 = 156 + 30;

// Failed scan steps: the module sits at address 254, so every step from address 1 on fails.
void ScanSteps(const std::string& path, const Options& o, const char* how,
               std::vector<Result>* out) {
    Restore(path, 1, 1);
    gvRecorder.events.clear();
    gvRecorder.openSeconds.clear();
    gvRecorder.closeSeconds.clear();
    const int want = o.steps + 1;
    gvRecorder.done = [want](const Recorder& r) { return r.count(true, 3, kVersionReg) >= want; };
    QTimer click;
    ScheduleConnectClick(&click, 0.05);
    const bool complete = RunLoop(want * 1.5 + 10);
    gvRecorder.done = nullptr;
    BackToCommu();
    Result res{"failed scan step", how, kScanStepFloor, {}, kScanStepGoal, {}};
    const auto t = gvRecorder.times(true, 3, kVersionReg);
    for (size_t i = 1; i < t.size(); i++) res.seconds.push_back(t[i] - t[i - 1]);
    // Where a step's time goes: from the request to the end of its read (the pause, the
    // time-out and the link's own cost), and from there to the next request (the record, the
    // port's close and re-open, the panel, the timer and the loop).
    std::vector<double> inRead, between;
    const auto reads = gvRecorder.times(false, 3, kVersionReg);
    for (size_t i = 0; i + 1 < t.size() && i < reads.size(); i++) {
        inRead.push_back(reads[i] - t[i]);
        between.push_back(t[i + 1] - reads[i]);
    }
    res.parts = {{"request to end of read", inRead},
                 {"end of read to next request", between},
                 {"  of which the port's close", gvRecorder.closeSeconds},
                 {"  of which the port's open", gvRecorder.openSeconds}};
    if (!complete) res.what += " (incomplete)";
    out->push_back(res);
}

// Whole PV monitor cycles: from one request for channel 1's DP to the next.
void PvCycles(const std::string& path, const Options& o, const char* how,
              std::vector<Result>* out) {
    Restore(path, 0, 1);
    gvRecorder.events.clear();
    const int want = o.cycles + 1;
    gvRecorder.done = [want](const Recorder& r) { return r.count(true, 3, kDpCh1) >= want; };
    QTimer click;
    ScheduleConnectClick(&click, 0.05);
    const bool complete = RunLoop(want * kCycleFloor * 1.5 + 10);
    gvRecorder.done = nullptr;
    BackToCommu();
    Result res{"PV monitor cycle", how, kCycleFloor, {}, NAN, {}};
    const auto t = gvRecorder.times(true, 3, kDpCh1);
    for (size_t i = 1; i < t.size(); i++) res.seconds.push_back(t[i] - t[i - 1]);
    if (!complete) res.what += " (incomplete)";
    out->push_back(res);
}

// Whole PV monitor cycles where channel 2's Aux read gets no answer each time: the tick goes on
// at once to the Tr read, which must first wait for the line to fall silent. The part "failed
// read to next request" is what that silence costs a cycle.
const int kAuxCh2 = REG_AUX(2);
void PvCyclesFailing(const std::string& path, const Options& o, const char* how,
                     std::vector<Result>* out) {
    Restore(path, 0, 1);
    gvRecorder.events.clear();
    const int want = o.cycles + 1;
    gvRecorder.done = [want](const Recorder& r) { return r.count(true, 3, kDpCh1) >= want; };
    QTimer click;
    ScheduleConnectClick(&click, 0.05);
    const bool complete = RunLoop(want * (kCycleFloor + 2) * 1.5 + 10);
    gvRecorder.done = nullptr;
    BackToCommu();
    Result res{"PV cycle, one read unanswered", how, kCycleFloor + kTimeout, {}, NAN, {}};
    const auto t = gvRecorder.times(true, 3, kDpCh1);
    for (size_t i = 1; i < t.size(); i++) res.seconds.push_back(t[i] - t[i - 1]);
    std::vector<double> after;
    const auto& ev = gvRecorder.events;
    for (size_t i = 0; i < ev.size(); i++) {
        if (!ev[i].sent || ev[i].function != 3 || ev[i].reg != kAuxCh2) continue;
        // From the end of its read to the next request sent; the reads in between are the
        // silence being waited for.
        size_t j = i + 1;
        while (j < ev.size() && ev[j].sent) j++;
        const size_t readEnd = j;
        while (j < ev.size() && !ev[j].sent) j++;
        if (j < ev.size()) after.push_back(ev[j].at - ev[readEnd].at);
    }
    res.parts = {{"failed read to next request", after}};
    if (!complete) res.what += " (incomplete)";
    out->push_back(res);
}

// A click on Connect until the read of channel 4's PV has returned (its text is set next).
void Connects(const std::string& path, const Options& o, const char* how,
              std::vector<Result>* out) {
    Result res{"Connect to 4th PV shown", how, kConnectFloor, {}, NAN, {}};
    for (int i = 0; i < o.connects; i++) {
        Restore(path, 0, 1);
        gvRecorder.events.clear();
        gvRecorder.done = [](const Recorder& r) { return r.count(false, 3, kPvCh4) >= 1; };
        QTimer click;
        const double due = ScheduleConnectClick(&click, 0.05 + 0.013 * i);
        const bool complete = RunLoop(kConnectFloor * 2 + 10);
        gvRecorder.done = nullptr;
        const auto t = gvRecorder.times(false, 3, kPvCh4);
        BackToCommu();
        if (!complete || t.empty()) {
            res.what = "Connect to 4th PV shown (incomplete)";
            continue;
        }
        res.seconds.push_back(t.front() - due);
    }
    out->push_back(res);
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--steps" && more) {
            o->steps = std::atoi(argv[++i]);
        } else if (a == "--cycles" && more) {
            o->cycles = std::atoi(argv[++i]);
        } else if (a == "--connects" && more) {
            o->connects = std::atoi(argv[++i]);
        } else if (a == "--virtual-only") {
            o->pty = false;
        } else if (a == "--pty-only") {
            o->virt = false;
        } else if (a == "--sim" && more) {
            o->sim = argv[++i];
        } else {
            return false;
        }
    }
    return o->steps >= 1 && o->cycles >= 1 && o->connects >= 1;
}

const char* kUsage =
    "usage: zkl-bench-wait [--steps N] [--cycles N] [--connects N] [--virtual-only | --pty-only]\n"
    "                      [--sim PATH-TO-zkl-sim]\n"
    "defaults: 20 failed scan steps, 4 PV monitor cycles, 3 clicks on Connect, each in process\n"
    "on the virtual clock and over a pty to zkl-sim on the real clock.\n";

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseOptions(argc, argv, &opt)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    UiSetPopupHandler(ignore_popup);

    // A private installation tree: bin/ (the working directory), ui/, help/, Record/.
    char dirTemplate[] = "/tmp/zkl-bench-wait-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("zkl-bench-wait: mkdtemp");
        return 1;
    }
    const fs::path root = dirTemplate;
    for (const char* sub : {"bin", "ui", "help", "Record"}) fs::create_directories(root / sub);
    std::error_code ec;
    fs::copy(fs::path(ZKL_STAGE_DIR) / "ui", root / "ui", fs::copy_options::recursive, ec);
    fs::current_path(root / "bin");

    if (Load_All_Panels() < 0) {
        std::fprintf(stderr, "zkl-bench-wait: %s\n", UiLastErrorText().c_str());
        return 1;
    }
    std::vector<Result> results;
    int status = 0;

    if (opt.virt) {
        // A pty stands in for the adapter so that the port can be listed and opened; the
        // in-process module answers behind it.
        const int pty = posix_openpt(O_RDWR | O_NOCTTY);
        if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0) {
            std::perror("zkl-bench-wait: posix_openpt");
            return 1;
        }
        const std::string path = ptsname(pty);
        ClockSetVirtual(true);
        zklsim::Config config;
        config.thermal = false;
        auto module = std::make_shared<zklsim::Module>(config);
        Rs232SetBackend(std::make_shared<TimedBackend>(zklsim::MakeInProcessBackend(module)));
        module->setConfigLine(254, 4);
        ScanSteps(path, opt, "in process, virtual clock", &results);
        module->setConfigLine(1, 4);
        PvCycles(path, opt, "in process, virtual clock", &results);
        Connects(path, opt, "in process, virtual clock", &results);
        zklsim::Faults auxLost;
        auxLost.targeted = {zklsim::FailRead(kAuxCh2)};
        module->setFaults(auxLost);
        PvCyclesFailing(path, opt, "in process, virtual clock", &results);
        module->setFaults({});
        CloseCom(gvCOM);
        Rs232SetBackend(nullptr);
        ClockSetVirtual(false);
        close(pty);
    }
    if (opt.pty) {
        Rs232SetBackend(std::make_shared<TimedBackend>(Rs232RealBackend()));
        for (int address : {254, 1, 0}) {
            zklsim::Config config;
            // Address 0 stands for the module at 1 with channel 2's Aux read unanswered.
            config.address = address == 0 ? 1 : address;
            config.thermal = false;
            zklsim::Faults faults;
            if (address == 0) faults.targeted = {zklsim::FailRead(kAuxCh2)};
            SimProcess sim;
            std::string error;
            const std::string link = (root / "bin" / "ttyZKL").string();
            if (sim.start(opt.sim, SimArgs(link, config, faults), 10.0, &error) != 0) {
                std::fprintf(stderr, "zkl-bench-wait: %s\n", error.c_str());
                status = 1;
                break;
            }
            if (address == 254) {
                ScanSteps(link, opt, "pty, real clock", &results);
            } else if (address == 0) {
                PvCyclesFailing(link, opt, "pty, real clock", &results);
            } else {
                PvCycles(link, opt, "pty, real clock", &results);
                Connects(link, opt, "pty, real clock", &results);
            }
            CloseCom(gvCOM);
            sim.stop();
        }
        Rs232SetBackend(nullptr);
    }

    std::printf(
        "zkl-bench-wait: the real panels and event loop; times from the click or from one\n"
        "request to the next of its kind. Floors: scan step = pause %.1f s + time-out %.1f s;\n"
        "PV cycle = 4 x (%d reads x %.1f s pause + %.2f s interval); Connect to the 4th PV =\n"
        "%d version reads x %.1f s + first interval %.2f s + 3 ticks + channel 4's DP and PV\n"
        "reads. On the virtual clock, time = real time + virtual time.\n\n",
        kPause, kTimeout, kReadsPerTick, kPause, kPvInterval, kVersionReads, kPause, kPvInterval);
    std::printf("%-36s %-26s %3s %9s %9s %9s %9s %9s  %s\n", "what", "how", "n", "floor s",
                "median s", "min s", "max s", "over ms", "goal");
    bool allMet = true;
    for (const Result& r : results) {
        const double med = Median(r.seconds);
        const double lo =
            r.seconds.empty() ? NAN : *std::min_element(r.seconds.begin(), r.seconds.end());
        const double hi =
            r.seconds.empty() ? NAN : *std::max_element(r.seconds.begin(), r.seconds.end());
        const double over = med - r.floor;
        std::string verdict = "(none set)";
        if (!std::isnan(r.goal)) {
            const bool met = !r.seconds.empty() && over <= r.goal &&
                             r.what.find("incomplete") == std::string::npos;
            allMet = allMet && met;
            char text[64];
            std::snprintf(text, sizeof text, "<= %.0f ms over: %s", r.goal * 1000,
                          met ? "met" : "NOT met");
            verdict = text;
        }
        std::printf("%-36s %-26s %3zu %9.3f %9.4f %9.4f %9.4f %9.2f  %s\n", r.what.c_str(),
                    r.how.c_str(), r.seconds.size(), r.floor, med, lo, hi, over * 1000,
                    verdict.c_str());
        for (const auto& [name, v] : r.parts)
            std::printf("    %-32s %-26s %3zu %9s %9.4f\n", name.c_str(), "", v.size(), "",
                        Median(v));
        if (r.what.find("incomplete") != std::string::npos) status = 1;
    }
    std::printf("\nverdict: %s\n", allMet ? "every goal met" : "goals NOT all met");

    fs::current_path("/", ec);
    fs::remove_all(root, ec);
    return status;
}
