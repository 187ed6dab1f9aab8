// The verbs of zkl: results on stdout, progress and messages on stderr.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/zkl_cli.h"
#include "modbus/Modbus.h"
#include "model/snapshot.h"

namespace {

// A volatile sig_atomic_t because the signal handler writes it while normal code polls it. Nothing
// here sets it back to 0, so once raised it stops the current operation and also ends a provision
// loop at its next check.
volatile std::sig_atomic_t gvInterrupted =
    0;  // Ctrl-C: the operation stops before its next request

void on_interrupt(int) {
    gvInterrupted = 1;
}

// Must be called before the operation starts, since it also installs the Ctrl-C handler. The
// returned callback keeps the pointer what, not a copy of the words, so pass a string literal or
// other text that outlives the operation.
SnapProgress progress_of(const CliOptions& o, const char* what) {
    std::signal(SIGINT, on_interrupt);
    // Progress redraws one line with a carriage return, which only suits a terminal; redirected
    // stderr stays free of it.
    const bool show = !o.quiet && ::isatty(STDERR_FILENO);
    return [show, what](int done, int total) {
        if (show) std::fprintf(stderr, "\r%s %d/%d ", what, done, total);
        if (show && done == total) std::fputc('\n', stderr);
        // Polled even when nothing is shown, so Ctrl-C works with quiet output too. False asks the
        // operation to stop.
        return gvInterrupted == 0;
    };
}

int fail(const std::string& why) {
    std::fprintf(stderr, "zkl: %s\n", why.c_str());
    return ZKL_EXIT_FAILED;
}

// Prints like fail() but returns the usage code, for wrong arguments and unreadable snapshot
// files, so scripts can tell them from a failed operation.
int bad_file(const std::string& why) {
    std::fprintf(stderr, "zkl: %s\n", why.c_str());
    return ZKL_EXIT_USAGE;
}

// Shared by restore and undo. Registers that did not take their value give the same code as a
// compare that found differences; a result not named here, such as a cancel, counts as failed.
int restore_exit(int result) {
    if (result == SNAP_OK) return ZKL_EXIT_OK;
    if (result == SNAP_E_NOT_TAKEN) return ZKL_EXIT_DIFFERS;
    if (result == SNAP_E_OTHER_MODULE || result == SNAP_E_NOTHING) return ZKL_EXIT_USAGE;
    return ZKL_EXIT_FAILED;
}

SnapRestoreOptions restore_options(const CliOptions& o, int file_groups) {
    SnapRestoreOptions r;
    // A negative mask means that none was chosen, so 0 is a real choice of no groups.
    r.mask = o.mask >= 0 ? o.mask : SNAP_SETTINGS;
    if (o.with_line) r.mask |= SNAP_BIT(SNAP_LINE);
    // Must come after the line bit is added, so that no group missing from the file is asked for:
    // a choice of binary 1001 with a file holding 0011 leaves 0001.
    r.mask &= file_groups;
    r.other_module_ok = o.other_ok;
    r.write_all = o.write_all;
    r.reopen_line = Cli_reopen;
    if (o.undo) r.history = "zkl-restore";
    r.progress = progress_of(o, "writing");
    return r;
}

}  // namespace

int Cli_save(const CliOptions& o) {
    if (o.files.size() != 1) return bad_file("save needs one FILE");
    if (Cli_open(o) < 0) return ZKL_EXIT_FAILED;
    std::string why;
    const int r =
        Snapshot_save(o.files[0], o.mask >= 0 ? o.mask : SNAP_ALL, progress_of(o, "reading"), &why);
    // Closed before the result is looked at, so every return below leaves the port closed.
    Cli_close();
    if (r == SNAP_CANCELLED) return fail("cancelled; no file written");
    if (r != SNAP_OK) return fail(why + "; no file written");
    std::fprintf(stderr, "zkl: saved %s\n", o.files[0].c_str());
    return ZKL_EXIT_OK;
}

int Cli_compare(const CliOptions& o) {
    if (o.files.empty() || o.files.size() > 2) return bad_file("compare needs FILE [OTHER-FILE]");
    Snapshot a, b;
    std::string why;
    if (Snapshot_read_file(o.files[0], &a, &why) < 0) return bad_file(why);
    std::string right = "module";
    if (o.files.size() == 2) {
        if (Snapshot_read_file(o.files[1], &b, &why) < 0) return bad_file(why);
        right = "other";
    } else {
        if (Cli_open(o) < 0) return ZKL_EXIT_FAILED;
        // Reads just the groups the file holds, as others would have nothing to be compared with.
        const int r = Snapshot_read(a.groups, progress_of(o, "reading"), &b, &why);
        Cli_close();
        if (r != SNAP_OK) return fail(r == SNAP_CANCELLED ? "cancelled" : why);
    }
    const int mask = o.mask >= 0 ? o.mask : SNAP_ALL;
    int count = 0;
    const std::vector<SnapDiff> rows = Snapshot_compare(a, b, mask, &count);
    std::printf("  %-9s %-10s %8s %10s %10s\n", "group", "name", "register", "file", right.c_str());
    for (const SnapDiff& d : rows) {
        // Hides equal rows from the table only; the summary still counts them in rows.size().
        if (!d.differs && !o.all_rows) continue;
        std::printf("%c %-9s %-10s %8d %10s %10s\n", d.differs ? '*' : ' ',
                    Snapshot_group_name(d.group), d.name.c_str(), d.address,
                    d.in_a ? d.shown_a.c_str() : "-", d.in_b ? d.shown_b.c_str() : "-");
    }
    // Only a notice: differing codes do not change the exit code.
    if (a.hw != b.hw || a.fw != b.fw)
        std::fprintf(stderr,
                     "zkl: the file is of hardware 0x%02X firmware 0x%02X, the %s of "
                     "hardware 0x%02X firmware 0x%02X\n",
                     a.hw, a.fw, right.c_str(), b.hw, b.fw);
    std::fprintf(stderr, "zkl: %d of %zu registers differ\n", count, rows.size());
    return count == 0 ? ZKL_EXIT_OK : ZKL_EXIT_DIFFERS;
}

int Cli_restore(const CliOptions& o) {
    if (o.files.size() != 1) return bad_file("restore needs one FILE");
    Snapshot file;
    std::string why;
    if (Snapshot_read_file(o.files[0], &file, &why) < 0) return bad_file(why);
    if (Cli_open(o) < 0) return ZKL_EXIT_FAILED;
    SnapRestoreReport rep;
    const int r = Snapshot_restore(file, restore_options(o, file.groups), &rep);
    Cli_close();
    // Printed for failed and cancelled restores too, so the user sees how far it got.
    std::fputs(Snapshot_report_text(rep).c_str(), stdout);
    if (r == SNAP_E_OTHER_MODULE)
        std::fprintf(stderr, "zkl: %s; --other-module restores it all the same\n", rep.why.c_str());
    return restore_exit(r);
}

int Cli_undo(const CliOptions& o) {
    if (!o.files.empty()) return bad_file("undo takes no FILE");
    if (Cli_open(o) < 0) return ZKL_EXIT_FAILED;
    // No file is loaded here, so SNAP_ALL leaves the chosen groups untrimmed.
    SnapRestoreOptions ro = restore_options(o, SNAP_ALL);
    SnapRestoreReport rep;
    const int r = Snapshot_undo_last(ro, &rep);
    Cli_close();
    std::fputs(Snapshot_report_text(rep).c_str(), stdout);
    return restore_exit(r);
}

// One module after another on the same port: Enter on stdin when the next one is connected.
int Cli_provision(const CliOptions& o) {
    if (o.files.size() != 1) return bad_file("provision needs one FILE");
    Snapshot file;
    std::string why;
    if (Snapshot_read_file(o.files[0], &file, &why) < 0) return bad_file(why);
    int failures = 0;
    // A count of 0 runs until input ends or Ctrl-C is seen.
    for (int n = 1; o.count == 0 || n <= o.count; ++n) {
        std::fprintf(stderr, "zkl: connect module %d and press Enter (end of input stops)\n", n);
        std::string answer;
        if (!std::getline(std::cin, answer) || gvInterrupted) break;
        SnapRestoreReport rep;
        std::string line;
        // A port that does not open gives its line too: no module answers there.
        Cli_open(o);
        const int r =
            Snapshot_batch_one(file, o.files[0], restore_options(o, file.groups), &rep, &line);
        Cli_close();
        // Written after each module, so earlier results are kept if the batch ends early. A line
        // that cannot be written stops the batch.
        if (Snapshot_batch_append(o.csv, line, &why) < 0) return fail(why);
        std::fprintf(stderr, "zkl: module %d: %s\n", n, r == SNAP_OK ? "ok" : rep.why.c_str());
        // A failed module does not end the batch; it only makes the final exit code a failure.
        if (r != SNAP_OK) ++failures;
    }
    return failures == 0 ? ZKL_EXIT_OK : ZKL_EXIT_FAILED;
}
