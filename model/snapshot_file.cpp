// Snapshot groups and the snapshot file: one header line per fact of the module, one line per
// register ("group address name raw shown"), an end line with the count that tells a whole file
// from a cut one.
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/Search_APIs.h"
#include "model/scaling.h"
#include "model/snapshot.h"

namespace {

constexpr const char* kTitle = "ZKL module snapshot";
constexpr const char* kGroupNames[SNAP_GROUPS] = {"ch1",    "ch2",     "ch3",  "ch4",     "alarms",
                                                  "ranges", "options", "line", "identity"};

// The rows of the register map each group is made of, beyond the channels' parameter blocks.
struct GroupRows {
    int group;
    RegRow rows[6];
    // The used part of rows. The rest is zero-filled, and 0 is itself a valid row number (a
    // channel's first parameter), so loops must stop at count.
    int count;
};
// Rows within an entry are interleaved item by item, while entries of one group follow each other.
// The alarms therefore need two entries: the shared registers come after the last alarm, not
// between alarms.
const GroupRows kGroupRows[] = {
    {SNAP_ALARMS,
     {ROW_AL_CHANNEL, ROW_AL_VALUE1, ROW_AL_VALUE2, ROW_AL_CODE1, ROW_AL_CODE2, ROW_AL_VALUE3},
     6},
    {SNAP_ALARMS, {ROW_AL_SHARED}, 1},
    {SNAP_RANGES, {ROW_RANGE}, 1},
    {SNAP_OPTIONS, {ROW_TR_OFFSET, ROW_MOPTI}, 2},
    {SNAP_LINE, {ROW_LINE, ROW_ADDR}, 2},
    {SNAP_IDENTITY, {ROW_SN_SHOWN, ROW_VER1, ROW_VER2}, 3},
};

// Appends one entry per register of the row, so a row of width 2 gives two entries with the same
// name, told apart by their address. The row must exist in the register map: info is used
// unchecked.
void add_row(int group, int row, int item, std::vector<SnapReg>* out) {
    const RegInfo* info = Reg_info(row);
    for (int k = 0; k < info->width; ++k)
        out->push_back({group, Reg_address(info, item, k), info->name, row, item, 0});
}

// Base 0 takes decimal, 0x hex and leading-zero octal: "0x15" gives 21, "010" gives 8. The whole
// text must be a number within lo..hi, both included; *value is left alone on failure.
bool parse_int(const std::string& text, long lo, long hi, long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

std::string hex2(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v & 0xFF);
    return text;
}

// Splits on white space, so the column padding of the register lines does not matter; a blank line
// gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

const char* Snapshot_group_name(int group) {
    return group >= 0 && group < SNAP_GROUPS ? kGroupNames[group] : "";
}

int Snapshot_group_of_name(const std::string& name) {
    for (int g = 0; g < SNAP_GROUPS; ++g)
        if (name == kGroupNames[g]) return g;
    return -1;
}

// Names are matched exactly, without trimming: "ch1,alarms" gives 1 + 16 = 17, but "ch1, alarms"
// fails on " alarms". Overlapping names such as "ch1,params" simply merge. An empty list is an
// error too, so a returned mask is never 0.
int Snapshot_mask_of_names(const std::string& names, std::string* why) {
    int mask = 0;
    std::stringstream in(names);
    for (std::string name; std::getline(in, name, ',');) {
        const int g = Snapshot_group_of_name(name);
        if (g >= 0)
            mask |= SNAP_BIT(g);
        else if (name == "params")
            mask |=
                SNAP_BIT(SNAP_CH1) | SNAP_BIT(SNAP_CH2) | SNAP_BIT(SNAP_CH3) | SNAP_BIT(SNAP_CH4);
        else if (name == "all")
            mask |= SNAP_ALL;
        else if (name == "settings")
            mask |= SNAP_SETTINGS;
        else {
            if (why) *why = "unknown group \"" + name + "\"";
            return -1;
        }
    }
    if (mask == 0 && why) *why = "no group named";
    return mask == 0 ? -1 : mask;
}

// The pointer leads into regs and is invalid once regs is changed or the snapshot is gone.
const SnapReg* Snapshot::find(int address) const {
    for (const SnapReg& r : regs)
        if (r.address == address) return &r;
    return nullptr;
}

std::vector<SnapReg> Snapshot_layout(int group) {
    std::vector<SnapReg> out;
    if (group >= SNAP_CH1 && group <= SNAP_CH4) {
        // The row numbers 0..PARAS_COUNT - 1 are the parameter block itself, and the group's
        // distance from SNAP_CH1 gives the channel: SNAP_CH3 is channel 3.
        for (int k = 0; k < PARAS_COUNT; ++k) add_row(group, k, group - SNAP_CH1 + 1, &out);
        return out;
    }
    for (const GroupRows& g : kGroupRows) {
        if (g.group != group) continue;
        // Repeated rows item by item (alarm 1's six registers, then alarm 2's).
        const int items = Reg_info(g.rows[0])->items;
        // The repeat count comes from the entry's first row, so that row must repeat at least as
        // often as the others; a row with fewer items drops out of the later rounds.
        for (int item = 1; item <= items; ++item)
            for (int i = 0; i < g.count; ++i)
                if (item <= Reg_info(g.rows[i])->items) add_row(group, g.rows[i], item, &out);
    }
    if (group == SNAP_IDENTITY) {
        // By address: the serial numbers' groups sit around the version bytes.
        std::sort(out.begin(), out.end(),
                  [](const SnapReg& a, const SnapReg& b) { return a.address < b.address; });
    }
    return out;
}

// Needs the snapshot as well as the register, because decimals may depend on a channel's DP and,
// for alarms, on another register of the same snapshot. Raw -50 with one decimal gives "-5.0".
std::string Snapshot_shown(const Snapshot& s, const SnapReg& r) {
    const RegInfo* info = Reg_info(r.row);
    if (!info || info->is_int) return std::to_string(r.raw);
    int d = info->decimals;
    if (d == PARAS_DECIMALS_DP) {
        int channel = r.item;  // a parameter's own channel
        if (r.group == SNAP_ALARMS) {
            // An alarm's values follow the channel it watches (0..3); no channel, no scaling.
            const SnapReg* ch = s.find(Reg_address(Reg_info(ROW_AL_CHANNEL), r.item, 0));
            channel = ch ? ch->raw + 1 : 0;
        }
        // An alarm whose channel register holds 2 watches channel 3 and takes its decimals from
        // s.dp[2]. A channel outside 1..4, or an alarm without its channel register, shows the
        // plain integer.
        d = channel >= 1 && channel <= 4 ? DP_decimals(s.dp[channel - 1]) : 0;
    }
    // The same d must serve the division and the precision: Raw_To_Scaled divides by 1 outside
    // 0..4, and printf treats a negative precision as none given, which would print six decimals.
    if (d < 0 || d > 4) d = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", d, static_cast<double>(Raw_To_Scaled(r.raw, d)));
    return text;
}

// The order of the lines is part of the format: Snapshot_from_text wants the format line before
// the other facts, and the saved, hardware, firmware, dp and groups lines before the first
// register.
std::string Snapshot_to_text(const Snapshot& s) {
    std::ostringstream out;
    out << kTitle << "\n"
        << "format " << s.format << "\n"
        << "saved " << s.saved << "\n"
        << "hardware " << hex2(s.hw) << "\n"
        << "firmware " << hex2(s.fw) << "\n";
    // An unknown serial number has no line at all; the parser then leaves it at -1.
    if (s.serial >= 0) out << "serial " << s.serial << "\n";
    out << "dp " << s.dp[0] << " " << s.dp[1] << " " << s.dp[2] << " " << s.dp[3] << "\n"
        << "groups";
    for (int g = 0; g < SNAP_GROUPS; ++g)
        if (s.groups & SNAP_BIT(g)) out << " " << kGroupNames[g];
    // The parser skips lines that begin with #, so this column heading is for readers alone.
    out << "\n# group   address  name          raw  shown (raw values are what a restore writes)\n";
    char line[160];
    for (const SnapReg& r : s.regs) {
        std::snprintf(line, sizeof line, "%-9s %7d  %-10s %6d  %s\n", Snapshot_group_name(r.group),
                      r.address, r.name, r.raw, Snapshot_shown(s, r).c_str());
        out << line;
    }
    // The parser compares this count with the registers it has read, so it must be the number of
    // lines written above.
    out << "end " << s.regs.size() << "\n";
    return out.str();
}

// Parses into a local snapshot and assigns *s at the very end, so a refused text leaves the
// caller's snapshot as it was. The first pass checks each line as it comes, then completeness is
// checked, then a second pass compares the shown values.
int Snapshot_from_text(const std::string& text, Snapshot* s, std::string* why) {
    Snapshot out;
    // 0 stands for "no format line yet". The default, SNAP_FORMAT, would let a file without that
    // line through.
    out.format = 0;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Returns -1 so that a check can report its line and leave the parser in one statement.
    auto fail = [&](int at, const std::string& reason) {
        if (why) *why = "line " + std::to_string(at) + ": " + reason;
        return -1;
    };
    if (!std::getline(in, line) || (++n, line != kTitle))
        return fail(
            1, std::string("not a module snapshot (the first line is not \"") + kTitle + "\")");
    bool have_groups = false, have_dp = false, ended = false, have_saved = false;
    std::vector<SnapReg> expected;
    size_t end_count = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::vector<std::string> w = words(line);
        // The empty test must come first, since a blank line has no w[0].
        if (w.empty() || w[0][0] == '#') continue;
        if (ended) return fail(n, "text after the end line");
        const std::string& key = w[0];
        long v = 0;
        if (key == "format") {
            if (w.size() != 2 || !parse_int(w[1], 1, 1000000, &v))
                return fail(n, "bad format line");
            if (v != SNAP_FORMAT)
                return fail(n, "format " + w[1] + " is not the format this program reads (" +
                                   std::to_string(SNAP_FORMAT) + ")");
            out.format = static_cast<int>(v);
        } else if (out.format == 0) {
            return fail(n, "the format line must come first");
        } else if (key == "saved") {
            if (w.size() != 2) return fail(n, "bad time");
            out.saved = w[1];
            have_saved = true;
        } else if (key == "hardware" || key == "firmware") {
            if (w.size() != 2 || !parse_int(w[1], 0, 255, &v))
                return fail(n, key + " code must be 0x00..0xFF");
            (key == "hardware" ? out.hw : out.fw) = static_cast<int>(v);
        } else if (key == "serial") {
            if (w.size() != 2 || !parse_int(w[1], 0, 0xFFFFFFFFL, &v))
                return fail(n, "bad serial number");
            out.serial = v;
        } else if (key == "dp") {
            if (w.size() != 5) return fail(n, "dp needs one value per channel");
            for (int c = 0; c < 4; ++c) {
                // Takes the whole 16-bit range, not just usable DPs, because the header keeps the
                // register's value; DP_decimals turns it into decimals when a value is shown.
                if (!parse_int(w[c + 1], 0, 65535, &v))
                    return fail(n, "bad DP \"" + w[c + 1] + "\"");
                out.dp[c] = static_cast<int>(v);
            }
            have_dp = true;
        } else if (key == "groups") {
            for (size_t i = 1; i < w.size(); ++i) {
                const int g = Snapshot_group_of_name(w[i]);
                if (g < 0) return fail(n, "unknown group \"" + w[i] + "\"");
                out.groups |= SNAP_BIT(g);
                // Collects the registers the file must contain. A group named twice merely repeats
                // its entries here, which changes neither the lookup nor the completeness check.
                for (const SnapReg& r : Snapshot_layout(g)) expected.push_back(r);
            }
            if (out.groups == 0) return fail(n, "no group");
            have_groups = true;
        } else if (key == "end") {
            if (w.size() != 2 || !parse_int(w[1], 0, 100000, &v)) return fail(n, "bad end line");
            end_count = static_cast<size_t>(v);
            if (end_count != out.regs.size())
                return fail(n, "the end line counts " + w[1] + " registers, the file holds " +
                                   std::to_string(out.regs.size()));
            ended = true;
        } else if (Snapshot_group_of_name(key) >= 0) {
            // The negative hw and fw defaults serve as "line not seen" marks, as the flags do for
            // the other lines. The serial line is not demanded because it is optional.
            if (!have_groups || !have_dp || out.hw < 0 || out.fw < 0 || !have_saved)
                return fail(n,
                            "register before the saved, hardware, firmware, dp and groups lines");
            const int g = Snapshot_group_of_name(key);
            if (!(out.groups & SNAP_BIT(g)))
                return fail(n, "group " + key + " is not in the groups line");
            if (w.size() != 5) return fail(n, "a register line is: group address name raw shown");
            long address = 0, raw = 0;
            if (!parse_int(w[1], 0, 65535, &address))
                return fail(n, "bad address \"" + w[1] + "\"");
            const SnapReg* want = nullptr;
            // Matched by group and address together, so a valid address listed under the wrong
            // group is refused.
            for (const SnapReg& r : expected)
                if (r.group == g && r.address == address) want = &r;
            if (!want) return fail(n, "register " + w[1] + " is not part of group " + key);
            if (w[2] != want->name)
                return fail(n, "register " + w[1] + " is " + want->name + ", not " + w[2]);
            if (out.find(static_cast<int>(address)))
                return fail(n, "register " + w[1] + " appears twice");
            const RegInfo* info = Reg_info(want->row);
            // The raw values a write may send: nothing out of a register's range goes out.
            const long lo = info->lo, hi = info->hi;
            if (!parse_int(w[3], lo, hi, &raw))
                return fail(n, "raw value \"" + w[3] + "\" of " + w[2] + " is not a number in " +
                                   std::to_string(lo) + ".." + std::to_string(hi));
            // Copies the layout entry, so name, row and item come from the register map. The name
            // is a bare pointer and must not point into the words of this line, which are gone
            // after the loop round.
            SnapReg r = *want;
            r.raw = static_cast<int>(raw);
            out.regs.push_back(r);
        } else {
            return fail(n, "unknown line \"" + key + "\"");
        }
    }
    if (!ended) return fail(n + 1, "the file ends without its end line (cut short?)");
    // The end count cannot catch a register line removed together with a matching change of the
    // count; this check against the layout does.
    for (const SnapReg& r : expected)
        if (!out.find(r.address))
            return fail(n, std::string("group ") + Snapshot_group_name(r.group) +
                               " lacks register " + std::to_string(r.address) + " (" + r.name +
                               ")");
    // The shown values are checked against the raw ones once every DP is known: an edited shown
    // value that a restore would silently ignore is refused instead.
    std::istringstream again(text);
    n = 0;
    // A second pass is needed because an alarm's decimals depend on its channel register, which
    // may stand further down in the file than the value it scales.
    while (std::getline(again, line)) {
        ++n;
        const std::vector<std::string> w = words(line);
        if (w.size() != 5 || Snapshot_group_of_name(w[0]) < 0) continue;
        const SnapReg* r = out.find(std::atoi(w[1].c_str()));
        const std::string shown = Snapshot_shown(out, *r);
        // Compared as text, not as numbers: "25.30" is refused where "25.3" is expected.
        if (w[4] != shown)
            return fail(n, "shown value " + w[4] + " of " + w[2] + " does not match raw " + w[3] +
                               " (" + shown + "); the raw value is what a restore writes");
    }
    // Stable, so the registers of one group keep the order of their lines in the file.
    std::stable_sort(out.regs.begin(), out.regs.end(),
                     [](const SnapReg& a, const SnapReg& b) { return a.group < b.group; });
    *s = out;
    return 0;
}

int Snapshot_write_file(const std::string& path, const Snapshot& s, std::string* why) {
    QSaveFile file(QString::fromStdString(path));
    const std::string text = Snapshot_to_text(s);
    // The steps run in this order and stop at the first failure. QSaveFile replaces the target in
    // commit(), so a failed open or a short write leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        if (why) *why = "write " + path + ": " + file.errorString().toStdString();
        return -1;
    }
    return 0;
}

int Snapshot_read_file(const std::string& path, Snapshot* s, std::string* why) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (why) *why = "open " + path + ": no such file or no permission";
        return -1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The limit of 1000000 bytes is checked after loading and spares the parser, not the memory.
    if (text.str().size() > 1000000) {
        if (why) *why = path + ": too large for a snapshot";
        return -1;
    }
    if (Snapshot_from_text(text.str(), s, why) < 0) {
        // Puts the path before the parser's reason, giving "path: line N: reason".
        if (why) *why = path + ": " + *why;
        return -1;
    }
    return 0;
}
