// The channel table on the real page against the simulated module: choosing a channel marks it,
// ticks its box and reads its TYPE and ranges; readings paused by channel picks come back.
#include <QTest>

#include "app/CFG_nav.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/model.h"
#include "model/registers.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/cali_fixture.h"

namespace {

using zklsim::FailRead;

class CaliTableTest : public CaliTest {
  protected:
    void setRanges(int ch, std::vector<uint16_t> raw) {
        for (int k = 0; k < 6; ++k) module_->setReg(REG_RANGE(ch, k), raw[k]);
    }
    std::vector<double> ranges() const {
        std::vector<double> v;
        for (int p = 1; p <= 6; ++p) v.push_back(Get_double_Value(ID_CALI_REF(p)));
        return v;
    }
};

using Values = std::vector<double>;

TEST_F(CaliTableTest, ChoosingAChannelMarksItAndLoadsItsTypeAndRanges) {
    module_->setReg(REG_TYPE(2), 4);
    setRanges(2, {400, 0xFF9C, 0, 5000, 0x8000, 32767});
    mark();
    clickChannel(2);
    EXPECT_EQ(gvChan, 2);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(cellColour(c), c == 2 ? 0xFFCC00 : 0xECE9D8) << c;
        EXPECT_EQ(Get_int_Value(ID_CALI_CH_BOX(c)), c == 2) << c;
    }
    EXPECT_FALSE(pvRunning());
    EXPECT_TRUE(heard().empty());  // the read waits for its timer
    ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
    EXPECT_FALSE(running(CALI_RANGE_R_TIMER));
    const auto req = heard();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0].address, 45);
    EXPECT_EQ(req[0].word, 1);
    EXPECT_EQ(req[1].address, 134);
    EXPECT_EQ(req[1].word, 6);
    EXPECT_EQ(value(CALI_TYPE), 4);
    // Shown in hundredths; the fields hold the single-precision quotient.
    const Values expected{4.0, -1.0, 0.0, 50.0, -327.68, 327.67};
    const Values shown = ranges();
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(shown[k], expected[k], 1e-4) << k;
    EXPECT_EQ(status(), "OK");
    EXPECT_EQ(statusColour(), VAL_DK_GREEN);
    EXPECT_TRUE(pvRunning());
    EXPECT_FALSE(running(CALI_AD_TIMER));
}

// The ring shows the channel's own code, whatever it is, never the previous channel's; the
// set-type button then writes that code back.
TEST_F(CaliTableTest, EveryTypeCodeShowsInTheRing) {
    const int codes[] = {0, 15, 300, 16, 0xFFFF, 7, 300};
    for (int code : codes) {
        SCOPED_TRACE(code);
        module_->setReg(REG_TYPE(1), static_cast<uint16_t>(code));
        module_->setReg(REG_TYPE(3), static_cast<uint16_t>(code == 7 ? 8 : 7));
        chooseChannel(3);
        chooseChannel(1);
        EXPECT_EQ(value(CALI_TYPE), code);
        mark();
        clickButton(CALI_SET_TYPE);
        ASSERT_TRUE(tick(CALI_TYPE_TIMER));
        ASSERT_EQ(written().size(), 1u);
        EXPECT_EQ(written()[0].address, REG_TYPE(1));
        EXPECT_EQ(written()[0].value, code);
    }
    // The codes added stay in rising order after the panel's own.
    std::vector<std::string> labels;
    int count = 0;
    GetNumListItems(gvCali, CALI_TYPE, &count);
    for (int i = 16; i < count; ++i) {
        std::string label;
        GetLabelFromIndex(gvCali, CALI_TYPE, i, &label);
        labels.push_back(label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"16", "300", "65535"}));
}

// A failed read says "Error", keeps what it had filled and restarts the timers as a good one.
TEST_F(CaliTableTest, FailedReadKeepsWhatWasFilled) {
    setRanges(4, {100, 200, 300, 400, 500, 600});
    chooseChannel(4);
    module_->setReg(REG_TYPE(1), 3);
    setRanges(1, {1, 2, 3, 4, 5, 6});
    module_->addFault(FailRead(REG_RANGE(1, 0)));
    clickChannel(1);
    ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
    EXPECT_EQ(status(), "Error");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_EQ(value(CALI_TYPE), 3);  // filled before the failure
    EXPECT_EQ(ranges(), (Values{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
    EXPECT_TRUE(pvRunning());
}

// Readings of an active point pause for a channel pick and come back after the range read,
// however many picks came before it; they then come from the new channel.
TEST_F(CaliTableTest, ReadingsComeBackAfterSeveralPicks) {
    chooseChannel(1);
    clickPoint(1);
    ASSERT_TRUE(running(CALI_AD_TIMER));
    clickChannel(2);
    EXPECT_FALSE(running(CALI_AD_TIMER));
    clickChannel(3);  // the AD timer is already stopped now
    ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
    EXPECT_TRUE(running(CALI_AD_TIMER));
    EXPECT_TRUE(pvRunning());
    module_->setInput(3, 0.25);
    mark();
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].address, REG_AD(3));

    // A store pending across two picks still happens, to the register chosen when the point was
    // switched off (on channel 3), not to one of the channels picked since.
    clickPoint(1);
    clickChannel(4);
    clickChannel(2);
    ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    ASSERT_TRUE(tick(CALI_STORE_TIMER));
    ASSERT_EQ(module_->calibrationWrites().size(), 1u);
    EXPECT_EQ(module_->calibrationWrites()[0].address, 0x2033);
}

// The Calibration tab opens on the current channel: the navigation commits the table's cell of
// row 1, column gvChan.
TEST_F(CaliTableTest, CalibrationTabSelectsTheCurrentChannel) {
    gvChan = 2;
    mark();
    SetActiveTabPage(gvZKL_CFG, CFG_TAB, 3);
    TAB_F(gvZKL_CFG, CFG_TAB, EVENT_LEFT_CLICK_UP, nullptr, 0, 0);
    EXPECT_EQ(cellColour(2), 0xFFCC00);
    EXPECT_EQ(Get_int_Value(ID_CALI_CH_BOX(2)), 1);
    ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
    ASSERT_GE(heard().size(), 2u);
    EXPECT_EQ(heard()[heard().size() - 2].address, 45);
    EXPECT_EQ(heard().back().address, 134);
}

}  // namespace
