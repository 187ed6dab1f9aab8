// Read all on the Parameters page: the press, the tick's reads and pauses, the fields and
// their precisions, "R_Paras_list.txt", and the channel selector.
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/Search_APIs.h"
#include "model/shared.h"
#include "platform/clock.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/params_fixture.h"

namespace {

enum { kSV = 0, kRAMP = 1, kSOP = 3, kHYS = 12, kTYPE = 13, kDP = 18, kPVSE = 25, kOPHL = 30 };
const int kReadAll = 18;  // Read all button on the page
const int kDpOffsets[10] = {0, 1, 2, 12, 14, 15, 19, 20, 23, 24};

using Ints = std::vector<int>;

TEST_F(ParamsTest, ReadAllQueuesThenTheTickReadsTheChannelInto32Fields) {
    fill_block(3, 2);
    module_->setReg(64 + kSV, 12345);
    module_->setReg(64 + kSOP, 255);
    module_->setReg(64 + kPVSE, 10000);
    module_->setReg(64 + kTYPE, 0xFFFF);  // integer: unsigned
    module_->setReg(64 + kOPHL, 0xFFFF);  // decimal: signed, -1 tenth
    gvChan = 3;
    SetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, 1);
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 1);

    mark();
    click(gvCFG, kReadAll);
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Reading");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_BLUE);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 0);
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 1);
    EXPECT_TRUE(reads().empty());  // nothing goes out before the tick

    const double t0 = ClockNow();
    tick_rw();
    const double took = ClockNow() - t0;
    EXPECT_EQ(reads(), (Ints{0x1F00, 200, 203, 64 + kDP, 64}));
    // The pauses 3 x 0.1 s + 0.2 s + 0.2 s, and no more than the characters' time on top.
    EXPECT_GE(took, 0.7 - 1e-9);
    EXPECT_LT(took, 0.7 + 0.17);

    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read OK");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_DK_GREEN);
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 1);  // the switch is on
    EXPECT_EQ(gvR_W_Paras, PARAS_IDLE);
    EXPECT_EQ(text(gvZKL_CFG, CFG_FW), "0x0A");

    EXPECT_FLOAT_EQ(field(kSV), 123.45);
    EXPECT_FLOAT_EQ(field(kRAMP), 3.01);
    EXPECT_FLOAT_EQ(field(kSOP), 25.5);
    EXPECT_FLOAT_EQ(field(kPVSE), 1.0);
    EXPECT_FLOAT_EQ(field(kOPHL), -0.1);
    EXPECT_EQ(value(gvCFG, Paras_info(kTYPE)->control), 65535);
    EXPECT_EQ(value(gvCFG, Paras_info(kDP)->control), 2);
    for (int k : kDpOffsets) EXPECT_EQ(precision(k), 2) << Paras_info(k)->name;
    EXPECT_EQ(precision(kSOP), 1);
    EXPECT_EQ(precision(kPVSE), 4);

    std::string expected = "2024-03-05\t14:03:09\nRead all: Ch3\n";
    for (int k = 0; k < 32; ++k) {
        char line[40];
        std::snprintf(line, sizeof line, "addr=0x%02x\tdata=%d\n", 64 + k, module_->reg(64 + k));
        expected += line;
    }
    EXPECT_EQ(wd_.read("R_Paras_list.txt"), expected);
    EXPECT_NE(expected.find("addr=0x40\tdata=12345\n"), std::string::npos);
    EXPECT_NE(expected.find("addr=0x5f\t"), std::string::npos);
}

struct DpCase {
    int dp;        // raw DP register
    int decimals;  // shown by the ten DP-dependent fields
    double sv;     // SV raw 0xFF38 shown
    double hys;    // HYS raw 1234 shown
};

// The shown precision follows the divisor applied: a DP outside 1..3 divides by nothing and
// shows no decimals, so a later write does not multiply.
TEST_F(ParamsTest, DpGivesTheDivisorAndTheDecimalsOfTheTenFields) {
    for (const DpCase& c :
         {DpCase{0, 0, -200, 1234}, DpCase{1, 1, -20.0, 123.4}, DpCase{2, 2, -2.0, 12.34},
          DpCase{3, 3, -0.2, 1.234}, DpCase{4, 0, -200, 1234}, DpCase{0xFFFF, 0, -200, 1234}}) {
        SCOPED_TRACE(c.dp);
        fill_block(1, c.dp);
        module_->setReg(kSV, 0xFF38);
        module_->setReg(kHYS, 1234);
        click(gvCFG, kReadAll);
        tick_rw();
        ASSERT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read OK");
        for (int k : kDpOffsets) EXPECT_EQ(precision(k), c.decimals) << Paras_info(k)->name;
        EXPECT_FLOAT_EQ(field(kSV), c.sv);
        EXPECT_FLOAT_EQ(field(kHYS), c.hys);
    }
}

// Another hardware code: "Read Error", the parameters are not read and no field changes.
TEST_F(ParamsTest, OtherHardwareGivesReadErrorAndLeavesEveryField) {
    fill_block(1, 3);
    module_->setReg(0x1F00, 0x140A);
    for (int k = 0; k < 32; ++k) SetCtrlVal(gvCFG, Paras_info(k)->control, 7);
    SetCtrlVal(gvZKL_CFG, CFG_FW, "fw");

    mark();
    click(gvCFG, kReadAll);
    tick_rw();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read Error");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_RED);
    EXPECT_EQ(reads(), (Ints{0x1F00}));
    for (int k = 0; k < 32; ++k) {
        EXPECT_FLOAT_EQ(field(k), 7) << Paras_info(k)->name;
        if (Paras_info(k)->decimals == PARAS_DECIMALS_DP) {
            EXPECT_EQ(precision(k), 1);
        }
    }
    EXPECT_EQ(text(gvZKL_CFG, CFG_FW), "fw");
    EXPECT_FALSE(wd_.exists("R_Paras_list.txt"));
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_PVTIMER), 0);  // the switch is off
}

// A block that does not come: the DP's precision is applied, the values stay, the log too.
TEST_F(ParamsTest, FailedBlockReadKeepsTheValues) {
    fill_block(1, 2);
    wd_.write("R_Paras_list.txt", "before\n");
    SetCtrlVal(gvCFG, Paras_info(kSV)->control, 5.0);
    silence({0});
    click(gvCFG, kReadAll);
    tick_rw();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read Error");
    EXPECT_FLOAT_EQ(field(kSV), 5.0);
    EXPECT_EQ(precision(kSV), 2);
    EXPECT_EQ(wd_.read("R_Paras_list.txt"), "before\n");
}

TEST_F(ParamsTest, StatusTextsFollowTheLanguage) {
    fill_block(1, 1);
    for (auto [lang, reading, ok] :
         {std::tuple{1, "讀取中", "讀取正確"}, std::tuple{2, "读取中", "读取正确"}}) {
        gvLang = lang;
        click(gvCFG, kReadAll);
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), reading);
        tick_rw();
        EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), ok);
    }
    gvLang = 1;
    module_->setReg(0x1F00, 0x140A);
    click(gvCFG, kReadAll);
    tick_rw();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "讀取錯誤");
    // A tick with nothing pending.
    SetCtrlAttribute(gvCFG, CFG_PAGE_RW_TIMER, ATTR_ENABLED, 1);
    tick_rw();
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "---");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_BLACK);
    EXPECT_EQ(enabled(gvCFG, CFG_PAGE_RW_TIMER), 0);
}

// Picking channel 3 reads channel 3; the release over the ring, which comes before the pick,
// starts nothing.
TEST_F(ParamsTest, ChannelSelectorReadsThePickedChannel) {
    fill_block(3, 1);
    auto* ring = qobject_cast<QComboBox*>(UiControlObject(gvCFG, CFG_PAGE_CHAN));
    ASSERT_NE(ring, nullptr);
    SetCtrlIndex(gvCFG, CFG_PAGE_CHAN, 1);
    gvChan = 2;
    int result = 0;
    CallCtrlCallback(gvCFG, CFG_PAGE_CHAN, EVENT_LEFT_CLICK_UP, 0, 0, &result);
    EXPECT_EQ(gvR_W_Paras, PARAS_IDLE);

    ring->setFocus();
    QTest::keyClick(ring, Qt::Key_Down);  // a pick: index 2
    EXPECT_EQ(gvChan, 3);
    EXPECT_EQ(gvR_W_Paras, PARAS_READ);
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Reading");
    mark();
    tick_rw();
    EXPECT_EQ(reads(), (Ints{0x1F00, 200, 203, 64 + kDP, 64}));
    EXPECT_FLOAT_EQ(field(kSV), 30.0);
}

// F4, as the button's label announces, starts the same read.
TEST_F(ParamsTest, F4StartsReadAll) {
    QWidget* window = UiPanelWidget(gvZKL_CFG);
    window->activateWindow();
    fill_block(1, 1);
    QTest::keyClick(window, Qt::Key_F4);
    // The shortcut presses the button the way a click does, a moment later; the timer may
    // already have done the read by then.
    for (int i = 0; i < 100 && text(gvCFG, CFG_PAGE_STATUS) == "---"; ++i) QTest::qWait(10);
    const std::string status = text(gvCFG, CFG_PAGE_STATUS);
    EXPECT_TRUE(status == "Reading" || status == "Read OK") << status;
}

}  // namespace
