// Serial numbers and the date button on the real page against the simulated module.
#include <array>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/other_fixture.h"

namespace {

using SnFields = std::array<int, 4>;  // year, month, day, number

// Each test works on the page's own controls, so a packed word passes through the real click
// handlers on its way to or from the module.
class SnTest : public OtherTest {
  protected:
    // Groups count from 1 and rely on the twelve controls having consecutive ids, four per group
    // in SnFields order: field(2, 3) is OTHER_SN1_YEAR + 7.
    static int field(int group, int f) { return OTHER_SN1_YEAR + 4 * (group - 1) + f; }
    void setGroup(int group, SnFields v) {
        for (int f = 0; f < 4; ++f) SetCtrlVal(gvOther, field(group, f), v[f]);
    }
    SnFields group(int group) const {
        SnFields v{};
        for (int f = 0; f < 4; ++f) v[f] = value(field(group, f));
        return v;
    }
};

// The high word holds the year in its upper byte, then the month's four bits and the day's upper
// four; the low word holds the day's lower four bits above the 12-bit number. Day 31 (0x1F) with
// month 12 and year 19 thus gives 0x13C1, and its F leads the low word.
struct SnCase {
    SnFields fields;
    int low, high;
};

// Every field at its limits holds: what the module can report is what the field shows.
const SnCase kSnCases[] = {
    {{19, 1, 10, 123}, 0xA07B, 0x1310}, {{19, 12, 31, 4095}, 0xFFFF, 0x13C1},
    {{0, 0, 0, 0}, 0x0000, 0x0000},     {{99, 15, 255, 4095}, 0xFFFF, 0x63FF},
    {{99, 0, 16, 1}, 0x0001, 0x6301},
};

TEST_F(SnTest, WriteSendsLowThenHighWordAndReadShowsThemBack) {
    for (const SnCase& c : kSnCases) {
        SCOPED_TRACE(testing::Message() << c.fields[0] << "-" << c.fields[1] << "-" << c.fields[2]
                                        << " " << c.fields[3]);
        setGroup(1, c.fields);
        click(OTHER_SN_WRITE);
        EXPECT_EQ(newWrites(), (Writes{{0x2001, c.low}, {0x2002, c.high}}));
        EXPECT_EQ(status(), "Write SN OK");
        EXPECT_EQ(statusColour(), VAL_DK_GREEN);

        // The module shows what it received in 198/199; 201..205 hold other numbers.
        module_->setReg(201, static_cast<uint16_t>(c.high));
        // Here the high word sits at the lower address, the reverse of the write order at
        // 0x2001/0x2002.
        module_->setReg(202, static_cast<uint16_t>(c.low));
        // Overwrites what was typed, so a match below can only come from the read.
        setGroup(1, {7, 7, 7, 7});
        click(OTHER_SN_READ);
        EXPECT_EQ(group(1), c.fields);
        int y, m, d, n;
        SN_Unpack(c.high, c.low, &y, &m, &d, &n);
        EXPECT_EQ(group(2), (SnFields{y, m, d, n}));
        EXPECT_EQ(status(), "Read SN OK");
        EXPECT_EQ(statusColour(), VAL_DK_GREEN);
    }
}

TEST_F(SnTest, ReadFillsTheThreeGroupsInOrderAndStopsAtAFailure) {
    // The third group is expected low word first, unlike 201/202.
    module_->setReg(204, 0xA07B);
    module_->setReg(205, 0x1310);
    click(OTHER_SN_READ);
    EXPECT_EQ(group(3), (SnFields{19, 1, 10, 123}));
    std::vector<int> reads;
    for (const zklsim::Request& r : module_->requests()) {
        // Both words of a group come in one request.
        EXPECT_EQ(r.word, 2);
        reads.push_back(r.address);
    }
    EXPECT_EQ(reads, (std::vector<int>{198, 201, 204}));

    for (int g = 1; g <= 3; ++g) setGroup(g, {1, 1, 1, 1});
    // Only the request starting at 201 goes unanswered, so the read of 198 still succeeds.
    silence({201});
    click(OTHER_SN_READ);
    EXPECT_EQ(status(), "Read SN Error");
    EXPECT_EQ(statusColour(), VAL_RED);
    EXPECT_NE(group(1), (SnFields{1, 1, 1, 1}));  // read before the failure
    EXPECT_EQ(group(2), (SnFields{1, 1, 1, 1}));
    EXPECT_EQ(group(3), (SnFields{1, 1, 1, 1}));
}

// A refused high word: the low word is in, the outcome says it failed.
TEST_F(SnTest, FailedWriteSaysSoAndStopsAfterTheLowWord) {
    setGroup(1, {19, 1, 10, 123});
    module_->addFault(zklsim::FailWrite(0x2002));
    click(OTHER_SN_WRITE);
    EXPECT_EQ(newWrites(), (Writes{{0x2001, 0xA07B}}));
    EXPECT_EQ(status(), "Write SN Error");
    EXPECT_EQ(statusColour(), VAL_RED);

    // Drops the fault on 0x2002, leaving the low word as the only refused write.
    module_->setFaults(zklsim::Faults());
    module_->addFault(zklsim::FailWrite(0x2001));
    click(OTHER_SN_WRITE);
    EXPECT_TRUE(newWrites().empty());
    EXPECT_EQ(module_->requests().back().address, 0x2001);  // the high word not tried
    EXPECT_EQ(status(), "Write SN Error");
}

TEST_F(SnTest, TodayFillsTheDateOfAllThreeGroupsAndSendsNothing) {
    // A different number per group shows that the button changes the date fields only.
    for (int g = 1; g <= 3; ++g) setGroup(g, {0, 0, 0, 100 + g});
    UiSetFixedDateTime(2024, 3, 5, 10, 0, 0);
    click(OTHER_SN_DATE);
    for (int g = 1; g <= 3; ++g) EXPECT_EQ(group(g), (SnFields{24, 3, 5, 100 + g})) << g;
    // The year field keeps two digits, so 2100 shows as 0.
    UiSetFixedDateTime(2100, 12, 31, 23, 59, 59);
    click(OTHER_SN_DATE);
    EXPECT_EQ(group(2), (SnFields{0, 12, 31, 102}));
    EXPECT_TRUE(module_->requests().empty());
}

}  // namespace
