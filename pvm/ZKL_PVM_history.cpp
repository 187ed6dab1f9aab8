// Reading the hourly record files back, and the CSV form of trend rows.
#include "pvm/ZKL_PVM_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "model/work_files.h"

namespace fs = std::filesystem;

namespace {

// Turns record file names and tab-separated lines into time-stamped rows, and rows into CSV text.
// A history read picks files by the hour in their names, parses each line with the date from its
// file name, then filters and sorts the rows by exact time. PV values stay as text throughout, and
// one numeric parser decides what counts as a reading, both when a line is accepted and when its
// CSV status and decimals are worked out. No state is kept between calls, and times pass between
// the functions as local time converted to epoch milliseconds.
const long long kHourMs = 3600000LL;

// "ZKL_PV_2027-01-03_14.txt" gives its date and hour; anything else is no record file.
bool parse_file_name(const std::string& name, int* ymd, int* hour) {
    int y = 0, mo = 0, d = 0, h = 0;
    char tail[8] = {0};
    // The length is 7 for the prefix, 10 for the date, 3 for "_14" and 4 for ".txt". Both outputs
    // stay untouched unless the whole name passes.
    if (name.size() != 24 ||
        std::sscanf(name.c_str(), "ZKL_PV_%4d-%2d-%2d_%2d%7s", &y, &mo, &d, &h, tail) != 5 ||
        std::strcmp(tail, ".txt") != 0)
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23) return false;
    *ymd = y * 10000 + mo * 100 + d;
    *hour = h;
    return true;
}

// Unpacks the date by division: 20270103 gives 2027, 01 and 03. Returns -1 when mktime fails.
long long local_ms(int ymd, int h, int m, int s) {
    std::tm t{};
    t.tm_year = ymd / 10000 - 1900;
    t.tm_mon = ymd / 100 % 100 - 1;
    t.tm_mday = ymd % 100;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // A negative value makes mktime work out for itself whether daylight saving applies on that
    // date.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    if (when == static_cast<std::time_t>(-1)) return -1;
    return static_cast<long long>(when) * 1000LL;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Needs two readable characters at p; parse_line checks the field's length before calling.
bool two_digits(const char* p, int max, int* v) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
    *v = (p[0] - '0') * 10 + (p[1] - '0');
    return *v <= max;
}

// A data line: "hh:mm:ss", four PV texts and "OK" / "NG", each followed by a tab.
bool parse_line(const std::string& line, int ymd, PVM_Trend_Row* row) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            f.push_back(line.substr(start));
            break;
        }
        f.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // The tab after the outcome leaves an empty seventh field. Dropping it lets a line with or
    // without that last tab pass.
    if (f.size() == 7 && f[6].empty()) f.pop_back();
    if (f.size() != 6 || f[0].size() != 8 || f[0][2] != ':' || f[0][5] != ':') return false;
    int h = 0, m = 0, s = 0;
    if (!two_digits(&f[0][0], 23, &h) || !two_digits(&f[0][3], 59, &m) ||
        !two_digits(&f[0][6], 59, &s))
        return false;
    if (f[5] != "OK" && f[5] != "NG") return false;
    for (int ch = 0; ch < 4; ++ch) {
        int decimals = 0;
        const std::string& t = f[1 + ch];
        if (t != "OPEN" && t != "RxNG" && !std::isfinite(PVM_Text_Value(t, &decimals)))
            return false;
        // The row is filled as parsing goes, so after a false return it may hold some channels and
        // must be discarded.
        row->pv[ch] = t;
    }
    row->cycle = f[5];
    // The line holds only a time of day; its date comes from the file name.
    row->ms = local_ms(ymd, h, m, s);
    return row->ms >= 0;
}

}  // namespace

double PVM_Text_Value(const std::string& text, int* decimals) {
    // Set first, so every early return below reports -1 decimals.
    if (decimals) *decimals = -1;
    const std::string t = trim(text);
    if (t.empty()) return NAN;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod alone would also take "1e3" or hexadecimal; the character set limits a reading to
    // sign, digits and point.
    if (end != t.c_str() + t.size() || !std::isfinite(v) ||
        t.find_first_not_of("+-.0123456789") != std::string::npos)
        return NAN;
    if (decimals) {
        // For "12.50" the size is 5 and the point is at 2, giving 5 - 2 - 1 = 2 decimals; "12"
        // gives 0.
        const size_t dot = t.find('.');
        *decimals = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
    }
    return v;
}

const char* PVM_Text_Status(const std::string& text) {
    if (text == "OPEN") return "OPEN";
    return std::isfinite(PVM_Text_Value(text, nullptr)) ? "OK" : "NG";
}

long long PVM_Day_Start_Ms(int yyyymmdd) {
    if (yyyymmdd <= 0) return -1;
    return local_ms(yyyymmdd, 0, 0, 0);
}

int PVM_Day_Of_Ms(long long ms) {
    const std::time_t when = static_cast<std::time_t>(ms / 1000);
    std::tm t{};
    localtime_r(&when, &t);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

std::vector<int> PVM_History_Days(const std::string& dir) {
    // The set merges a day's hourly files into one entry and keeps days ascending, so the reverse
    // copy is newest first.
    std::set<int> days;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        int ymd = 0, hour = 0;
        if (it->is_regular_file(ec) && parse_file_name(it->path().filename().string(), &ymd, &hour))
            days.insert(ymd);
    }
    return std::vector<int>(days.rbegin(), days.rend());
}

int PVM_Read_History(const std::string& dir, long long fromMs, long long toMs,
                     std::vector<PVM_Trend_Row>* rows) {
    rows->clear();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return -1;
    std::vector<std::pair<long long, fs::path>> files;
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        int ymd = 0, hour = 0;
        if (!it->is_regular_file(ec) ||
            !parse_file_name(it->path().filename().string(), &ymd, &hour))
            continue;
        // A coarse filter by file: for a range of 14:30 to 15:10, the 12:00 file is dropped (14:00
        // is before 14:30), but the 13:00 file is still read and its lines are judged one by one.
        const long long start = local_ms(ymd, hour, 0, 0);
        // An hour that a clock change makes longer still ends within two hours of its start.
        if (start < 0 || start > toMs || start + 2 * kHourMs < fromMs) continue;
        files.emplace_back(start, it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& [start, path] : files) {
        int ymd = 0, hour = 0;
        parse_file_name(path.filename().string(), &ymd, &hour);
        std::vector<std::string> lines;
        // An unreadable file costs only its own rows; -1 is kept for a folder that cannot be
        // opened.
        if (Read_Work_Lines(path.string().c_str(), &lines) < 0) continue;
        for (const std::string& line : lines) {
            PVM_Trend_Row row;
            if (parse_line(line, ymd, &row) && row.ms >= fromMs && row.ms <= toMs)
                rows->push_back(row);
        }
    }
    // Stable, so rows with the same millisecond keep their file and line order.
    std::stable_sort(rows->begin(), rows->end(),
                     [](const PVM_Trend_Row& a, const PVM_Trend_Row& b) { return a.ms < b.ms; });
    return static_cast<int>(rows->size());
}

std::string PVM_ISO_Time(long long ms) {
    const std::time_t when = static_cast<std::time_t>(ms / 1000);
    std::tm t{};
    localtime_r(&when, &t);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &t);
    const long off = t.tm_gmtoff / 60;
    char zone[40];
    // The sign is printed apart from the absolute value: -330 minutes gives "-05:30", where plain
    // division would put a minus on the minutes too.
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", off < 0 ? '-' : '+', std::labs(off) / 60,
                  std::labs(off) % 60);
    return std::string(text) + zone;
}

std::string PVM_CSV_Text(const std::vector<PVM_Trend_Row>& rows) {
    // A channel's decimals are those its readings were shown with (its DP).
    int decimals[4] = {-1, -1, -1, -1};
    for (const PVM_Trend_Row& r : rows)
        for (int ch = 0; ch < 4; ++ch) {
            int d = -1;
            PVM_Text_Value(r.pv[ch], &d);
            // Keeps the largest count seen: "12.5" and "12.50" give 2. A channel without any
            // number stays at -1, and its heading then names no decimals.
            decimals[ch] = std::max(decimals[ch], d);
        }
    std::string out = "time (ISO 8601)";
    for (int ch = 0; ch < 4; ++ch) {
        const std::string name = "CH" + std::to_string(ch + 1);
        out += "," + name + " PV [module units";
        if (decimals[ch] >= 0)
            out += "; " + std::to_string(decimals[ch]) +
                   (decimals[ch] == 1 ? " decimal" : " decimals");
        out += "]," + name + " status";
    }
    out += ",cycle\r\n";
    for (const PVM_Trend_Row& r : rows) {
        out += PVM_ISO_Time(r.ms);
        for (int ch = 0; ch < 4; ++ch) {
            const char* status = PVM_Text_Status(r.pv[ch]);
            out += ",";
            // Only numbers fill the value column; "OPEN" and failed readings leave it empty and
            // show in the status column. The text is copied, not reformatted, so its decimals
            // survive.
            if (std::strcmp(status, "OK") == 0) out += trim(r.pv[ch]);
            out += ",";
            out += status;
        }
        out += "," + r.cycle + "\r\n";
    }
    return out;
}
