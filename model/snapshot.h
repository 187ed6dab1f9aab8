// Module snapshots: a module's settings read into memory, kept in a versioned text file, compared
// with the module or another snapshot, and written back group by group with a read-back. Live
// values (PV, AD, Tr, status bits, outputs) are never part of one. Registers, names, kinds and
// decimals come from the register map (Search_APIs.h); every request goes through the link.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/line_codes.h"

// What a snapshot holds and a restore chooses from. A mask is a sum of SNAP_BIT(group).
enum SnapGroup {
    SNAP_CH1,  // the parameter block of channel 1 .. SNAP_CH4 of channel 4
    SNAP_CH2,
    SNAP_CH3,
    SNAP_CH4,
    SNAP_ALARMS,    // the four alarms and the registers they share
    SNAP_RANGES,    // the six range registers of each channel
    SNAP_OPTIONS,   // Tr offset and option bits
    SNAP_LINE,      // line setting and address: restored last and only when asked
    SNAP_IDENTITY,  // serial numbers and version bytes: compared, never restored
    SNAP_GROUPS
};
constexpr int SNAP_BIT(int group) {
    return 1 << group;
}
constexpr int SNAP_ALL = (1 << SNAP_GROUPS) - 1;
// What a restore writes unless told otherwise: everything but the line and the identity.
constexpr int SNAP_SETTINGS = SNAP_ALL & ~SNAP_BIT(SNAP_LINE) & ~SNAP_BIT(SNAP_IDENTITY);
constexpr int SNAP_FORMAT = 1;

// "ch1".."ch4", "alarms", "ranges", "options", "line", "identity"; "" outside.
const char* Snapshot_group_name(int group);
// The group of a name, -1 for none.
int Snapshot_group_of_name(const std::string& name);
// A mask from names separated by commas ("ch1,alarms"; "params" is the four channels, "all"
// every group, "settings" SNAP_SETTINGS); -1 with the bad name in *why.
int Snapshot_mask_of_names(const std::string& names, std::string* why);

struct SnapReg {
    int group = 0;
    int address = 0;
    const char* name = "";  // the register map's mnemonic
    int row = 0;            // its row of the register map
    int item = 1;           // channel or alarm 1..4 the row repeats for
    int raw = 0;            // as the register holds it: signed registers -32768..32767
};

struct Snapshot {
    int format = SNAP_FORMAT;
    std::string saved;          // ISO 8601 time of the read
    int hw = -1, fw = -1;       // hardware code and firmware version
    long serial = -1;           // the serial number shown in group 1
    int dp[4] = {0, 0, 0, 0};   // each channel's DP at the read: the decimals of its values
    int groups = 0;             // mask of the groups read
    std::vector<SnapReg> regs;  // by group, then address

    const SnapReg* find(int address) const;
};

// The registers of a group as the register map gives them (address and name; raw left 0), in
// the order a restore writes them.
std::vector<SnapReg> Snapshot_layout(int group);
// A register value as the pages show it: scaled by its decimals (DP rows follow the channel's
// DP, an alarm's values its channel's), integers as they are.
std::string Snapshot_shown(const Snapshot& s, const SnapReg& r);

// The file text of a snapshot, and a snapshot from one. Parsing refuses anything it does not
// fully understand: -1 with "line N: why" in *why.
std::string Snapshot_to_text(const Snapshot& s);
int Snapshot_from_text(const std::string& text, Snapshot* s, std::string* why);
// The file: written whole through a temporary file, or left as it was. 0, or -1 with the reason.
int Snapshot_write_file(const std::string& path, const Snapshot& s, std::string* why);
int Snapshot_read_file(const std::string& path, Snapshot* s, std::string* why);

// Called before each transaction of a long operation with the ones done and the total; false
// cancels the operation before the next request.
using SnapProgress = std::function<bool(int done, int total)>;

// Reads the groups of the mask from the module at gvID (the version register and the channels'
// DP always). 1, 0 when cancelled, or the failing transaction's result with the reason in *why.
int Snapshot_read(int mask, const SnapProgress& progress, Snapshot* s, std::string* why);

// Reads the groups of the mask and writes them to path; a cancelled or failed read writes no
// file and leaves one already there as it was. As Snapshot_read, with a write failure -1.
int Snapshot_save(const std::string& path, int mask, const SnapProgress& progress,
                  std::string* why);

// One row of a comparison: a register in either snapshot.
struct SnapDiff {
    int group = 0;
    int address = 0;
    std::string name;
    bool in_a = false, in_b = false;
    int raw_a = 0, raw_b = 0;
    std::string shown_a, shown_b;  // "" where the register is missing
    bool differs = false;
};
// Every register of either snapshot, limited to the mask, by group and address. *count gets the
// number of differing rows when not null.
std::vector<SnapDiff> Snapshot_compare(const Snapshot& a, const Snapshot& b, int mask, int* count);

// How a restore goes.
struct SnapRestoreOptions {
    int mask = SNAP_SETTINGS;      // groups to write (the identity never is)
    bool other_module_ok = false;  // the user confirmed a snapshot of other hardware or firmware
    bool write_all = false;        // also write the registers that already hold the file's value
    // Reopens the port on a line-setting code (the line group's last write): 0 or negative.
    // Without it the line group is not restored.
    std::function<int(int code)> reopen_line;
    // Non-empty: the module's values of the chosen groups go to the history folder under this
    // name before the first write, for an undo; the restore stops when they cannot.
    std::string history;
    SnapProgress progress;
};

// Results beyond the link's own negative values.
enum {
    SNAP_OK = 1,
    SNAP_CANCELLED = 0,
    SNAP_E_OTHER_MODULE = -100,  // another hardware code or firmware, not confirmed
    SNAP_E_WRITE = -101,         // a write failed: the restore stopped there
    SNAP_E_NOT_TAKEN = -102,     // every write answered, but the read-back differs
    SNAP_E_READ = -103,          // a read before or after the writes failed
    SNAP_E_LINE = -104,          // the line setting or address did not follow
    SNAP_E_NOTHING = -105,       // the file holds none of the chosen groups
    SNAP_E_HISTORY = -106        // the undo snapshot could not be saved: nothing was written
};

// What a restore did, register by register: a report a technician can trust.
struct SnapRestoreReport {
    int result = SNAP_CANCELLED;
    int module_hw = -1, module_fw = -1;
    Snapshot before;  // the chosen groups as the module held them (for undo)
    bool have_before = false;
    std::vector<SnapReg> written;      // writes the module answered, in order
    std::vector<SnapReg> not_written;  // chosen registers left unwritten by a stop
    std::vector<SnapReg> unchanged;    // already held the file's value
    bool has_failed = false;
    SnapReg failed;                   // the write that failed
    std::vector<SnapDiff> not_taken;  // read back with another value than written
    std::string why;                  // the reason of the failure, in words
    std::string history_path;         // the undo snapshot saved before the first write
};

// Writes the chosen groups of a snapshot to the module at gvID and reads them back. Refuses a
// snapshot of other hardware or firmware unless confirmed; the line group goes last (address,
// then line setting, the link following each). Returns SNAP_OK only when every chosen register
// reads back with the file's value; never on a stop.
int Snapshot_restore(const Snapshot& file, const SnapRestoreOptions& options,
                     SnapRestoreReport* report);
// The report as lines a user reads ("written 12 registers ...", each failure by group, address
// and name).
std::string Snapshot_report_text(const SnapRestoreReport& report);

// The folder of the automatic snapshots taken before big writes, and the newest one there ("" when
// there is none).
std::string Snapshot_history_dir(void);
std::string Snapshot_history_last(void);
// Saves a snapshot there as "<sequence>-<time>-<what>.zkls", numbered after every one there
// (the newest 100 stay); the path, or "" with the reason in *why.
std::string Snapshot_history_save(const Snapshot& s, const std::string& what, std::string* why);
// A time stamp ("yyyyMMdd-HHmmss-zzz") the names take instead of the clock's; "" for the clock.
void Snapshot_history_stamp(const std::string& fixed);
// Restores the newest history snapshot (its own groups) and, when every register reads back,
// marks it undone so that the next undo takes the one before. SNAP_E_NOTHING when there is none.
int Snapshot_undo_last(const SnapRestoreOptions& options, SnapRestoreReport* report);
// Before a big write (Initialise parameters, Write to CH, Write select, Set all range): the
// groups it will change, read afresh with the module's identity, saved to the history under
// what. The path, or "" with the reason in *why.
std::string Snapshot_before_write(int mask, const std::string& what, const SnapProgress& progress,
                                  std::string* why);

// A batch: the CSV header; one module (its identity read, the restore, the result as a CSV line
// "time,serial,hardware,firmware,snapshot,written,not_taken,result"), the restore's result;
// a line appended to the CSV file (the header first in a new one): 0 or -1 with the reason.
const char* Snapshot_batch_header(void);
int Snapshot_batch_one(const Snapshot& file, const std::string& file_name,
                       const SnapRestoreOptions& options, SnapRestoreReport* report,
                       std::string* line);
int Snapshot_batch_append(const std::string& path, const std::string& line, std::string* why);
