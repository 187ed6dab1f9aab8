// The trend's history read back from the record files, its pause, and the CSV export.
#include <stdlib.h>
#include <time.h>

#include <QDateTime>
#include <filesystem>
#include <fstream>

#include "app/main.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "platform/widgets.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_history.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/pvm/pvm_fixture.h"

namespace fs = std::filesystem;

namespace {

// A fixed zone for the test, the one it ran with put back after it.
class ZoneGuard {
  public:
    explicit ZoneGuard(const char* tz) {
        if (const char* old = getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string old_;
    bool had_ = false;
};

std::vector<std::string> popups;

ZStripChart* Trend() {
    return qobject_cast<ZStripChart*>(UiControlObject(gvZKL_PVM, PVM_TREND));
}

}  // namespace

class PvmTrendTest : public PvmTest {
  protected:
    void SetUp() override {
        PvmTest::SetUp();
        setChannel(1, 1, 253);
        module_->setOpenInput(2, true);
        setChannel(3, 2, 10120);
        setChannel(4, 0, 998);
        CallMenuCallback(gvMenu_PVM, PVM_MENU_PV_LOG);  // logging on
        popups.clear();
        UiSetPopupHandler([](const std::string&, const std::string& m) { popups.push_back(m); });
    }
    // One polling cycle whose record line carries this time.
    void cycleAt(int h, int m, int s) {
        UiSetFixedDateTime(2027, 1, 3, h, m, s);
        for (int i = 0; i < 4; ++i) tick();
    }
    void choose(int day, int spanIndex) {
        int r = 0;
        PVM_Trend_Language();  // the day list as it is now
        ASSERT_EQ(SetCtrlVal(gvZKL_PVM, PVM_TREND_DAY, day), 0);
        CallCtrlCallback(gvZKL_PVM, PVM_TREND_DAY, EVENT_COMMIT, 0, 0, &r);
        ASSERT_EQ(SetCtrlVal(gvZKL_PVM, PVM_TREND_SPAN, spanIndex), 0);
        CallCtrlCallback(gvZKL_PVM, PVM_TREND_SPAN, EVENT_COMMIT, 0, 0, &r);
    }
    long long at(int h, int m, int s) const {
        return QDateTime(QDate(2027, 1, 3), QTime(h, m, s)).toMSecsSinceEpoch();
    }
};

// A day written by the record code with a gap, one file cut short in its last line and files
// of other names beside them: the records come back in time order, the gap stays a gap.
TEST_F(PvmTrendTest, HistoryComesBackFromTheRecordFilesWithItsGaps) {
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    cycleAt(9, 59, 57);
    cycleAt(10, 0, 0);
    cycleAt(10, 0, 3);
    cycleAt(10, 20, 0);  // twenty minutes without a line before this one
    cycleAt(11, 30, 0);
    const std::string rec = wd_.root() + "/Record/";
    std::ofstream(rec + "ZKL_PV_2027-01-03_11.txt", std::ios::app) << "11:31:00\t25.3\tOP";
    std::ofstream(rec + "notes.txt") << "10:00:01\t1\t2\t3\t4\tOK\t\n";
    std::ofstream(rec + "ZKL_PV_2027-01-03_10.txt.bak") << "10:00:01\t1\t2\t3\t4\tOK\t\n";
    std::ofstream(rec + "ZKL_PV_2027-1-3_10.txt") << "10:00:01\t1\t2\t3\t4\tOK\t\n";
    fs::create_directory(rec + "ZKL_PV_2027-01-02_10.txt");  // a folder of a record's name

    std::vector<PVM_Trend_Row> rows;
    ASSERT_EQ(PVM_Read_History(PVM_Record_Dir(), at(10, 0, 0), at(12, 0, 0), &rows), 3 + 1);
    EXPECT_EQ(rows[0].ms, at(10, 0, 0));
    EXPECT_EQ(rows[1].ms, at(10, 0, 3));
    EXPECT_EQ(rows[2].ms, at(10, 20, 0));
    EXPECT_EQ(rows[3].ms, at(11, 30, 0));
    EXPECT_EQ(rows[0].pv[0], "25.3");
    EXPECT_EQ(rows[0].pv[1], "OPEN");
    EXPECT_EQ(rows[0].pv[2], "101.20");
    EXPECT_EQ(rows[0].pv[3], " 998");
    EXPECT_EQ(PVM_History_Days(PVM_Record_Dir()), std::vector<int>({20270103}));

    // That day in the trend, as 8 h: one line up to 10:00:03, a new one from 10:20.
    UiSetFixedDateTime(2027, 1, 5, 9, 0, 0);
    choose(20270103, 2);
    ZStripChart* chart = Trend();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->shownToMs(), at(0, 0, 0) + 24 * 3600000LL);
    EXPECT_EQ(chart->shownToMs() - chart->shownFromMs(), 8 * 3600000LL);
    EXPECT_EQ(chart->pointCount(0), 0);  // 16:00 to 24:00 holds no record
    choose(20270103, 3);
    EXPECT_EQ(chart->pointCount(0), 5);
    EXPECT_EQ(chart->segmentCount(0), 3);
    EXPECT_EQ(chart->pointCount(1), 0);  // open input
    EXPECT_DOUBLE_EQ(chart->valueAt(2, at(10, 0, 1)), 101.2);
    EXPECT_TRUE(std::isnan(chart->valueAt(0, at(10, 10, 0))));  // in the gap
    // Another day's window does not reach now: polling on shows nothing new there.
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_EQ(chart->pointCount(0), 5);
}

// Pause freezes what the trend shows; polling and the record lines go on, and the view follows
// the readings again when it ends.
TEST_F(PvmTrendTest, PauseFreezesTheViewWhilePollingAndRecordingGoOn) {
    cycleAt(14, 0, 0);
    ZStripChart* chart = Trend();
    ASSERT_NE(chart, nullptr);
    SetCtrlVal(gvZKL_PVM, PVM_TREND_PAUSE, 1);
    int r = 0;
    CallCtrlCallback(gvZKL_PVM, PVM_TREND_PAUSE, EVENT_COMMIT, 0, 0, &r);
    const qint64 from = chart->shownFromMs(), to = chart->shownToMs();
    const int points = chart->pointCount(0);
    cycleAt(14, 12, 0);  // beyond the ten minutes shown
    cycleAt(14, 12, 3);
    EXPECT_EQ(record("ZKL_PV_2027-01-03_14.txt").size(),
              std::string("TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n").size() +
                  3 * std::string("14:00:00\t25.3\tOPEN\t101.20\t 998\tOK\t\n").size());
    EXPECT_EQ(chart->shownFromMs(), from);
    EXPECT_EQ(chart->shownToMs(), to);
    EXPECT_GT(chart->pointCount(0), points);  // held while paused, not dropped
    SetCtrlVal(gvZKL_PVM, PVM_TREND_PAUSE, 0);
    CallCtrlCallback(gvZKL_PVM, PVM_TREND_PAUSE, EVENT_COMMIT, 0, 0, &r);
    EXPECT_GT(chart->shownToMs(), at(14, 12, 3));
}

// The CSV of a fixed set of rows, byte for byte, in a zone east and one west of UTC.
TEST(PvmTrendCsv, TimestampsCarryTheirOffsetAndTheHeaderNamesUnitsAndDecimals) {
    struct Case {
        const char* tz;
        const char* first;
        const char* second;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2027-07-01T14:07:31+02:00", "2027-07-01T14:07:36+02:00"},
        {"EST5EDT,M3.2.0,M11.1.0", "2027-07-01T14:07:31-04:00", "2027-07-01T14:07:36-04:00"},
        {"UTC0", "2027-07-01T14:07:31+00:00", "2027-07-01T14:07:36+00:00"},
    };
    for (const Case& c : cases) {
        ZoneGuard zone(c.tz);
        std::tm t{};
        t.tm_year = 127;
        t.tm_mon = 6;
        t.tm_mday = 1;
        t.tm_hour = 14;
        t.tm_min = 7;
        t.tm_sec = 31;
        t.tm_isdst = -1;
        const long long ms = static_cast<long long>(mktime(&t)) * 1000;
        std::vector<PVM_Trend_Row> rows(2);
        rows[0] = {ms, {"25.3", "OPEN", "101.20", " 998"}, "OK"};
        rows[1] = {ms + 5000, {"-3276.8", "OPEN", "101.25", "RxNG"}, "NG"};
        const std::string expected =
            std::string(
                "time (ISO 8601),CH1 PV [module units; 1 decimal],CH1 status,"
                "CH2 PV [module units],CH2 status,CH3 PV [module units; 2 decimals],"
                "CH3 status,CH4 PV [module units; 0 decimals],CH4 status,cycle\r\n") +
            c.first + ",25.3,OK,,OPEN,101.20,OK,998,OK,OK\r\n" + c.second +
            ",-3276.8,OK,,OPEN,101.25,OK,,NG,NG\r\n";
        EXPECT_EQ(PVM_CSV_Text(rows), expected) << c.tz;
    }
}

// The export writes the readings of the time shown into one file, whole; with nothing shown
// or a folder it cannot write, it says so and leaves no file.
TEST_F(PvmTrendTest, ExportWritesTheTimeShownWholeOrNotAtAll) {
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    cycleAt(14, 0, 0);
    cycleAt(14, 0, 3);
    cycleAt(14, 30, 0);
    UiSetFixedDateTime(2027, 1, 3, 14, 30, 5);
    choose(0, 1);  // today, the last hour
    ZStripChart* chart = Trend();
    ASSERT_NE(chart, nullptr);
    chart->zoomTo(at(13, 59, 0), at(14, 1, 0));
    int r = 0;
    CallCtrlCallback(gvZKL_PVM, PVM_TREND_EXPORT, EVENT_COMMIT, 0, 0, &r);
    ASSERT_EQ(popups.size(), 1u);
    const std::string file = wd_.root() + "/Record/Trend_2027-01-03_135900-140100.csv";
    EXPECT_NE(popups[0].find("2 readings"), std::string::npos) << popups[0];
    std::ifstream in(file, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
              "2027-01-03T14:00:00+01:00,25.3,OK,,OPEN,101.20,OK,998,OK,OK\r\n"
              "2027-01-03T14:00:03+01:00,25.3,OK,,OPEN,101.20,OK,998,OK,OK\r\n");

    // Nothing in the time shown.
    chart->zoomTo(at(14, 10, 0), at(14, 11, 0));
    CallCtrlCallback(gvZKL_PVM, PVM_TREND_EXPORT, EVENT_COMMIT, 0, 0, &r);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_NE(popups[1].find("nothing was exported"), std::string::npos) << popups[1];
    EXPECT_FALSE(fs::exists(wd_.root() + "/Record/Trend_2027-01-03_141000-141100.csv"));

    // A folder that takes no file: the reason, and no file left half-written.
    if (geteuid() != 0) {
        chart->zoomTo(at(14, 29, 0), at(14, 31, 0));
        fs::permissions(wd_.root() + "/Record", fs::perms::owner_write, fs::perm_options::remove);
        CallCtrlCallback(gvZKL_PVM, PVM_TREND_EXPORT, EVENT_COMMIT, 0, 0, &r);
        fs::permissions(wd_.root() + "/Record", fs::perms::owner_write, fs::perm_options::add);
        ASSERT_EQ(popups.size(), 3u);
        EXPECT_NE(popups[2].find("could not be written"), std::string::npos) << popups[2];
        for (const auto& e : fs::directory_iterator(wd_.root() + "/Record"))
            EXPECT_EQ(e.path().string().find("142900"), std::string::npos) << e.path();
    }
}

// Without logging the trend's export still has the readings of this run.
TEST_F(PvmTrendTest, ExportWithoutLoggingTakesTheReadingsOfThisRun) {
    CallMenuCallback(gvMenu_PVM, PVM_MENU_PV_LOG);  // logging off
    cycleAt(14, 0, 0);
    cycleAt(14, 0, 3);
    EXPECT_FALSE(fs::exists(wd_.root() + "/Record/ZKL_PV_2027-01-03_14.txt"));
    std::string path, why;
    Trend()->zoomTo(at(13, 59, 0), at(14, 1, 0));
    EXPECT_EQ(PVM_Trend_Export(&path, &why), 2) << why;
}

// The day and span rings follow the language chosen on the menu bar, and keep their choice.
TEST_F(PvmTrendTest, DayAndSpanRingsFollowTheLanguage) {
    choose(0, 1);
    auto label = [](int control) {
        int index = 0;
        std::string text;
        GetCtrlIndex(gvZKL_PVM, control, &index);
        GetLabelFromIndex(gvZKL_PVM, control, index, &text);
        return text;
    };
    EXPECT_EQ(label(PVM_TREND_DAY), "Today");
    EXPECT_EQ(label(PVM_TREND_SPAN), "1 h");
    CallMenuCallback(gvMenu_PVM, PVM_MENU_TRAD_CHINESE);
    EXPECT_EQ(label(PVM_TREND_DAY), "今天");
    EXPECT_EQ(label(PVM_TREND_SPAN), "1小時");
    CallMenuCallback(gvMenu_PVM, PVM_MENU_ENGLISH);
    EXPECT_EQ(label(PVM_TREND_SPAN), "1 h");
}
