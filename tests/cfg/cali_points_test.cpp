// Calibration points on the real page against the simulated module: the type written before the
// readings, the count shown, the store after the next good reading, a second point switched on
// while a store is pending, failed readings and type writes, and leaving calibration.
#include <QTest>
#include <string>

#include "cfg/ZKL_CFG_panel.h"
#include "model/registers.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/cali_fixture.h"

namespace {

using zklsim::FailRead;
using zklsim::FailWrite;

struct PointCase {
    int point;
    int type;
    int reg;            // calibration register on channel 3
    const char* typed;  // into the reference field first ("" none)
    int stored;
};

class CaliPointTest : public CaliTest {
  protected:
    // Switch a point on and see its type written and one reading shown.
    void start(int point) {
        clickPoint(point);
        ASSERT_TRUE(on(CALI_SW1 + point - 1));
        ASSERT_TRUE(running(CALI_AD_TIMER)) << status();
        ASSERT_TRUE(tick(CALI_AD_TIMER));
    }
    bool anyOtherSwitchEnabled(int point) const {
        for (int p = 1; p <= 8; ++p)
            if (p != point && !dimmed(CALI_SW1 + p - 1)) return true;
        return false;
    }
};

TEST_F(CaliPointTest, PointOfChannel3IsTypedReadAndStoredAfterTheNextGoodReading) {
    const PointCase cases[] = {
        {1, 2, 0x2033, "", 400},
        {7, 5, 0x2039, "12.34", 1234},
        {8, 5, 0x203A, "-1.5", 0xFF6A},
    };
    chooseChannel(3);
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.point);
        if (*c.typed) typeInto(c.point == 7 ? CALI_REF7 : CALI_REF8, c.typed);
        module_->setInput(3, -0.01);  // a count below zero for type 2
        mark();
        start(c.point);
        // TYPE of channel 3 (register 77) first, then the channel's AD count (register 184).
        const auto req = heard();
        ASSERT_EQ(req.size(), 2u);
        EXPECT_EQ(req[0].function, 6);
        EXPECT_EQ(req[0].address, 77);
        EXPECT_EQ(req[0].word, c.type);
        EXPECT_EQ(req[1].function, 3);
        EXPECT_EQ(req[1].address, 184);
        EXPECT_EQ(value(CALI_CNT1 + c.point - 1), zklsim::AdCountFor(c.type, -0.01));
        EXPECT_EQ(value(CALI_TYPE), c.type);
        EXPECT_TRUE(dimmed(CALI_TYPE));
        EXPECT_FALSE(anyOtherSwitchEnabled(c.point));
        EXPECT_FALSE(pvRunning());
        EXPECT_EQ(status(), "OK");

        // Switched off: nothing written until the next reading; then the store timer writes.
        module_->setInput(3, 1.0);
        mark();
        clickPoint(c.point);
        EXPECT_TRUE(heard().empty());
        EXPECT_FALSE(dimmed(CALI_TYPE));
        EXPECT_TRUE(anyOtherSwitchEnabled(c.point));
        ASSERT_TRUE(tick(CALI_AD_TIMER));
        EXPECT_FALSE(running(CALI_AD_TIMER));
        EXPECT_TRUE(module_->calibrationWrites().empty() ||
                    module_->calibrationWrites().back().address != c.reg);
        ASSERT_TRUE(tick(CALI_STORE_TIMER));
        EXPECT_EQ(status(), "OK");
        EXPECT_EQ(statusColour(), VAL_DK_GREEN);
        EXPECT_TRUE(pvRunning());
        ASSERT_FALSE(module_->calibrationWrites().empty());
        const zklsim::CalibrationWrite w = module_->calibrationWrites().back();
        EXPECT_EQ(w.address, c.reg);
        EXPECT_EQ(w.channel, 3);
        EXPECT_EQ(w.point, c.point);
        EXPECT_EQ(w.value, c.stored);
        EXPECT_EQ(w.type, c.type);  // the input was at the point's own type
        EXPECT_EQ(w.adCount, zklsim::AdCountFor(c.type, 1.0));
        module_->clearInput(3);
    }
}

// The typed reference of points 7 and 8 goes into a signed register: "999" at two decimals is
// no store at all (its range is named), and a stored one shows what went out.
TEST_F(CaliPointTest, TypedReferenceOutsideItsRegisterIsNotStored) {
    chooseChannel(1);
    for (const char* typed : {"999", "1.234"}) {
        SCOPED_TRACE(typed);
        typeInto(CALI_REF7, typed);
        start(7);
        clickPoint(7);
        ASSERT_TRUE(tick(CALI_AD_TIMER));
        const size_t before = module_->calibrationWrites().size();
        ASSERT_TRUE(tick(CALI_STORE_TIMER));
        if (std::string(typed) == "999") {
            EXPECT_EQ(module_->calibrationWrites().size(), before);
            EXPECT_NE(status().find("\u2212327.68 \u2026 327.67"), std::string::npos) << status();
            EXPECT_EQ(statusColour(), VAL_RED);
        } else {
            ASSERT_EQ(module_->calibrationWrites().size(), before + 1);
            EXPECT_EQ(module_->calibrationWrites().back().value, 123);
            EXPECT_DOUBLE_EQ(number(CALI_REF7), 1.23);
        }
    }
}

// Point A switched off with its store pending, point B switched on before the next reading:
// A is stored to its own register at its own type, and only then does B's type go out.
TEST_F(CaliPointTest, APendingStoreBelongsToItsOwnPoint) {
    chooseChannel(2);
    module_->setInput(2, 0.5);
    start(1);
    clickPoint(1);  // off: store pending
    mark();
    clickPoint(3);  // on before the next reading
    EXPECT_TRUE(on(CALI_SW1 + 2));
    EXPECT_TRUE(heard().empty()) << "B's type went out while A's store was pending";
    EXPECT_TRUE(dimmed(CALI_SW1));

    ASSERT_TRUE(tick(CALI_AD_TIMER));  // good reading, still at type 2
    ASSERT_TRUE(tick(CALI_STORE_TIMER));
    const auto cal = module_->calibrationWrites();
    ASSERT_EQ(cal.size(), 1u);
    EXPECT_EQ(cal[0].address, 0x2013);
    EXPECT_EQ(cal[0].value, 400);
    EXPECT_EQ(cal[0].type, 2);
    // Then B: its type, then its readings into its own display.
    ASSERT_GE(module_->writesTo(45).size(), 2u);
    EXPECT_EQ(module_->writesTo(45).back().value, 3);
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    EXPECT_EQ(value(CALI_CNT1 + 2), zklsim::AdCountFor(3, 0.5));
    EXPECT_FALSE(pvRunning());

    // B switched off and stored in turn, at its own type.
    clickPoint(3);
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    ASSERT_TRUE(tick(CALI_STORE_TIMER));
    ASSERT_EQ(module_->calibrationWrites().size(), 2u);
    EXPECT_EQ(module_->calibrationWrites()[1].address, 0x2015);
    EXPECT_EQ(module_->calibrationWrites()[1].value, 0);
    EXPECT_EQ(module_->calibrationWrites()[1].type, 3);
}

// The same, with B's type write failing: nothing of B is stored, A's store is untouched, and the
// live view goes on since no readings replace it.
TEST_F(CaliPointTest, FailedTypeWriteOfTheNextPointStoresNothingOfIt) {
    chooseChannel(2);
    start(2);
    clickPoint(2);
    clickPoint(4);
    module_->addFault(FailWrite(REG_TYPE(2)).withException(4).onlyNth(1));  // B's, A's went out
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    ASSERT_TRUE(tick(CALI_STORE_TIMER));
    EXPECT_EQ(status(), "Error");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_FALSE(running(CALI_AD_TIMER));
    EXPECT_TRUE(pvRunning());
    ASSERT_EQ(module_->calibrationWrites().size(), 1u);
    EXPECT_EQ(module_->calibrationWrites()[0].address, 0x2014);
    EXPECT_EQ(module_->calibrationWrites()[0].value, 2000);
    EXPECT_EQ(module_->calibrationWrites()[0].type, 2);

    // B stays on with the others dimmed; switching it off stores nothing.
    EXPECT_TRUE(on(CALI_SW1 + 3));
    EXPECT_FALSE(anyOtherSwitchEnabled(4));
    clickPoint(4);
    EXPECT_FALSE(running(CALI_AD_TIMER));
    EXPECT_FALSE(running(CALI_STORE_TIMER));
    EXPECT_TRUE(pvRunning());
    EXPECT_EQ(module_->calibrationWrites().size(), 1u);
}

// B switched on and off again before A's store: A alone is stored, B never starts.
TEST_F(CaliPointTest, ANextPointSwitchedOffBeforeItStartsIsDropped) {
    chooseChannel(1);
    start(5);
    clickPoint(5);
    clickPoint(6);
    clickPoint(6);
    EXPECT_TRUE(anyOtherSwitchEnabled(6));
    mark();
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    ASSERT_TRUE(tick(CALI_STORE_TIMER));
    const auto w = written();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].address, 0x2007);
    EXPECT_EQ(w[0].value, 0);
    EXPECT_TRUE(pvRunning());
}

// Failed readings slow the AD timer to 3 s and hold the store back; the next good one restores
// 0.75 s and hands over to the store.
TEST_F(CaliPointTest, FailedReadingsSlowTheTimerAndHoldTheStore) {
    chooseChannel(4);
    start(3);
    EXPECT_DOUBLE_EQ(interval(CALI_AD_TIMER), 0.75);
    module_->addFault(FailRead(REG_AD(4)));
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    EXPECT_EQ(status(), "Error");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_DOUBLE_EQ(interval(CALI_AD_TIMER), 3.0);
    EXPECT_TRUE(running(CALI_AD_TIMER));

    clickPoint(3);  // off while readings fail
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tick(CALI_AD_TIMER));
    EXPECT_FALSE(running(CALI_STORE_TIMER));
    EXPECT_TRUE(module_->calibrationWrites().empty());
    EXPECT_FALSE(pvRunning());

    module_->setFaults({});
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    EXPECT_EQ(status(), "OK");
    EXPECT_DOUBLE_EQ(interval(CALI_AD_TIMER), 0.75);
    ASSERT_TRUE(tick(CALI_STORE_TIMER));
    ASSERT_EQ(module_->calibrationWrites().size(), 1u);
    EXPECT_EQ(module_->calibrationWrites()[0].address, 0x2045);
}

// A failed TYPE write at switch-on: no readings, the switch stays on and the others dimmed, the
// live view runs again; a failed store says so and is not retried.
TEST_F(CaliPointTest, FailedTypeWriteAndFailedStore) {
    chooseChannel(1);
    module_->addFault(FailWrite(REG_TYPE(1)).onlyNth(1));
    clickPoint(2);
    EXPECT_EQ(status(), "Error");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_TRUE(on(CALI_SW1 + 1));
    EXPECT_FALSE(anyOtherSwitchEnabled(2));
    EXPECT_FALSE(running(CALI_AD_TIMER));
    EXPECT_FALSE(dimmed(CALI_TYPE));
    EXPECT_TRUE(pvRunning());

    clickPoint(2);  // off
    clickPoint(2);  // on again: the write goes through now
    ASSERT_TRUE(running(CALI_AD_TIMER));
    clickPoint(2);
    module_->addFault(FailWrite(0x2004));
    ASSERT_TRUE(tick(CALI_AD_TIMER));
    ASSERT_TRUE(tick(CALI_STORE_TIMER));
    EXPECT_EQ(status(), "Error");
    EXPECT_FALSE(running(CALI_STORE_TIMER));
    EXPECT_FALSE(running(CALI_AD_TIMER));
    EXPECT_TRUE(pvRunning());
}

// Leaving calibration drops a pending store, wherever it waits: for a reading, for the store
// timer, or for a channel's range read to end.
TEST_F(CaliPointTest, LeavingCalibrationWritesNothing) {
    chooseChannel(3);
    for (int where = 0; where < 3; ++where) {
        SCOPED_TRACE(where);
        start(4);
        clickPoint(4);
        if (where == 1) {
            ASSERT_TRUE(tick(CALI_AD_TIMER));  // the store timer is running
        } else if (where == 2) {
            clickChannel(3);  // the range read is queued
        }
        mark();
        clickButton(CALI_LEAVE);
        EXPECT_FALSE(running(CALI_AD_TIMER));
        EXPECT_FALSE(running(CALI_STORE_TIMER));
        EXPECT_TRUE(pvRunning());
        if (where == 2) {
            ASSERT_TRUE(tick(CALI_RANGE_R_TIMER));
            EXPECT_FALSE(running(CALI_AD_TIMER));
        }
        EXPECT_TRUE(written().empty());
        for (int p = 1; p <= 8; ++p) {
            EXPECT_FALSE(on(CALI_SW1 + p - 1));
            EXPECT_FALSE(dimmed(CALI_SW1 + p - 1));
        }
        EXPECT_FALSE(dimmed(CALI_TYPE));
    }
    EXPECT_TRUE(module_->calibrationWrites().empty());
}

// Calibration leaves the channel on the last point's input type; leaving says so, naming the
// type now and the one the channel had when it was loaded (a reload meanwhile reads the point's
// type and changes neither). A channel on its own type again, by its point or by "Set type",
// says nothing.
TEST_F(CaliPointTest, LeavingOnAnotherTypeNamesBothCodes) {
    struct Case {
        int loaded, point;
        bool reload, setType;
        const char* said;
    };
    const Case cases[] = {
        {1, 4, false, false, "CH3 TYPE 3 (was 1)"},
        {1, 6, true, false, "CH3 TYPE 4 (was 1)"},
        {3, 4, false, false, nullptr},  // the point's type is the channel's own
        {1, 4, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        module_->setReg(77, static_cast<uint16_t>(c.loaded));  // TYPE of channel 3
        chooseChannel(3);
        start(c.point);
        if (c.reload) chooseChannel(3);
        clickPoint(c.point);  // off: stored after the next reading
        ASSERT_TRUE(tick(CALI_AD_TIMER));
        ASSERT_TRUE(tick(CALI_STORE_TIMER));
        ASSERT_EQ(status(), "OK");
        if (c.setType) {
            SetCtrlVal(gvCali, CALI_TYPE, c.loaded);
            clickButton(CALI_SET_TYPE);
            ASSERT_TRUE(tick(CALI_TYPE_TIMER));
            ASSERT_EQ(module_->reg(77), c.loaded);
        }
        clickButton(CALI_LEAVE);
        if (c.said) {
            EXPECT_EQ(status(), c.said);
            EXPECT_EQ(statusColour(), VAL_RED);
        } else {
            EXPECT_EQ(status(), "OK");
        }
    }
}

}  // namespace
