// The Alarm & Commu. page takes only what its registers can hold: a channel outside 0..3, a
// value outside the signed register at the channel's DP or an address Modbus does not allow is
// refused with its range named, and nothing goes out; a written field shows what went out.
#include <QAbstractSpinBox>
#include <QTest>
#include <string>
#include <vector>

#include "cfg/Alarm_COM.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/alarm_fixture.h"

namespace {

using Strings = std::vector<std::string>;

int ctl(int id) {
    int c[2];
    search_Handle_Ctrl(id, c);
    return c[1];
}

class AlarmRangeTest : public AlarmPageTest {
  protected:
    // Alarm 1 read: channel 0 at DP 1, values 1.0, 2.0, 3.0.
    void read_alarm1() {
        const uint16_t block[6] = {0, 10, 20, 7, 8, 30};
        for (int k = 0; k < 6; ++k) module_->setReg(207 + k, block[k]);
        module_->setReg(18, 1);
        click(gvAL, AL_SEL1);
        tick();
        ASSERT_EQ(text(gvAL, AL_STATUS), "Read OK");
        mark();
    }
    int wrong(int control) const {
        int w = -1;
        GetCtrlAttribute(gvAL, control, ATTR_OUT_OF_RANGE, &w);
        return w;
    }
};

// "7" in Channel (0-3), then Write Alarm, sent W207=7 under "Write OK": refused, in every
// language's status field, with the module untouched; a channel the module holds outside 0..3
// is still shown as it is.
TEST_F(AlarmRangeTest, ChannelOutside0To3IsShownButNeverWritten) {
    read_alarm1();
    type(gvAL, ctl(ID_AL_CHANNEL), "7");  // the single write of the field
    EXPECT_EQ(text(gvAL, AL_STATUS), "Channel (0-3): 0 \u2026 3");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0xFF0000);
    EXPECT_EQ(wrong(ctl(ID_AL_CHANNEL)), 1);
    for (int lang : {0, 1, 2}) {
        gvLang = lang;
        click(gvAL, 18);  // Write Alarm
        EXPECT_FALSE(timer_on());
        tick();
        EXPECT_EQ(colour(gvAL, AL_STATUS), 0xFF0000);
        EXPECT_NE(text(gvAL, AL_STATUS).find("0 \u2026 3"), std::string::npos);
    }
    gvLang = 0;
    EXPECT_TRUE(heard().empty()) << testing::PrintToString(heard());
    EXPECT_EQ(module_->reg(207), 0);

    module_->setReg(207, 7);  // what the module holds is shown, marked
    click(gvAL, AL_SEL1);
    tick();
    EXPECT_EQ(value(gvAL, ctl(ID_AL_CHANNEL)), 7);
    EXPECT_EQ(wrong(ctl(ID_AL_CHANNEL)), 1);
}

// Values follow the channel's DP; codes and shared registers are 0..65535; a written field
// shows the raw value that went out.
TEST_F(AlarmRangeTest, ValuesAndCodesTakeWhatTheirRegistersHold) {
    read_alarm1();
    struct Case {
        int id;
        const char* typed;
        const char* refused;  // nullptr: written
        int written;
        const char* shown;
    } cases[] = {
        {ID_AL_VALUE1, "5000", "Value 1: \u22123276.8 \u2026 3276.7", 0, ""},
        {ID_AL_VALUE2, "-3276.8", nullptr, 0x8000, "-3276.8"},
        {ID_AL_VALUE3, "1.25", nullptr, 12, "1.2"},
        {ID_AL_CODE1, "70000", "Code 1: 0 \u2026 65535", 0, ""},
        {ID_AL_CODE2, "65535", nullptr, 65535, "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        mark();
        type(gvAL, ctl(c.id), c.typed);
        tick();
        if (c.refused) {
            EXPECT_EQ(text(gvAL, AL_STATUS), c.refused);
            EXPECT_TRUE(heard().empty()) << testing::PrintToString(heard());
            // Esc puts back the value read.
            QTest::keyClick(widget(gvAL, ctl(c.id)), Qt::Key_Escape);
            EXPECT_EQ(wrong(ctl(c.id)), 0);
            continue;
        }
        EXPECT_EQ(text(gvAL, AL_STATUS), "Write OK");
        ASSERT_EQ(heard().size(), 1u);
        EXPECT_EQ(heard()[0].substr(0, 2), "6 ");
        auto* box = static_cast<QAbstractSpinBox*>(widget(gvAL, ctl(c.id)));
        EXPECT_EQ(box->text().toStdString(), c.shown);
    }
    EXPECT_EQ(module_->reg(208), 10);           // the refused value 1 never went out
    type(gvAL, ctl(ID_AL_SHARED(2)), "70000");  // no single write; Write Alarm refuses it
    mark();
    click(gvAL, 18);
    tick();
    EXPECT_EQ(text(gvAL, AL_STATUS), "Shared 2: 0 \u2026 65535");
    EXPECT_TRUE(heard().empty());
}

// Address "300" became 30 and moved the module there: refused, the module stays at 1.
TEST_F(AlarmRangeTest, AddressOutsideModbusRangeIsRefused) {
    for (const char* typed : {"300", "248", "0"}) {
        SCOPED_TRACE(typed);
        mark();
        type(gvAL, AL_ADDR, typed);
        EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Address: 1 \u2026 247");
        EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0xFF0000);
        EXPECT_EQ(gvR_W_ALM, 0);
        tick();
        EXPECT_TRUE(heard().empty());
        EXPECT_EQ(module_->address(), 1);
        EXPECT_EQ(gvID, 1);
    }
    type(gvAL, AL_ADDR, "247");
    tick();
    EXPECT_EQ(module_->address(), 247);
}

}  // namespace
