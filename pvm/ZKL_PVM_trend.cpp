// The trend: one point per channel after every poll tick, a break in every trace wherever
// polling paused, and the window the user picks (a day of the records and a span), with pause,
// markers and the CSV export of what the time axis shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/language.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/work_files.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_history.h"
#include "pvm/ZKL_PVM_panel.h"

namespace {

// From the end of one tick to the start of the next is the interval the tick set (0.75 s or
// 2.0 s); a tick starting much later follows a pause in polling (another panel, a stop).
const double kPauseSeconds = 5.0;
// Record lines further apart than this leave a gap: a cycle takes 3 s polling well and under
// 20 s with every read timing out.
const long long kGapMs = 30000;
const long long kKeepLiveMs = 25LL * 3600000LL;  // live cycles kept, beyond the longest span
const int kSpans[] = {600, 3600, 8 * 3600, 24 * 3600};

double gvTrendLastAt = NAN;  // ClockNow when the last point was plotted
int gvTrendDay = 0;          // 0: today, following the readings; else yyyymmdd
int gvTrendSpan = 600;       // seconds
int gvTrendPaused = 0;
int gvTrendHourSeen = -1;                // hour of the last cycle, to see a new record file coming
std::vector<PVM_Trend_Row> gvTrendLive;  // completed cycles of this run, oldest first

const char* text3(const char* en, const char* tc, const char* sc) {
    return gvLang == LANG_TRAD_CHINESE ? tc : gvLang == LANG_SIMP_CHINESE ? sc : en;
}

const char* popup_title() {
    return text3("PV trend", "PV趨勢", "PV趋势");
}

bool follows_now() {
    return gvTrendDay == 0;
}

std::string day_text(int ymd) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", ymd / 10000, ymd / 100 % 100, ymd % 100);
    return text;
}

void fill_rings() {
    ClearListCtrl(gvZKL_PVM, PVM_TREND_DAY);
    InsertListItem(gvZKL_PVM, PVM_TREND_DAY, -1, text3("Today", "今天", "今天"), 0);
    const int today = PVM_Day_Of_Ms(GetSystemMsecs());
    for (int ymd : PVM_History_Days(PVM_Record_Dir()))
        if (ymd != today) InsertListItem(gvZKL_PVM, PVM_TREND_DAY, -1, day_text(ymd).c_str(), ymd);
    if (SetCtrlVal(gvZKL_PVM, PVM_TREND_DAY, gvTrendDay) < 0) {
        gvTrendDay = 0;
        SetCtrlVal(gvZKL_PVM, PVM_TREND_DAY, 0);
    }
    static const char* const kSpanTexts[][3] = {{"10 min", "10分鐘", "10分钟"},
                                                {"1 h", "1小時", "1小时"},
                                                {"8 h", "8小時", "8小时"},
                                                {"24 h", "24小時", "24小时"}};
    ClearListCtrl(gvZKL_PVM, PVM_TREND_SPAN);
    for (int i = 0; i < 4; ++i)
        InsertListItem(gvZKL_PVM, PVM_TREND_SPAN, -1,
                       text3(kSpanTexts[i][0], kSpanTexts[i][1], kSpanTexts[i][2]), i);
    const int shown = static_cast<int>(
        std::find(std::begin(kSpans), std::end(kSpans), gvTrendSpan) - std::begin(kSpans));
    SetCtrlVal(gvZKL_PVM, PVM_TREND_SPAN, std::min(shown, 3));
}

// The window chosen: it ends now for today, at the day's end for another day.
void chosen_window(long long* from, long long* to) {
    if (follows_now()) {
        *to = GetSystemMsecs();
    } else {
        // The next day's midnight, whatever a clock change made of this day's length.
        *to = PVM_Day_Start_Ms(PVM_Day_Of_Ms(PVM_Day_Start_Ms(gvTrendDay) + 25LL * 3600000LL));
    }
    *from = *to - gvTrendSpan * 1000LL;
}

// The readings of a window: the record lines there and the cycles of this run that did not go
// into the records (logging off, or a line that could not be written), in time order.
std::vector<PVM_Trend_Row> rows_of(long long from, long long to) {
    std::vector<PVM_Trend_Row> rows;
    PVM_Read_History(PVM_Record_Dir(), from, to, &rows);
    for (const PVM_Trend_Row& r : gvTrendLive)
        if (r.ms >= from && r.ms <= to) rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PVM_Trend_Row& a, const PVM_Trend_Row& b) { return a.ms < b.ms; });
    return rows;
}

void plot_rows(const std::vector<PVM_Trend_Row>& rows) {
    long long prev = -1;
    for (const PVM_Trend_Row& r : rows) {
        double v[4];
        for (int ch = 0; ch < 4; ++ch) {
            int decimals = -1;
            v[ch] = PVM_Text_Value(r.pv[ch], &decimals);
            if (decimals >= 0) SetStripChartTraceDecimals(gvZKL_PVM, PVM_TREND, ch, decimals);
        }
        if (prev >= 0 && r.ms - prev > kGapMs)
            PlotStripChartAt(gvZKL_PVM, PVM_TREND, r.ms, nullptr, 0);
        PlotStripChartAt(gvZKL_PVM, PVM_TREND, r.ms, v, 4);
        prev = r.ms;
    }
}

}  // namespace

void PVM_Trend_Reset_State(void) {
    gvTrendLastAt = NAN;
    gvTrendDay = 0;
    gvTrendSpan = 600;
    gvTrendPaused = 0;
    gvTrendHourSeen = -1;
    gvTrendLive.clear();
}

void PVM_Trend_Break(void) {
    // A channel's latest value is stale after the break and must not be drawn again.
    for (double& v : gvPV_last) v = NAN;
    if (follows_now()) PlotStripChart(gvZKL_PVM, PVM_TREND, nullptr, 0);
    gvTrendLastAt = NAN;
}

void PVM_Trend_Tick_Start(void) {
    if (std::isfinite(gvTrendLastAt) && ClockNow() - gvTrendLastAt > kPauseSeconds)
        PVM_Trend_Break();
}

// A channel not read this tick repeats its latest value, so each trace moves on every tick.
// A window of another day does not reach now: the readings go on into the records only.
void PVM_Trend_Plot(void) {
    if (follows_now()) PlotStripChart(gvZKL_PVM, PVM_TREND, gvPV_last, 4);
    gvTrendLastAt = ClockNow();
}

void PVM_Trend_Cycle(int ok, bool recorded) {
    PVM_Trend_Row row;
    row.ms = GetSystemMsecs() / 1000 * 1000;  // the records' resolution
    if (!recorded) {
        for (int ch = 1; ch <= 4; ++ch) Get_String(ID_PVM_PV(ch), &row.pv[ch - 1]);
        row.cycle = ok ? "OK" : "NG";
        gvTrendLive.push_back(row);
        const auto old = std::find_if(gvTrendLive.begin(), gvTrendLive.end(),
                                      [&](const auto& r) { return r.ms >= row.ms - kKeepLiveMs; });
        gvTrendLive.erase(gvTrendLive.begin(), old);
    }
    // A new hour may have brought a new day's record file: the day list follows.
    const int hour = static_cast<int>(row.ms / 3600000LL);
    if (hour != gvTrendHourSeen) {
        gvTrendHourSeen = hour;
        fill_rings();
    }
}

void PVM_Trend_Language(void) {
    fill_rings();
}

void PVM_Trend_Show(void) {
    fill_rings();
    long long from = 0, to = 0;
    chosen_window(&from, &to);
    const std::vector<PVM_Trend_Row> rows = rows_of(from, to);
    SetStripChartPaused(gvZKL_PVM, PVM_TREND, 0);
    ClearStripChart(gvZKL_PVM, PVM_TREND);
    SetStripChartWindow(gvZKL_PVM, PVM_TREND, follows_now() ? -1 : to, gvTrendSpan);
    plot_rows(rows);
    if (follows_now()) {
        // The live readings go on from here; a time without records stays a gap.
        if (rows.empty() || to - rows.back().ms > kGapMs) {
            PlotStripChartAt(gvZKL_PVM, PVM_TREND, to, nullptr, 0);
            for (double& v : gvPV_last) v = NAN;
        }
    }
    ResetStripChartView(gvZKL_PVM, PVM_TREND);
    if (gvTrendPaused) SetStripChartPaused(gvZKL_PVM, PVM_TREND, 1);
}

int PVM_Trend_Export(std::string* path, std::string* why) {
    long long from = 0, to = 0;
    if (GetStripChartView(gvZKL_PVM, PVM_TREND, &from, &to) < 0) {
        *why = "no trend";
        return -1;
    }
    const std::vector<PVM_Trend_Row> rows = rows_of(from, to);
    if (rows.empty()) {
        *why = text3("No readings in the time shown: nothing was exported.",
                     "顯示的時段內沒有讀值，未匯出。", "显示的时段内没有读值，未导出。");
        return -1;
    }
    const std::string a = PVM_ISO_Time(from), b = PVM_ISO_Time(to);
    // "Trend_2027-01-03_140000-141000.csv": the local times of the first and last instant.
    char name[64];
    std::snprintf(name, sizeof name, "Trend_%.10s_%.2s%.2s%.2s-%.2s%.2s%.2s.csv", a.c_str(),
                  a.c_str() + 11, a.c_str() + 14, a.c_str() + 17, b.c_str() + 11, b.c_str() + 14,
                  b.c_str() + 17);
    *path = PVM_Record_Dir() + "/" + name;
    if (Write_Work_File(path->c_str(), PVM_CSV_Text(rows), why) < 0) return -1;
    return static_cast<int>(rows.size());
}

int PVM_Trend_Day_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(gvZKL_PVM, PVM_TREND_DAY, &gvTrendDay);
    PVM_Trend_Show();
    return 0;
}

int PVM_Trend_Span_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int index = 0;
    GetCtrlVal(gvZKL_PVM, PVM_TREND_SPAN, &index);
    if (index >= 0 && index < 4) gvTrendSpan = kSpans[index];
    PVM_Trend_Show();
    return 0;
}

int PVM_Trend_Pause_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(gvZKL_PVM, PVM_TREND_PAUSE, &gvTrendPaused);
    SetStripChartPaused(gvZKL_PVM, PVM_TREND, gvTrendPaused);
    return 0;
}

int PVM_Trend_Reset_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    ResetStripChartView(gvZKL_PVM, PVM_TREND);
    return 0;
}

int PVM_Trend_Marker_F(int, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (SetStripChartMarker(gvZKL_PVM, PVM_TREND, control == PVM_TREND_MARK_B ? 1 : 0) < 0)
        MessagePopup(
            popup_title(),
            text3("Click the trend first: the marker goes where the cursor is.",
                  "請先點擊趨勢圖：標記設於游標所在處。", "请先点击趋势图：标记设于光标所在处。"));
    return 0;
}

int PVM_Trend_Export_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    std::string path, why;
    const int n = PVM_Trend_Export(&path, &why);
    char text[1024];
    if (n >= 0)
        std::snprintf(text, sizeof text,
                      text3("%d readings exported to\n%s", "已匯出 %d 筆讀值至\n%s",
                            "已导出 %d 笔读值至\n%s"),
                      n, path.c_str());
    else if (path.empty())
        std::snprintf(text, sizeof text, "%s", why.c_str());
    else
        std::snprintf(text, sizeof text,
                      text3("The CSV file could not be written: %s", "無法寫入CSV檔案：%s",
                            "无法写入CSV文件：%s"),
                      why.c_str());
    MessagePopup(popup_title(), text);
    return 0;
}
