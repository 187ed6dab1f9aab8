// Snapshots over the link: the read of a module, the comparison of two snapshots and the restore
// with its read-back. Every request is a Mobus_Read / Mobus_Write at gvID with the pauses the
// pages use: 0.2 s for a block, 0.1 s for one or two registers; 0.18 s for a parameter write.
#include <QDateTime>
#include <algorithm>

#include "modbus/Modbus.h"
#include "model/Search_APIs.h"
#include "model/identity.h"
#include "model/registers.h"
#include "model/snapshot.h"

namespace {

constexpr float kBlockWait = 0.2f;
constexpr float kSmallWait = 0.1f;
constexpr float kParasWriteWait = 0.18f;
constexpr float kLineWriteWait = 0.2f;
constexpr int kMaxBlock = 32;

// One read request: count registers from start.
struct Run {
    int start, count;
};

// Sorts the addresses and joins neighbours into shared requests, whatever order the groups came
// in. Addresses 10, 11, 12 and 20 give {10, 3} and {20, 1}; 40 in a row give one run of 32 and one
// of 8. A gap always ends a run, so no register that was not asked for is read.
std::vector<Run> runs_of(const std::vector<SnapReg>& regs) {
    std::vector<int> addresses;
    for (const SnapReg& r : regs) addresses.push_back(r.address);
    std::sort(addresses.begin(), addresses.end());
    std::vector<Run> runs;
    for (int a : addresses) {
        if (!runs.empty() && runs.back().start + runs.back().count == a &&
            runs.back().count < kMaxBlock)
            ++runs.back().count;
        else
            runs.push_back({a, 1});
    }
    return runs;
}

float read_wait(int count) {
    return count > 2 ? kBlockWait : kSmallWait;
}

// The range test needs the channel groups to be numbered without gaps from SNAP_CH1 to SNAP_CH4.
// Snapshot_read counts on the same when it adds c to SNAP_CH1.
float write_wait(int group) {
    if (group >= SNAP_CH1 && group <= SNAP_CH4) return kParasWriteWait;
    return group == SNAP_LINE ? kLineWriteWait : kSmallWait;
}

// Brings a 16-bit word to the form a snapshot keeps, by the sign flag of the register's row:
// 0xFFFE becomes -2 for a signed register and stays 65534 for an unsigned one. Snapshots are
// compared by these ints, so both sides must have the same form.
int as_stored(const SnapReg& r, int value) {
    value &= 0xFFFF;
    return Reg_info(r.row)->is_signed && value >= 0x8000 ? value - 0x10000 : value;
}

// With no callback the work simply goes on; a callback that returns false asks for a stop.
bool step(const SnapProgress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// Qt's ISO text for plain local time carries no offset. Converting to a fixed offset first puts it
// at the end, such as +02:00, so the moment stays clear in another time zone.
std::string now_text() {
    return QDateTime::currentDateTime()
        .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
        .toString(Qt::ISODate)
        .toStdString();
}

std::string code_text(int hw, int fw) {
    char text[64];
    std::snprintf(text, sizeof text, "hardware 0x%02X firmware 0x%02X", hw & 0xFF, fw & 0xFF);
    return text;
}

}  // namespace

// Gathers the registers of the chosen groups, reads them in runs and sorts the values back to
// their registers. The result is built in out and reaches *s only after every request has
// succeeded, so a failure or a cancel leaves the caller's snapshot as it was. A cancel sets no
// text in why; Snapshot_before_write adds its own.
int Snapshot_read(int mask, const SnapProgress& progress, Snapshot* s, std::string* why) {
    Snapshot out;
    out.saved = now_text();
    // Bits outside the known groups are dropped here because the mask is stored as the snapshot's
    // groups at the end.
    mask &= SNAP_ALL;
    std::vector<SnapReg> regs;
    for (int g = 0; g < SNAP_GROUPS; ++g)
        if (mask & SNAP_BIT(g))
            for (const SnapReg& r : Snapshot_layout(g)) regs.push_back(r);
    const std::vector<Run> runs = runs_of(regs);
    // The DP of all four channels goes into the snapshot, so each channel group left out costs one
    // extra request. With one channel group chosen and 2 runs, total is 1 for the version + 3 + 2
    // = 6.
    int dp_reads = 0;
    for (int c = 0; c < 4; ++c) dp_reads += (mask & SNAP_BIT(SNAP_CH1 + c)) ? 0 : 1;
    const int total = 1 + dp_reads + static_cast<int>(runs.size());
    int done = 0;
    auto failed = [&](int r) {
        if (why) *why = Mobus_Last_Error_Text();
        return r;
    };

    if (!step(progress, done, total)) return SNAP_CANCELLED;
    ModuleVersion version;
    int r = Read_Module_Version(&version);
    // A failed version read ends the work only when both codes are still 0; if either came
    // through, the read goes on.
    if (r < 0 && version.hw == 0 && version.fw == 0) return failed(r);
    out.hw = version.hw;
    out.fw = version.fw;
    ++done;

    // One slot for each 16-bit address: a run's reply lands at its own addresses, and the loops
    // below look values up by address without any offset.
    std::vector<int> values(65536, 0);
    for (const Run& run : runs) {
        if (!step(progress, done, total)) return SNAP_CANCELLED;
        if ((r = Mobus_Read(run.start, run.count, read_wait(run.count), &values[run.start])) < 0)
            return failed(r);
        ++done;
    }
    for (int c = 0; c < 4; ++c) {
        // A chosen channel's DP has to come from its group's own registers, read in the runs
        // above.
        if (mask & SNAP_BIT(SNAP_CH1 + c)) continue;
        if (!step(progress, done, total)) return SNAP_CANCELLED;
        if ((r = Mobus_Read(REG_DP(c + 1), 1, kSmallWait, &values[REG_DP(c + 1)])) < 0)
            return failed(r);
        ++done;
    }
    for (int c = 0; c < 4; ++c) out.dp[c] = values[REG_DP(c + 1)] & 0xFFFF;
    // Only the runs were sorted; regs still has the layout's order, and the snapshot keeps it.
    for (SnapReg reg : regs) {
        reg.raw = as_stored(reg, values[reg.address]);
        out.regs.push_back(reg);
    }
    if (mask & SNAP_BIT(SNAP_IDENTITY)) {
        // The serial number spans two registers, low word first: 0x5678 followed by 0x1234 gives
        // 0x12345678. It is filled in only when the identity group was read, and
        // Snapshot_undo_last skips its check of the module when the stored serial is below 0.
        const int sn = REG_SN_SHOWN(1);
        out.serial = static_cast<long>(values[sn] & 0xFFFF) |
                     (static_cast<long>(values[sn + 1] & 0xFFFF) << 16);
    }
    out.groups = mask;
    // The callback's answer no longer matters here, as everything has been read.
    step(progress, done, total);
    *s = out;
    return SNAP_OK;
}

std::vector<SnapDiff> Snapshot_compare(const Snapshot& a, const Snapshot& b, int mask, int* count) {
    std::vector<SnapDiff> rows;
    int differing = 0;
    for (int g = 0; g < SNAP_GROUPS; ++g) {
        // A group that neither snapshot holds gives no rows. One held by a single side is still
        // listed, and its registers count as differing because in_a and in_b disagree.
        if (!(mask & SNAP_BIT(g)) || !((a.groups | b.groups) & SNAP_BIT(g))) continue;
        for (const SnapReg& layout : Snapshot_layout(g)) {
            SnapDiff d;
            d.group = g;
            d.address = layout.address;
            d.name = layout.name;
            const SnapReg* ra = (a.groups & SNAP_BIT(g)) ? a.find(layout.address) : nullptr;
            const SnapReg* rb = (b.groups & SNAP_BIT(g)) ? b.find(layout.address) : nullptr;
            if (ra) d.in_a = true, d.raw_a = ra->raw, d.shown_a = Snapshot_shown(a, *ra);
            if (rb) d.in_b = true, d.raw_b = rb->raw, d.shown_b = Snapshot_shown(b, *rb);
            // The raw value decides: the same register under another DP shows otherwise but
            // holds the same.
            d.differs = d.in_a != d.in_b || d.raw_a != d.raw_b;
            differing += d.differs ? 1 : 0;
            rows.push_back(d);
        }
    }
    if (count) *count = differing;
    return rows;
}

namespace {

// The line group: the address first (the link follows at once), then the line setting (the
// port follows through the caller). An unanswered write is checked by a read at the new value.
int restore_line(const Snapshot& file, const Snapshot& before, const SnapRestoreOptions& o,
                 SnapRestoreReport* rep) {
    const SnapReg* addr = file.find(REG_ADDR);
    const SnapReg* line = file.find(REG_LINE);
    const SnapReg* old_addr = before.find(REG_ADDR);
    const SnapReg* old_line = before.find(REG_LINE);
    int pair[2] = {0, 0};
    if (addr && old_addr && (o.write_all || addr->raw != old_addr->raw)) {
        const int old_id = gvID;
        const bool answered = Mobus_Write(REG_ADDR, addr->raw, kLineWriteWait) >= 0;
        // An exception is an answer: the module refused the value, so gvID must stay as it is.
        // Silence may only mean that the reply was lost in the change of address, so that case
        // goes on to the probe below.
        if (!answered && Mobus_Last_Exception() != 0) {
            rep->has_failed = true, rep->failed = *addr, rep->why = Mobus_Last_Error_Text();
            return SNAP_E_WRITE;
        }
        // Requests go to the new address from here on, the probe included. If the probe gets no
        // answer, gvID returns to the old address.
        gvID = addr->raw;
        if (!answered && Mobus_Read(REG_LINE, 2, kSmallWait, pair) < 0) {
            gvID = old_id;
            rep->has_failed = true, rep->failed = *addr;
            rep->why = "nothing answers at address " + std::to_string(addr->raw);
            return SNAP_E_LINE;
        }
        rep->written.push_back(*addr);
    } else if (addr) {
        rep->unchanged.push_back(*addr);
    }
    if (line && old_line && (o.write_all || line->raw != old_line->raw)) {
        const int r = Mobus_Write(REG_LINE, line->raw, kLineWriteWait);
        // As with the address, only an exception counts as a refusal. After silence the port is
        // still reopened, and the read at the new setting decides. The values read into pair are
        // not used; what counts is that something answers.
        if (r < 0 && Mobus_Last_Exception() != 0) {
            rep->has_failed = true, rep->failed = *line, rep->why = Mobus_Last_Error_Text();
            return SNAP_E_WRITE;
        }
        if (o.reopen_line(line->raw) < 0 || Mobus_Read(REG_LINE, 2, kSmallWait, pair) < 0) {
            rep->has_failed = true, rep->failed = *line;
            rep->why = "no answer on the new line setting " + std::to_string(line->raw) + " (" +
                       Mobus_Last_Error_Text() + ")";
            return SNAP_E_LINE;
        }
        rep->written.push_back(*line);
    } else if (line) {
        rep->unchanged.push_back(*line);
    }
    return SNAP_OK;
}

}  // namespace

// Makes all its checks before the first write: the groups, the module type, the present contents
// and, when asked for, the undo snapshot. Then it writes what differs, the line group last, and
// reads everything back. Nothing is rolled back after a failure or a cancel: registers already
// written stay written, and the report's lists tell how far it got.
int Snapshot_restore(const Snapshot& file, const SnapRestoreOptions& o, SnapRestoreReport* report) {
    SnapRestoreReport& rep = *report;
    rep = SnapRestoreReport();
    auto done_with = [&](int result) {
        rep.result = result;
        return result;
    };
    int mask = o.mask & file.groups & ~SNAP_BIT(SNAP_IDENTITY);
    if (mask == 0) {
        rep.why = "the snapshot holds none of the chosen groups";
        return done_with(SNAP_E_NOTHING);
    }
    // Without a way to reopen the port the whole restore is refused, even if other groups were
    // chosen too. restore_line relies on this and calls reopen_line without testing it.
    if ((mask & SNAP_BIT(SNAP_LINE)) && !o.reopen_line) {
        rep.why = "the line setting and address cannot be restored from here";
        return done_with(SNAP_E_NOTHING);
    }

    ModuleVersion version;
    if (Read_Module_Version(&version) < 0 && version.hw == 0 && version.fw == 0) {
        rep.why = Mobus_Last_Error_Text();
        return done_with(SNAP_E_READ);
    }
    rep.module_hw = version.hw;
    rep.module_fw = version.fw;
    if ((version.hw != file.hw || version.fw != file.fw) && !o.other_module_ok) {
        rep.why = "the snapshot is of " + code_text(file.hw, file.fw) + ", the module is " +
                  code_text(version.hw, version.fw);
        return done_with(SNAP_E_OTHER_MODULE);
    }

    // What the module holds now: what is written (only what differs) and what undo goes back to.
    std::string why;
    // An undo snapshot names the module it came from (its serial number), so that it is not put
    // back into another one by mistake.
    const int before_mask = o.history.empty() ? mask : mask | SNAP_BIT(SNAP_IDENTITY);
    // No callback is passed, so this read cannot be cancelled; have_before is set only once
    // rep.before is complete.
    const int r = Snapshot_read(before_mask, nullptr, &rep.before, &why);
    if (r != SNAP_OK) {
        rep.why = why;
        return done_with(SNAP_E_READ);
    }
    rep.have_before = true;
    if (!o.history.empty()) {
        // This has to come before the first write, while the module still holds the old values.
        // The snapshot covers just the groups about to change, and Snapshot_undo_last takes its
        // mask from them.
        rep.history_path = Snapshot_history_save(rep.before, o.history, &why);
        if (rep.history_path.empty()) {
            rep.why = "no undo snapshot, so nothing was written: " + why;
            return done_with(SNAP_E_HISTORY);
        }
    }

    std::vector<SnapReg> todo;
    for (const SnapReg& reg : file.regs) {
        // The line group is left for restore_line: a new address or line setting in the middle of
        // this loop would cut off the writes after it.
        if (!(mask & SNAP_BIT(reg.group)) || reg.group == SNAP_LINE) continue;
        const SnapReg* now = rep.before.find(reg.address);
        // A register that the read of the module did not bring is written, as there is nothing to
        // compare it with.
        if (!o.write_all && now && now->raw == reg.raw)
            rep.unchanged.push_back(reg);
        else
            todo.push_back(reg);
    }
    const int total = static_cast<int>(todo.size());
    for (int i = 0; i < total; ++i) {
        const SnapReg& reg = todo[i];
        if (!step(o.progress, i, total)) {
            // The register at i has not been tried yet, so it belongs in the list.
            rep.not_written.assign(todo.begin() + i, todo.end());
            rep.why = "cancelled";
            return done_with(SNAP_CANCELLED);
        }
        if (Mobus_Write(reg.address, reg.raw, write_wait(reg.group)) < 0) {
            rep.has_failed = true;
            rep.failed = reg;
            rep.why = Mobus_Last_Error_Text();
            // The register at i is reported as failed, so the list starts after it. If the write
            // at i = 2 of 5 fails, 2 are written, 1 has failed and 2 are not written.
            rep.not_written.assign(todo.begin() + i + 1, todo.end());
            return done_with(SNAP_E_WRITE);
        }
        rep.written.push_back(reg);
    }
    // The answer is ignored: from here on the restore can no longer be cancelled.
    step(o.progress, total, total);
    if (mask & SNAP_BIT(SNAP_LINE)) {
        const int lr = restore_line(file, rep.before, o, &rep);
        if (lr != SNAP_OK) return done_with(lr);
    }

    Snapshot after;
    // An answered write does not prove that the module kept the value, so the chosen groups are
    // read afresh, over the new address and line setting if those changed. Registers skipped as
    // unchanged are checked as well.
    if (Snapshot_read(mask, nullptr, &after, &why) != SNAP_OK) {
        rep.why = "the read-back failed: " + why;
        return done_with(SNAP_E_READ);
    }
    // The file is side a and the module side b, so shown_a is the value wanted and shown_b the one
    // read. Snapshot_report_text prints them in that order.
    for (const SnapDiff& d : Snapshot_compare(file, after, mask, nullptr))
        if (d.differs) rep.not_taken.push_back(d);
    if (!rep.not_taken.empty()) {
        rep.why = std::to_string(rep.not_taken.size()) + " registers read back otherwise";
        return done_with(SNAP_E_NOT_TAKEN);
    }
    return done_with(SNAP_OK);
}

// Turns the report into text for the user: a headline for the result, then the reason, the counts
// and the registers concerned. Optional parts appear only when the report has something in them.
std::string Snapshot_report_text(const SnapRestoreReport& rep) {
    auto reg_text = [](const SnapReg& r) {
        return std::string(Snapshot_group_name(r.group)) + " " + std::to_string(r.address) + " " +
               r.name;
    };
    std::string out;
    switch (rep.result) {
        case SNAP_OK:
            out = "Restored: every chosen register reads back as in the snapshot.\n";
            break;
        case SNAP_CANCELLED:
            out = "Cancelled: the restore stopped before all registers were written.\n";
            break;
        case SNAP_E_WRITE:
            out = "FAILED: a write failed and the restore stopped there.\n";
            break;
        case SNAP_E_NOT_TAKEN:
            out = "FAILED: some registers did not take the snapshot's value.\n";
            break;
        case SNAP_E_OTHER_MODULE:
            out = "Refused: the snapshot is of another module type.\n";
            break;
        // The other results, such as a failed read or no undo snapshot, share this headline; the
        // reason line tells them apart.
        default:
            out = "FAILED.\n";
            break;
    }
    if (!rep.why.empty()) out += "Reason: " + rep.why + "\n";
    if (!rep.history_path.empty()) out += "Undo snapshot: " + rep.history_path + "\n";
    out += "Written: " + std::to_string(rep.written.size()) +
           " registers; already as in the snapshot: " + std::to_string(rep.unchanged.size()) + "\n";
    if (rep.has_failed) out += "Failed write: " + reg_text(rep.failed) + "\n";
    if (!rep.not_written.empty()) {
        out += "Not written (" + std::to_string(rep.not_written.size()) + "):";
        for (const SnapReg& r : rep.not_written) out += " " + std::to_string(r.address);
        out += "\n";
    }
    for (const SnapDiff& d : rep.not_taken)
        out += "Did not take: " + std::string(Snapshot_group_name(d.group)) + " " +
               std::to_string(d.address) + " " + d.name + ": wrote " + d.shown_a + ", reads " +
               d.shown_b + "\n";
    return out;
}

// The file is written only after a complete read, so a failed or cancelled read never touches what
// is at path. A read problem returns Snapshot_read's own code, a file problem -1.
int Snapshot_save(const std::string& path, int mask, const SnapProgress& progress,
                  std::string* why) {
    Snapshot s;
    const int r = Snapshot_read(mask, progress, &s, why);
    if (r != SNAP_OK) return r;
    return Snapshot_write_file(path, s, why) < 0 ? -1 : SNAP_OK;
}
