// zkl survey and zkl watch: several modules on one line, through the device core's survey and
// its queue, the same the bus view uses.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli/zkl_cli.h"
#include "modbus/Modbus.h"
#include "model/bus_poll.h"
#include "model/pv_values.h"

namespace {

// Finds the modules on one line and prints their identity once, or their readings round after
// round. Both commands open the link, let a signal end their loops through gvStop, and close the
// link when the work is done. The watch takes its modules from the command line or from a survey,
// then gives the queue one turn at a time and prints a line for each module a turn reports.
// Results go to stdout, progress and errors to stderr, so stdout can be piped.
volatile std::sig_atomic_t gvStop = 0;

// Only sets the flag, which is all a signal handler can do portably; the loops test it between
// addresses and between turns, so a transaction under way finishes first.
void on_stop(int) {
    gvStop = 1;
}

// Address by address; false when the port itself failed. The progress line is redrawn in
// place, so it goes only to a terminal: in a log or a pipe it would be one long line.
bool survey(const CliOptions& o, std::vector<Bus_Module>* found) {
    const bool progress = !o.quiet && isatty(STDERR_FILENO);
    for (int a = kBus_First_Address; a <= kBus_Last_Address && !gvStop; ++a) {
        if (progress) std::fprintf(stderr, "\rAddress %d of %d", a, kBus_Last_Address);
        Bus_Module m;
        const int r = Bus_Survey_Address(a, o.survey_timeout, &m);
        if (r < 0) {
            if (progress) std::fputc('\n', stderr);
            std::fprintf(stderr, "zkl: the port failed: %s\n", Mobus_Last_Error_Text().c_str());
            return false;
        }
        // Zero means that no module was added for this address, and the survey goes on.
        if (r > 0) found->push_back(m);
    }
    if (progress) std::fputc('\n', stderr);
    return true;
}

// ch counts from 0. RxNG stands both for a failed read and for a PV whose decimals are not known,
// since the number could not be scaled.
std::string pv_text(const Bus_Module& m, int ch) {
    std::string text = "RxNG";
    if (m.pv_read[ch] && m.dp_known) Make_PV_text(m.pv[ch], m.dp[ch], &text);
    return text;
}

}  // namespace

int Cli_survey(const CliOptions& o) {
    if (Cli_open(o) < 0) return ZKL_EXIT_FAILED;
    std::signal(SIGINT, on_stop);
    std::vector<Bus_Module> found;
    // Ctrl+C ends the survey early but still returns true, so the modules found so far are listed
    // and the exit code is success.
    const bool ok = survey(o, &found);
    if (o.csv_out) std::printf("address,hardware,firmware,serial\n");
    for (const Bus_Module& m : found) {
        if (o.csv_out)
            std::printf("%d,0x%02X,0x%02X,%s\n", m.address, m.version.hw, m.version.fw,
                        m.serial.c_str());
        else
            std::printf("address %d\thardware 0x%02X\tfirmware 0x%02X\tserial %s\n", m.address,
                        m.version.hw, m.version.fw, m.serial.empty() ? "?" : m.serial.c_str());
    }
    if (!o.quiet) std::fprintf(stderr, "%zu module(s) found\n", found.size());
    Cli_close();
    return ok ? ZKL_EXIT_OK : ZKL_EXIT_FAILED;
}

int Cli_watch(const CliOptions& o) {
    if (Cli_open(o) < 0) return ZKL_EXIT_FAILED;
    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);
    Bus_Queue q;
    if (o.modules.empty()) {
        // A Ctrl+C during this survey leaves gvStop set, so the loop below takes no turn.
        if (!survey(o, &q.modules)) return ZKL_EXIT_FAILED;
    } else {
        for (int a : o.modules) {
            Bus_Module m;
            m.address = a;
            q.modules.push_back(m);
        }
    }
    if (q.modules.empty()) {
        std::fprintf(stderr, "zkl: no module on the line\n");
        Cli_close();
        return ZKL_EXIT_FAILED;
    }
    if (o.csv_out) std::printf("time,address,pv1,pv2,pv3,pv4,tr,status\n");
    // Output to a pipe or file is block-buffered; flushing here and after each line lets a reader
    // see it at once.
    std::fflush(stdout);
    int rounds = 0;
    // With cycles at 0 only a signal ends the loop.
    while (!gvStop && (o.cycles == 0 || rounds < o.cycles)) {
        int index = -1;
        bool done = false;
        // index stays -1 when the turn has no module to report; done marks the end of a round,
        // which is what --cycles counts.
        Bus_Queue_Turn(&q, &index, &done);
        if (index >= 0) {
            const Bus_Module& m = q.modules[static_cast<size_t>(index)];
            char stamp[16];
            const std::time_t now = std::time(nullptr);
            std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&now));
            char tr[16];
            // tr is held in tenths: 253 prints as 25.3. Without a reading the format is plain text
            // and the extra argument is ignored.
            std::snprintf(tr, sizeof tr, m.tr_read ? "%.1f" : "RxNG", m.tr / 10.0);
            const char* sep = o.csv_out ? "," : "\t";
            std::printf("%s%s%d", stamp, sep, m.address);
            for (int ch = 0; ch < 4; ++ch) std::printf("%s%s", sep, pv_text(m, ch).c_str());
            std::printf("%s%s%s%s\n", sep, tr, sep, m.ok ? "OK" : "NG");
            if (!m.ok && !o.quiet)
                std::fprintf(stderr, "zkl: address %d: %s\n", m.address, m.why.c_str());
            std::fflush(stdout);
        }
        if (done) ++rounds;
    }
    Cli_close();
    return ZKL_EXIT_OK;
}
