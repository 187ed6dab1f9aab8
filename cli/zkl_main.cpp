// zkl VERB [OPTIONS] FILE...: save, compare, restore and provision module snapshots from a shell,
// with no display. The files of the run (COM map, undo history) are the tool's own.
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/zkl_cli.h"
#include "logger/zkl_log.h"
#include "model/snapshot.h"
#include "platform/work_dirs.h"

namespace {

// Turns the command line into one CliOptions and hands it to the function of the chosen verb,
// whose return value becomes the exit status. The log verb is passed on before any option is
// parsed, with its own arguments. For the others, parsing comes first, then the check for a port,
// then the setup of the tool's folders, and only then the verb. A bad option ends the run with the
// usage status before a folder is set up or a port opened.
const char* const kUsage =
    "Usage: zkl VERB [OPTIONS] FILE...\n"
    "Module snapshots of a ZKL temperature controller over Modbus RTU.\n"
    "\n"
    "Verbs:\n"
    "  save FILE              read the module's settings into FILE\n"
    "  compare FILE [OTHER]   FILE against the module, or against the snapshot OTHER\n"
    "  restore FILE           write FILE's settings to the module and read them back\n"
    "  undo                   put back what the last restore changed\n"
    "  provision FILE         restore FILE to one module after another (Enter: next module)\n"
    "  survey                 list the modules on the line: addresses 1..247 that answer,\n"
    "                         with hardware code, firmware and serial number\n"
    "  watch                  every module's PVs and Tr, one line per module and round\n"
    "  log                    log the modules' readings to record files and an MQTT broker\n"
    "                         (zkl log --help)\n"
    "\n"
    "Options:\n"
    "  --port PATH|COMn       the serial port: a device path, tcp://HOST:PORT, or a COM number\n"
    "                         of the COM map\n"
    "  --addr N               the module's slave address (default 1)\n"
    "  --line CODE            the port's line-setting code 0..15 (default 4: 9600 8N1)\n"
    "  --groups LIST          groups to save, compare or restore, by commas: ch1..ch4, params,\n"
    "                         alarms, ranges, options, line, identity, settings, all\n"
    "  --all                  compare: print every register, not only those that differ\n"
    "  --with-line            restore: the line setting and address too, last\n"
    "  --other-module         restore: accept a snapshot of other hardware or firmware\n"
    "  --write-all            restore: write registers that already hold the value too\n"
    "  --no-undo              restore: keep no undo snapshot\n"
    "  --csv FILE             provision: the result lines (default provision.csv)\n"
    "  --count N              provision: stop after N modules\n"
    "  --timeout MS           survey: time-out per address (default 50, 5..1000)\n"
    "  --modules LIST         watch: these addresses, by commas (default: a survey first)\n"
    "  --cycles N             watch: stop after N rounds (default: on Ctrl+C)\n"
    "  --format text|csv      survey and watch: the form of the lines on stdout\n"
    "  --quiet                no progress\n"
    "  -h, --help             this text\n"
    "\n"
    "Exit status: 0 success; 1 a difference or a register that did not take; 2 a bad command\n"
    "line or snapshot file; 3 a failure of the link, a write or a file.\n";

// Returns the exit code as well as printing, so that callers can report and leave in one
// statement.
int usage_error(const std::string& why) {
    std::fprintf(stderr, "zkl: %s\nTry 'zkl --help'.\n", why.c_str());
    return ZKL_EXIT_USAGE;
}

// Decimal only, both bounds included. *value is written only on success, so a default in the
// options survives a refused text.
bool to_int(const char* text, int lo, int hi, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty text and trailing characters, as in "12x", are refused. A number too large for long
    // comes back from strtol as its limit and fails the range test, as the bounds used here are
    // far smaller.
    if (!*text || *end || v < lo || v > hi) return false;
    *value = static_cast<int>(v);
    return true;
}

// If the path cannot be resolved, it is kept as typed, and the verb that opens it meets the error.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

}  // namespace

// Options may stand before or after the verb, and a repeated single-value option keeps its last
// value.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the serial device's notifiers need one
    // The logger takes its own options and settings file.
    if (argc > 1 && std::strcmp(argv[1], "log") == 0) return zkl_log_main(argc - 1, argv + 1);
    CliOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like, even one that starts with a dash, and
        // moves i past it. At the end of the line it returns false and leaves the pointer null.
        auto value = [&](const char** out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return ZKL_EXIT_OK;
        } else if (a == "--port") {
            if (!value(&v)) return usage_error("--port needs PATH or COMn");
            o.port = v;
        } else if (a == "--addr") {
            if (!value(&v) || !to_int(v, 1, 247, &o.addr))
                return usage_error("--addr needs a slave address 1..247");
        } else if (a == "--line") {
            if (!value(&v) || !to_int(v, 0, 15, &o.line))
                return usage_error("--line needs a line-setting code 0..15");
        } else if (a == "--groups") {
            std::string why;
            // v is still null when the list is absent, which is how the message below tells a
            // missing list from one that was refused with a reason.
            if (!value(&v) || (o.mask = Snapshot_mask_of_names(v, &why)) < 0)
                return usage_error("--groups: " + (v ? why : std::string("needs a list")));
        } else if (a == "--count") {
            // The lower bound is 1: running without a limit, stored as 0, is had by leaving the
            // option out. The same holds for --cycles.
            if (!value(&v) || !to_int(v, 1, 1000000, &o.count))
                return usage_error("--count needs a number of modules");
        } else if (a == "--csv") {
            if (!value(&v)) return usage_error("--csv needs a FILE");
            o.csv = v;
        } else if (a == "--timeout") {
            int ms = 0;
            if (!value(&v) || !to_int(v, 5, 1000, &ms))
                return usage_error("--timeout needs milliseconds 5..1000");
            // The option is in milliseconds, the survey's time-out in seconds: 50 becomes 0.05.
            o.survey_timeout = ms / 1000.0;
        } else if (a == "--modules") {
            if (!value(&v)) return usage_error("--modules needs a list of addresses");
            std::string list = v;
            // The test is <= so that an empty last item is seen and refused. For "1,5" the first
            // pass takes "1" and sets from to 2; the second finds no comma, takes "5" up to the
            // size 3 and sets from to 4, which ends the loop. "1," leaves an empty item at 2 and
            // is an error, as is an empty list.
            for (size_t from = 0; from <= list.size();) {
                const size_t comma = std::min(list.find(',', from), list.size());
                int addr = 0;
                if (!to_int(list.substr(from, comma - from).c_str(), 1, 247, &addr))
                    return usage_error("--modules: addresses 1..247, by commas");
                // Addresses keep the order given, a repeated one is added again, and a second
                // --modules extends the list.
                o.modules.push_back(addr);
                from = comma + 1;
            }
        } else if (a == "--cycles") {
            if (!value(&v) || !to_int(v, 1, 100000000, &o.cycles))
                return usage_error("--cycles needs a number of rounds");
        } else if (a == "--format") {
            // The value is compared only after value() succeeded, so strcmp is not given a null
            // pointer.
            if (!value(&v) || (std::strcmp(v, "text") != 0 && std::strcmp(v, "csv") != 0))
                return usage_error("--format needs text or csv");
            o.csv_out = std::strcmp(v, "csv") == 0;
        } else if (a == "--all") {
            o.all_rows = true;
        } else if (a == "--with-line") {
            o.with_line = true;
        } else if (a == "--other-module") {
            o.other_ok = true;
        } else if (a == "--write-all") {
            o.write_all = true;
        } else if (a == "--no-undo") {
            o.undo = false;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone dash is too short to count as an option and falls through to the verb or the
            // files.
            return usage_error("unknown option " + a);
        } else if (o.verb.empty()) {
            // The first bare word is the verb; each later one is a file.
            o.verb = a;
        } else {
            // File names are resolved here, before Work_Dirs_Setup runs, so they refer to the
            // folder the command was started in.
            o.files.push_back(absolute(a));
        }
    }
    // Done after the loop so that the default name is resolved in the same way as one given by
    // --csv.
    o.csv = absolute(o.csv);
    if (o.verb.empty()) return usage_error("no verb");
    // Comparing two snapshot files needs no module; with one file the other side is the module.
    const bool needs_port = !(o.verb == "compare" && o.files.size() == 2);
    // The verbs are listed so that an unknown one is not asked for a port but reaches the "unknown
    // verb" message at the end.
    if (needs_port && o.port.empty() &&
        (o.verb == "save" || o.verb == "compare" || o.verb == "restore" || o.verb == "undo" ||
         o.verb == "provision" || o.verb == "survey" || o.verb == "watch"))
        return usage_error(o.verb + " needs --port");

    // The tool's folders: its COM map, its undo history.
    std::error_code ec;
    // On Linux this link names the running program, so the folders go by where the tool is
    // installed, not by where it is called from. If the link cannot be read, the current folder is
    // used.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string why;
    // A failed setup is reported but does not stop the verb.
    if (Work_Dirs_Setup(ec ? std::string(".") : self.parent_path().string(), &why) < 0)
        std::fprintf(stderr, "zkl: %s\n", why.c_str());

    if (o.verb == "save") return Cli_save(o);
    if (o.verb == "compare") return Cli_compare(o);
    if (o.verb == "restore") return Cli_restore(o);
    if (o.verb == "undo") return Cli_undo(o);
    if (o.verb == "provision") return Cli_provision(o);
    if (o.verb == "survey") return Cli_survey(o);
    if (o.verb == "watch") return Cli_watch(o);
    // Reached only when no verb above matched, as each of those returns.
    return usage_error("unknown verb " + o.verb);
}
