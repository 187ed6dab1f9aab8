// The poll tick on the real panel against the simulated module.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main.h"
#include "model/panels.h"
#include "model/pv_values.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "platform/widgets.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/pvm/pvm_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTrCtrl = 6;
constexpr int kTrOffsetCtrl = 8;

struct PvCase {
    int raw;
    int dp;
    const char* text;  // nullptr: the text shown before stays
};

const PvCase kPvCases[] = {
    {0x7FFF, 1, "OPEN"}, {0x7FFF, 7, "OPEN"}, {0x8000, 1, "-3276.8"}, {253, 0, " 253"},
    {253, 1, "25.3"},    {253, 2, "2.53"},    {253, 3, "0.253"},      {0xFFFF, 1, "-0.1"},
    {0xFFFF, 0, "  -1"}, {12345, 0, "12345"}, {253, 4, nullptr},      {253, 0xFFFF, nullptr},
};

}  // namespace

TEST_F(PvmTest, PvTextFollowsRawValueAndDp) {
    for (const PvCase& c : kPvCases) {
        SCOPED_TRACE(testing::Message() << "raw " << c.raw << " dp " << c.dp);
        SetCtrlVal(gvZKL_PVM, kPvCtrl[2], "before");
        gvChan = 3;
        setChannel(3, c.dp, c.raw);
        tick();
        EXPECT_EQ(text(kPvCtrl[2]), c.text ? c.text : "before");
        EXPECT_EQ(color(kPvCtrl[2]), VAL_BLACK);
        EXPECT_EQ(text(kStatusCtrl[2]), "OK");
        EXPECT_EQ(gvChan, 4);
        // The trend's number: NaN when the text carries none.
        const bool numeric = c.text && std::string(c.text) != "OPEN";
        EXPECT_EQ(std::isnan(gvPV_last[2]), !numeric);
    }
}

// Any DP outside 0..3 leaves the text alone, whatever the caller passes.
TEST(MakePvText, DpOutsideTheRangeGivesNoText) {
    for (int dp : {-1, -2, 4, 0x10000}) {
        std::string text = "kept";
        EXPECT_FALSE(Make_PV_text(253, dp, &text)) << "dp " << dp;
        EXPECT_EQ(text, "kept") << "dp " << dp;
    }
}

TEST_F(PvmTest, GoodTickShowsEveryValueAndMovesOn) {
    setChannel(2, 1, 253, 0xFFFF);
    module_->setReg(206, 251);
    module_->setReg(153, 0xFFFF);
    gvChan = 2;
    tick();
    EXPECT_EQ(text(kPvCtrl[1]), "25.3");
    EXPECT_DOUBLE_EQ(number(kAuxCtrl[1]), 6553.5);
    EXPECT_DOUBLE_EQ(number(6), 25.1);  // Tr
    EXPECT_DOUBLE_EQ(number(8), -0.1);  // Tr offset, signed
    EXPECT_EQ(text(kStatusCtrl[1]), "OK");
    EXPECT_EQ(color(kStatusCtrl[1]), VAL_GREEN);
    EXPECT_DOUBLE_EQ(interval(), 0.75);
    EXPECT_EQ(gvChan, 3);
    EXPECT_FLOAT_EQ(gvPV_last[1], 25.3f);
    EXPECT_TRUE(std::isnan(gvPV_last[0]));  // not read yet

    // Channel 4 wraps to 1.
    gvChan = 4;
    tick();
    EXPECT_EQ(gvChan, 1);
}

TEST_F(PvmTest, DeadModuleMarksOneChannelPerTick) {
    zklsim::Faults f;
    f.drop = -1;
    module_->setFaults(f);
    SetCtrlVal(gvZKL_PVM, kAuxCtrl[0], 12.5);
    gvlog_On = 1;
    UiSetFixedDateTime(2021, 1, 2, 3, 4, 5);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(gvChan, n);
        tick();
        EXPECT_EQ(text(kPvCtrl[n - 1]), "RxNG");
        EXPECT_EQ(color(kPvCtrl[n - 1]), VAL_RED);
        EXPECT_EQ(text(kStatusCtrl[n - 1]), "NG");
        EXPECT_EQ(color(kStatusCtrl[n - 1]), VAL_RED);
        EXPECT_DOUBLE_EQ(interval(), 2.0);
        EXPECT_TRUE(std::isnan(gvPV_last[n - 1]));
    }
    EXPECT_EQ(gvChan, 1);
    EXPECT_DOUBLE_EQ(number(kAuxCtrl[0]), 12.5);  // untouched by a failed tick
    EXPECT_EQ(record("ZKL_PV_2021-01-02_03.txt"),
              "TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n03:04:05\tRxNG\tRxNG\tRxNG\tRxNG\tNG\t\n");

    // The module answers again: the next tick is good and fast again.
    module_->setFaults(zklsim::Faults());
    tick();
    EXPECT_EQ(text(kStatusCtrl[0]), "OK");
    EXPECT_DOUBLE_EQ(interval(), 0.75);
}

TEST_F(PvmTest, FailedAuxReadIsNotReported) {
    setChannel(1, 1, 301, 77);
    SetCtrlVal(gvZKL_PVM, kAuxCtrl[0], 12.5);
    silence({157});
    tick();
    EXPECT_EQ(text(kPvCtrl[0]), "30.1");
    EXPECT_DOUBLE_EQ(number(kAuxCtrl[0]), 12.5);
    EXPECT_EQ(text(kStatusCtrl[0]), "OK");
    EXPECT_EQ(gvChan, 2);
}

// Tr or its offset unreadable: the configuration panel's status and the channel's own status
// say NG, and the same channel is polled again 2 s later.
TEST_F(PvmTest, FailedTrReadRetriesTheSameChannel) {
    for (int reg : {206, 153}) {
        SCOPED_TRACE(reg);
        SetCtrlVal(gvZKL_CFG, CFG_STATUS, "OK");
        setChannel(3, 2, 1234);
        gvChan = 3;
        silence({reg});
        tick();
        std::string cfg_status;
        GetCtrlVal(gvZKL_CFG, CFG_STATUS, &cfg_status);
        int cfg_color = -1;
        GetCtrlAttribute(gvZKL_CFG, CFG_STATUS, ATTR_TEXT_COLOR, &cfg_color);
        EXPECT_EQ(cfg_status, "NG");
        EXPECT_EQ(cfg_color, VAL_RED);
        EXPECT_EQ(text(kPvCtrl[2]), "12.34");  // the PV itself was read
        EXPECT_EQ(text(kStatusCtrl[2]), "NG");
        EXPECT_EQ(color(kStatusCtrl[2]), VAL_RED);
        EXPECT_EQ(color(kTrOffsetCtrl), VAL_RED);  // not read this tick
        EXPECT_EQ(color(kTrCtrl), reg == 206 ? VAL_RED : VAL_BLACK);
        EXPECT_DOUBLE_EQ(interval(), 2.0);
        EXPECT_EQ(gvChan, 3);

        silence({});
        tick();
        EXPECT_EQ(text(kStatusCtrl[2]), "OK");
        EXPECT_EQ(color(kStatusCtrl[2]), VAL_GREEN);
        EXPECT_EQ(color(kTrCtrl), VAL_BLACK);
        EXPECT_EQ(color(kTrOffsetCtrl), VAL_BLACK);
        EXPECT_EQ(gvChan, 4);
    }
}

// A Tr or offset read that keeps failing (the module answers it with an exception) costs one
// retry, no more: every channel is still read and shows NG, and each cycle still ends in a
// record line, the first after five ticks, then every four.
TEST_F(PvmTest, TrOrOffsetAlwaysFailingHoldsNoChannelUp) {
    for (int reg : {153, 206}) {
        SCOPED_TRACE(reg);
        module_->setFaults(zklsim::Faults());
        for (int ch = 1; ch <= 4; ++ch) setChannel(ch, 1, 100 + ch);
        gvChan = 1;
        gvlog_On = 0;
        for (int i = 0; i < 4; ++i) tick();  // every channel OK first
        ASSERT_EQ(text(kStatusCtrl[3]), "OK");

        module_->addFault(zklsim::FailRead(reg).withException(2));
        for (int ch = 1; ch <= 4; ++ch) setChannel(ch, 1, 200 + ch);
        fs::remove_all(wd_.root() + "/Record");
        UiSetFixedDateTime(2022, 6, 7, 8, 9, 10);
        gvlog_On = 1;
        for (int i = 0; i < 5; ++i) tick();
        EXPECT_EQ(gvChan, 1);
        for (int ch = 1; ch <= 4; ++ch) {
            SCOPED_TRACE(ch);
            EXPECT_EQ(text(kPvCtrl[ch - 1]), "20." + std::to_string(ch));
            EXPECT_EQ(text(kStatusCtrl[ch - 1]), "NG");
            EXPECT_EQ(color(kStatusCtrl[ch - 1]), VAL_RED);
        }
        EXPECT_EQ(color(kTrOffsetCtrl), VAL_RED);
        EXPECT_EQ(
            record("ZKL_PV_2022-06-07_08.txt"),
            "TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n08:09:10\t20.1\t20.2\t20.3\t20.4\tNG\t\n");
        UiSetFixedDateTime(2022, 6, 7, 8, 9, 30);
        for (int i = 0; i < 4; ++i) tick();
        EXPECT_EQ(gvChan, 1);
        EXPECT_EQ(record("ZKL_PV_2022-06-07_08.txt"),
                  "TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t\n08:09:10\t20.1\t20.2\t20.3\t20.4\tNG\t\n"
                  "08:09:30\t20.1\t20.2\t20.3\t20.4\tNG\t\n");

        // Once Tr and its offset read again, a new failure gets its retry again.
        module_->setFaults(zklsim::Faults());
        tick();
        module_->addFault(zklsim::FailRead(reg).withException(2).onlyNth(1));
        tick();
        EXPECT_EQ(gvChan, 2);
        tick();
        EXPECT_EQ(text(kStatusCtrl[1]), "OK");
        EXPECT_EQ(gvChan, 3);
    }
}

// A channel that cannot be read leaves its auxiliary value and Tr on show, marked stale.
TEST_F(PvmTest, ValuesNotReadThisTickShowInRed) {
    setChannel(1, 1, 250, 77);
    tick();
    EXPECT_EQ(color(kAuxCtrl[0]), VAL_BLACK);
    gvChan = 1;
    silence({157});
    tick();
    EXPECT_EQ(color(kAuxCtrl[0]), VAL_RED);
    EXPECT_EQ(color(kTrCtrl), VAL_BLACK);
    gvChan = 1;
    silence({18});
    tick();
    EXPECT_EQ(color(kAuxCtrl[0]), VAL_RED);
    EXPECT_EQ(color(kTrCtrl), VAL_RED);
    EXPECT_EQ(color(kTrOffsetCtrl), VAL_RED);
    EXPECT_DOUBLE_EQ(number(kAuxCtrl[0]), 7.7);  // the last value read stays
    silence({});
    gvChan = 1;
    tick();
    EXPECT_EQ(color(kAuxCtrl[0]), VAL_BLACK);
    EXPECT_EQ(color(kTrOffsetCtrl), VAL_BLACK);
}

TEST_F(PvmTest, OnlyTimerTicksPoll) {
    int result = 0;
    CallCtrlCallback(gvZKL_PVM, PVM_TIMER, EVENT_COMMIT, 0, 0, &result);
    EXPECT_EQ(gvChan, 1);
    EXPECT_TRUE(module_->requestLog().empty());
}

TEST_F(PvmTest, TrendRepeatsLatestValuesAndGapsOpenOrFailedChannels) {
    auto* chart = qobject_cast<ZStripChart*>(UiControlObject(gvZKL_PVM, PVM_TREND));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->traceCount(), 4);
    module_->setOpenInput(2, true);
    for (int i = 0; i < 4; ++i) tick();
    // Each tick adds the latest value of every channel read so far.
    EXPECT_EQ(chart->pointCount(0), 4);
    EXPECT_EQ(chart->pointCount(1), 0);  // open input: a gap
    EXPECT_EQ(chart->pointCount(2), 2);
    EXPECT_EQ(chart->pointCount(3), 1);

    // A failed read of channel 1 breaks its line; its next good value starts a new one.
    silence({18});
    tick();
    silence({});
    EXPECT_EQ(chart->pointCount(0), 4);
    gvChan = 1;
    tick();
    EXPECT_EQ(chart->pointCount(0), 5);
    EXPECT_EQ(chart->segmentCount(0), 2);
}

// The trend goes by the tool's own date and time, as the record lines do: points older than the
// chart's span scroll off by that clock, whatever the wall clock says.
TEST_F(PvmTest, TrendScrollsByTheToolsClock) {
    auto* chart = qobject_cast<ZStripChart*>(UiControlObject(gvZKL_PVM, PVM_TREND));
    ASSERT_NE(chart, nullptr);
    UiSetFixedDateTime(2019, 3, 5, 14, 0, 0);
    tick();
    EXPECT_EQ(chart->pointCount(0), 1);
    const int later = static_cast<int>(chart->span()) + 1;
    UiSetFixedDateTime(2019, 3, 5, 14, later / 60, later % 60);
    tick();
    EXPECT_EQ(chart->pointCount(0), 1);  // the first point has scrolled off
}

// One tick asks for DP, PV, auxiliary value, Tr and Tr offset, one register each with a 0.1 s
// pause; a failed DP or PV read ends the tick there.
TEST_F(PvmTest, TickReadsItsRegistersInOrder) {
    auto heard_since = [this](size_t from) {
        std::vector<std::string> out;
        const std::vector<std::string> log = module_->requestLog();
        for (size_t i = from; i < log.size(); ++i) out.push_back(log[i].substr(0, 17));
        return out;
    };
    gvChan = 3;
    const double t0 = ClockNow();
    tick();
    EXPECT_NEAR(ClockNow() - t0, 0.5, 0.05);
    EXPECT_EQ(heard_since(0), (std::vector<std::string>{"01 03 00 52 00 01", "01 03 00 B0 00 01",
                                                        "01 03 00 B1 00 01", "01 03 00 CE 00 01",
                                                        "01 03 00 99 00 01"}));

    // The unanswered request is the tick's last.
    for (int reg : {18, 156}) {
        SCOPED_TRACE(reg);
        const size_t before = module_->requestLog().size();
        silence({reg});
        gvChan = 1;
        tick();
        std::vector<std::string> expected = {"01 03 00 12 00 01"};
        if (reg == 156) expected.push_back("01 03 00 9C 00 01");
        EXPECT_EQ(heard_since(before), expected);
        EXPECT_EQ(text(kPvCtrl[0]), "RxNG");
        EXPECT_EQ(gvChan, 2);
    }
}
