// What a technician types is what the module gets: the Parameters page and the live view take
// only what a register can hold, show what went out and put back the value read on Esc.
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/Search_APIs.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/params_fixture.h"
#include "tests/support/wheel.h"

namespace {

enum { kSV = 0, kPB = 7, kTI = 8, kTYPE = 13, kDP = 18, kPVSE = 25 };
const int kReadAll = 18, kWrite = 19;

using Writes = std::vector<std::pair<int, int>>;

int ctl(int offset) {
    return Paras_info(offset)->control;
}

class ParamsRangeTest : public ParamsTest {
  protected:
    // Channel 1 read with the given DP; SV holds 25.0 at DP 1.
    void read_with_dp(int dp) {
        fill_block(1, dp);
        module_->setReg(kSV, 250);
        click(gvCFG, kReadAll);
        tick_rw();
        ASSERT_EQ(text(gvCFG, CFG_PAGE_STATUS), "Read OK");
    }
    int out_of_range(int offset) const { return CfgAttr(gvCFG, ctl(offset), ATTR_OUT_OF_RANGE); }
    std::string shown(int offset) const {
        return static_cast<QAbstractSpinBox*>(CfgWidget(gvCFG, ctl(offset)))->text().toStdString();
    }
};

// A value the register cannot hold is refused at its commit: red field, the range named,
// nothing written (SV at DP 1 "5000" went out as 50000 = -15536 under "Write OK"), and a value
// inside the range goes out whole (the spin box dropped digits beyond its maximum).
TEST_F(ParamsRangeTest, TypedValueOutsideTheRegisterIsRefusedAndOneInsideGoesOutWhole) {
    struct Case {
        int dp, offset;
        const char* typed;
        int written;  // -1: refused
        const char* status;
    } cases[] = {
        {1, kSV, "5000", -1, "SV: \u22123276.8 \u2026 3276.7"},
        {1, kSV, "99999", -1, "SV: \u22123276.8 \u2026 3276.7"},
        {1, kSV, "-3276.9", -1, "SV: \u22123276.8 \u2026 3276.7"},
        {1, kSV, "3276.7", 32767, "Write OK"},
        {1, kSV, "-3276.8", 0x8000, "Write OK"},
        {0, kSV, "5000", 5000, "Write OK"},
        {0, kSV, "32768", -1, "SV: \u221232768 \u2026 32767"},
        {3, kSV, "33", -1, "SV: \u221232.768 \u2026 32.767"},
        {1, kPVSE, "3.2768", -1, "PVSE: \u22123.2768 \u2026 3.2767"},
        {1, kPB, "3000", 30000, "Write OK"},
        {1, kTYPE, "65536", -1, "TYPE: 0 \u2026 65535"},
        {1, kTYPE, "65535", 65535, "Write OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        read_with_dp(c.dp);
        const int before = module_->reg(c.offset);
        mark();
        type_in(gvCFG, ctl(c.offset), c.typed);
        if (c.written < 0) {
            EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), c.status);
            EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_RED);
            EXPECT_EQ(out_of_range(c.offset), 1);
            EXPECT_EQ(gvR_W_Paras, PARAS_IDLE);
            tick_rw();
            EXPECT_EQ(module_->reg(c.offset), before);
        } else {
            tick_rw();
            EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), c.status);
            EXPECT_EQ(out_of_range(c.offset), 0);
            EXPECT_EQ(module_->reg(c.offset), c.written);
        }
        if (c.written < 0) {
            EXPECT_EQ(writes(), Writes{});
        }
    }
}

// Write to CH with one field the register cannot hold writes nothing at all and says which.
TEST_F(ParamsRangeTest, WriteToChannelWithAFieldOutOfRangeWritesNothing) {
    read_with_dp(1);
    type_in(gvCFG, ctl(kSV), "5000");
    mark();
    click(gvCFG, kWrite);
    tick_rw();
    EXPECT_EQ(writes(), Writes{});
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "SV: \u22123276.8 \u2026 3276.7");
    EXPECT_EQ(colour(gvCFG, CFG_PAGE_STATUS), VAL_RED);
    EXPECT_EQ(module_->reg(kSV), 250);
}

// After a write the field shows the raw value that went out, scaled back: TI (precision 0)
// "1.5" writes 1 and showed 2; SV at DP 1 "12.34" writes 123 and shows 12.3.
TEST_F(ParamsRangeTest, FieldShowsTheValueThatWentOut) {
    read_with_dp(1);
    struct Case {
        int offset;
        const char* typed;
        int written;
        const char* shown;
    } cases[] = {{kTI, "1.5", 1, "1"}, {kSV, "12.34", 123, "12.3"}, {kSV, "-0.06", 0, "0.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type_in(gvCFG, ctl(c.offset), c.typed);
        tick_rw();
        EXPECT_EQ(module_->reg(c.offset), c.written);
        EXPECT_EQ(shown(c.offset), c.shown);
        EXPECT_EQ(field(c.offset), std::stod(c.shown));
    }
    // Write to CH too: the fields show what the 31 writes sent.
    type_in(gvCFG, ctl(kPB), "7.77");
    tick_rw();
    static_cast<QAbstractSpinBox*>(CfgWidget(gvCFG, ctl(kTI)))->setFocus();
    click(gvCFG, kWrite);
    tick_rw();
    EXPECT_EQ(module_->reg(kPB), 77);
    EXPECT_EQ(shown(kPB), "7.7");
}

// Esc in an edited field puts back the value last read, and then last written; nothing goes out.
TEST_F(ParamsRangeTest, EscPutsBackTheValueLastReadOrWritten) {
    read_with_dp(1);
    auto* sv = static_cast<QAbstractSpinBox*>(CfgWidget(gvCFG, ctl(kSV)));
    mark();
    sv->setFocus();
    sv->selectAll();
    QTest::keyClicks(sv, "40");
    QTest::keyClick(sv, Qt::Key_Escape);
    EXPECT_EQ(shown(kSV), "25.0");
    type_in(gvCFG, ctl(kSV), "5000");  // refused, still shown
    QTest::keyClick(sv, Qt::Key_Escape);
    EXPECT_EQ(shown(kSV), "25.0");
    EXPECT_EQ(out_of_range(kSV), 0);
    tick_rw();
    EXPECT_EQ(writes(), Writes{});

    type_in(gvCFG, ctl(kSV), "30");
    tick_rw();
    ASSERT_EQ(module_->reg(kSV), 300);
    sv->selectAll();
    QTest::keyClicks(sv, "41");
    QTest::keyClick(sv, Qt::Key_Escape);
    EXPECT_EQ(shown(kSV), "30.0");
}

// A wheel turn over a focused field that writes to the module changes nothing and writes
// nothing; the arrow key stays a step that commits.
TEST_F(ParamsRangeTest, WheelOverAFocusedFieldNeverWrites) {
    read_with_dp(1);
    mark();
    QWidget* sv = CfgWidget(gvCFG, ctl(kSV));
    sv->setFocus();
    Wheel(sv, 120);
    Wheel(sv, -240);
    EXPECT_EQ(shown(kSV), "25.0");
    EXPECT_EQ(gvR_W_Paras, PARAS_IDLE);
    tick_rw();
    EXPECT_EQ(writes(), Writes{});
    QTest::keyClick(sv, Qt::Key_Up);
    tick_rw();
    EXPECT_EQ(writes(), (Writes{{kSV, 260}}));  // its step is 1.0
}

// The DO step interval takes 0.1 .. 60 s: "999" (which became 9.0) starts no run.
TEST_F(ParamsRangeTest, DoStepOutsideItsRangeStartsNoRun) {
    type_in(gvZKL_CFG, CFG_DO_STEP, "999");
    click(gvZKL_CFG, CFG_DO_AUTO);
    EXPECT_EQ(value(gvZKL_CFG, CFG_DO_AUTO), 0);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_DO_TIMER), 0);
    EXPECT_EQ(text(gvZKL_CFG, CFG_STATUS), "Step (s): 0.1 \u2026 60.0");
    EXPECT_EQ(colour(gvZKL_CFG, CFG_STATUS), VAL_RED);
    type_in(gvZKL_CFG, CFG_DO_STEP, "2.5");
    click(gvZKL_CFG, CFG_DO_AUTO);
    EXPECT_EQ(enabled(gvZKL_CFG, CFG_DO_TIMER), 1);
    EXPECT_EQ(interval(gvZKL_CFG, CFG_DO_TIMER), 2.5);
}

}  // namespace
