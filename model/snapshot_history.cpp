// The history folder: a snapshot of what each big write was about to change, numbered in the
// order they were taken, so that the last one can be put back.
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "model/snapshot.h"
#include "platform/work_dirs.h"

namespace {

constexpr const char* kSuffix = ".zkls";
constexpr int kKept = 100;  // undo snapshots kept; the oldest go first
std::string gvStamp_Fixed;  // a stamp standing in for the clock's; "" for the clock

// A history file's place in the order: its sequence number ("<sequence>-<time>-<what>.zkls"),
// 0 for a file named before there were sequence numbers ("<time>-<what>.zkls", ordered among
// themselves by name). The clock alone cannot order them: two writes in one millisecond share
// a stamp, and local time steps back once a year.
long sequence_of(const QString& name) {
    static const QRegularExpression kSeq("^(\\d+)-\\d{8}-\\d{6}-\\d{3}-");
    const QRegularExpressionMatch m = kSeq.match(name);
    return m.hasMatch() ? m.captured(1).toLong() : 0;
}

// The history's files (undone ones too when asked), newest first.
QStringList newest_first(const QDir& dir, bool undone) {
    QStringList filters{QString("*") + kSuffix};
    if (undone) filters << QString("*") + kSuffix + ".undone";
    QStringList names = dir.entryList(filters, QDir::Files, QDir::Name | QDir::Reversed);
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return sequence_of(a) > sequence_of(b);
    });
    return names;
}

// Only the newest kKept snapshots stay, undone ones included.
void prune(const QString& folder) {
    QDir dir(folder);
    const QStringList names = newest_first(dir, true);
    for (int i = kKept; i < names.size(); ++i) dir.remove(names[i]);
}

}  // namespace

void Snapshot_history_stamp(const std::string& fixed) {
    gvStamp_Fixed = fixed;
}

std::string Snapshot_history_dir(void) {
    const std::string& logs = Work_Dirs().logs;
    return (logs.empty() ? std::string() : logs + "/") + "Snapshot history";
}

std::string Snapshot_history_last(void) {
    QDir dir(QString::fromStdString(Snapshot_history_dir()));
    const QStringList names = newest_first(dir, false);
    return names.isEmpty() ? std::string() : dir.filePath(names.first()).toStdString();
}

std::string Snapshot_history_save(const Snapshot& s, const std::string& what, std::string* why) {
    const QString folder = QString::fromStdString(Snapshot_history_dir());
    if (!QDir().mkpath(folder)) {
        if (why) *why = "cannot make the folder " + folder.toStdString();
        return "";
    }
    // Only letters, digits and '-' from the caller's word: it names a file.
    std::string word;
    for (char c : what) word += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    const std::string stamp =
        !gvStamp_Fixed.empty()
            ? gvStamp_Fixed
            : QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz").toStdString();
    // The next number after every one in the folder, undone ones included; one taken meanwhile
    // (another instance of the tool) moves it on.
    QDir dir(folder);
    const QStringList names = newest_first(dir, true);
    long seq = names.isEmpty() ? 1 : sequence_of(names.first()) + 1;
    std::string path;
    do {
        char number[24];
        std::snprintf(number, sizeof number, "%06ld", seq++);
        path = folder.toStdString() + "/" + number + "-" + stamp + "-" + word + kSuffix;
    } while (QFile::exists(QString::fromStdString(path)) ||
             QFile::exists(QString::fromStdString(path + ".undone")));
    if (Snapshot_write_file(path, s, why) < 0) return "";
    prune(folder);
    return path;
}

int Snapshot_undo_last(const SnapRestoreOptions& options, SnapRestoreReport* report) {
    *report = SnapRestoreReport();
    const std::string path = Snapshot_history_last();
    if (path.empty()) {
        report->why = "there is no write to undo";
        report->result = SNAP_E_NOTHING;
        return report->result;
    }
    Snapshot last;
    if (Snapshot_read_file(path, &last, &report->why) < 0) {
        report->result = SNAP_E_READ;
        return report->result;
    }
    if (last.serial >= 0 && !options.other_module_ok) {
        Snapshot now;
        if (Snapshot_read(SNAP_BIT(SNAP_IDENTITY), nullptr, &now, &report->why) != SNAP_OK) {
            report->result = SNAP_E_READ;
            return report->result;
        }
        if (now.serial != last.serial) {
            report->why = "the last undo snapshot is of the module with serial number " +
                          std::to_string(last.serial) + ", this one has " +
                          std::to_string(now.serial);
            report->result = SNAP_E_OTHER_MODULE;
            return report->result;
        }
    }
    SnapRestoreOptions o = options;
    o.mask = last.groups & ~SNAP_BIT(SNAP_IDENTITY);
    o.history.clear();  // an undo is not itself undone
    const int r = Snapshot_restore(last, o, report);
    // Put back: the next undo goes one write further back.
    if (r == SNAP_OK)
        QFile::rename(QString::fromStdString(path), QString::fromStdString(path + ".undone"));
    report->history_path = path;
    return r;
}

std::string Snapshot_before_write(int mask, const std::string& what, const SnapProgress& progress,
                                  std::string* why) {
    Snapshot s;
    const int r = Snapshot_read(mask | SNAP_BIT(SNAP_IDENTITY), progress, &s, why);
    if (r != SNAP_OK) {
        if (r == SNAP_CANCELLED && why) *why = "cancelled";
        return "";
    }
    return Snapshot_history_save(s, what, why);
}
