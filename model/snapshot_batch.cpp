// A batch: one snapshot restored to one module after another, each result a CSV line.
#include <QDateTime>
#include <cstdio>
#include <fstream>

#include "model/snapshot.h"

namespace {

// Quotes a field that holds a comma, quote or newline. Inner quotes are doubled and a newline
// becomes a space, which keeps the record on one line: a "b", c becomes "a ""b"", c".
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c == '\n' ? ' ' : c);
    return out + "\"";
}

// A negative value means not known and leaves the column empty; masked, -1 would show as 0xFF.
std::string code(int v) {
    if (v < 0) return "";
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v & 0xFF);
    return text;
}

}  // namespace

const char* Snapshot_batch_header(void) {
    return "time,serial,hardware,firmware,snapshot,written,not_taken,result";
}

int Snapshot_batch_one(const Snapshot& file, const std::string& file_name,
                       const SnapRestoreOptions& options, SnapRestoreReport* rep,
                       std::string* line) {
    *rep = SnapRestoreReport();
    Snapshot now;
    int r = SNAP_E_READ;
    std::string why;
    // Read before the restore so that the line can carry the serial number even when the restore
    // then fails. The hardware and firmware columns come from the report instead, and stay empty
    // when no restore was started.
    if (Snapshot_read(SNAP_BIT(SNAP_IDENTITY), nullptr, &now, &why) != SNAP_OK) {
        rep->why = "no module answers: " + why;
        rep->result = r;
    } else {
        r = Snapshot_restore(file, options, rep);
    }
    const std::string result = r == SNAP_OK ? "ok" : "failed: " + rep->why;
    *line = QDateTime::currentDateTime()
                .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                .toString(Qt::ISODate)
                .toStdString() +
            "," + (now.serial >= 0 ? std::to_string(now.serial) : std::string()) + "," +
            code(rep->module_hw) + "," + code(rep->module_fw) + "," + csv_field(file_name) + "," +
            std::to_string(rep->written.size()) + "," + std::to_string(rep->not_taken.size()) +
            "," + csv_field(result);
    return r;
}

int Snapshot_batch_append(const std::string& path, const std::string& line, std::string* why) {
    std::ofstream csv(path, std::ios::app);
    if (csv) {
        // Append mode need not report the end position right after opening, so seek there first;
        // otherwise an existing file could look empty and get a second header.
        csv.seekp(0, std::ios::end);
        if (csv.tellp() == 0) csv << Snapshot_batch_header() << "\n";
        csv << line << "\n";
        csv.flush();
    }
    // Tested after the flush, so a failed open and a failed write both end here.
    if (!csv) {
        if (why) *why = "write " + path + ": failed";
        return -1;
    }
    return 0;
}
