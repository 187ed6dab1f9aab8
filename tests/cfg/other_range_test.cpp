// The Test & Setting page takes only what its registers (or a serial number's bits) can hold:
// the new Tr offset, the ambient temperature, the SN 1 fields and the output test interval.
#include <string>
#include <vector>

#include "cfg/ZKL_CFG_panel.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/other_fixture.h"

namespace {

class OtherRangeTest : public OtherTest {};

// "5000" as a new offset went out as 50000 tenths; it is refused and the module keeps its
// offset; an offset inside the range goes out and the field shows what went out.
TEST_F(OtherRangeTest, NewTrOffsetTakesWhatTheSignedTenthsRegisterHolds) {
    module_->setReg(153, 5);
    newWrites();
    for (const char* typed : {"5000", "-3276.9", "99999"}) {
        SCOPED_TRACE(typed);
        type(OTHER_TR_NEW, typed);
        EXPECT_EQ(status(), "New offset: \u22123276.8 \u2026 3276.7");
        EXPECT_EQ(statusColour(), VAL_RED);
        EXPECT_EQ(newWrites(), Writes{});
        EXPECT_EQ(module_->reg(153), 5);
    }
    // With the Tr read timer on, nothing is left pending either.
    click(OTHER_TR_READ);
    type(OTHER_TR_NEW, "5000");
    ASSERT_TRUE(tick(OTHER_TR_TIMER));
    EXPECT_EQ(newWrites(), Writes{});
    click(OTHER_TR_READ);

    type(OTHER_TR_NEW, "-1.25");
    EXPECT_EQ(newWrites(), (Writes{{153, 0xFFF4}}));
    EXPECT_EQ(shown(OTHER_TR_NEW), "-1.2");
    EXPECT_EQ(status(), "OK");
}

// Year 100 spilled into nothing the module could hold apart: SN 1 parts outside their ranges
// are refused before either word goes out.
TEST_F(OtherRangeTest, SerialNumberPartsOutsideTheirRangesAreNotWritten) {
    struct Case {
        int field;  // 0 year, 1 month, 2 day, 3 number
        const char* typed;
        const char* status;
    } cases[] = {
        {0, "100", "SN 1 year: 0 \u2026 99"},
        {1, "16", "SN 1 month: 0 \u2026 15"},
        {2, "256", "SN 1 day: 0 \u2026 255"},
        {3, "4096", "SN 1 number: 0 \u2026 4095"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (int f = 0; f < 4; ++f) type(OTHER_SN1_YEAR + f, "1");
        type(OTHER_SN1_YEAR + c.field, c.typed);
        newWrites();
        click(OTHER_SN_WRITE);
        EXPECT_EQ(newWrites(), Writes{});
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(statusColour(), VAL_RED);
    }
}

// The ambient temperature outside -100.0 .. 1000.0 is not saved nor aimed at; the output test
// interval outside 0.1 .. 600 s starts no automatic run.
TEST_F(OtherRangeTest, AmbientAndIntervalOutsideTheirRangesAreRefused) {
    click(OTHER_TR_MODE);  // automatic: the ambient temperature shows
    type(OTHER_AMBIENT, "25.3");
    ASSERT_EQ(wd_.read("Temper_around.txt"), "25.3\n");
    type(OTHER_AMBIENT, "99999");
    EXPECT_EQ(wd_.read("Temper_around.txt"), "25.3\n");
    EXPECT_NE(status().find("\u2212100.0 \u2026 1000.0"), std::string::npos) << status();

    type(OTHER_OP_INTERVAL, "6000");
    click(OTHER_OP_AUTO);
    EXPECT_EQ(value(OTHER_OP_AUTO), 0);
    EXPECT_FALSE(enabled(gvOther, OTHER_OP_TIMER));
    EXPECT_NE(status().find("0.1 \u2026 600.0"), std::string::npos) << status();
    EXPECT_EQ(newWrites(), Writes{});
}

}  // namespace
