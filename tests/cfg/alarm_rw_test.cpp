// Alarms on the Alarm & Commu. page against the simulated module: the selectors, the read and
// write orders, single-field writes, the one pending command and the timer's common end.
#include <QDoubleSpinBox>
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

// Looks up a registry id and returns only the control half of the pair; c[0] is its panel. Callers
// here pass gvAL themselves, so the id has to be one on that page.
int ctl(int id) {
    int c[2];
    search_Handle_Ctrl(id, c);
    return c[1];
}

class AlarmRwTest : public AlarmPageTest {
  protected:
    // Alarm n's block: channel, value 1, value 2, code 1, code 2, value 3 (register order).
    void setBlock(int n, std::vector<uint16_t> regs) {
        // Each alarm owns six registers from 207 on, so alarm 3 starts at 207 + 12 = 219. A list
        // shorter than six leaves the rest of the block as it was.
        for (size_t k = 0; k < regs.size(); ++k) module_->setReg(207 + 6 * (n - 1) + k, regs[k]);
    }
    int precision(int id) const { return Get_Ctrl_Attribute(id, ATTR_PRECISION); }
    // The four selector values in alarm order, so one comparison shows both which one is on and
    // that the others are off.
    Strings selectors() const {
        Strings s;
        for (int c : {AL_SEL1, AL_SEL2, AL_SEL3, AL_SEL4})
            s.push_back(std::to_string(value(gvAL, c)));
        return s;
    }
};

TEST_F(AlarmRwTest, SelectingAnAlarmReadsItsBlockItsChannelsDpAndTheSharedRegisters) {
    // 0xFF38 is -200 as a signed 16-bit word, which two decimals turn into -2.00. The six values
    // all differ, so a mixed-up register shows.
    setBlock(3, {1, 0xFF38, 250, 7, 8, 1234});
    module_->setReg(50, 2);  // DP of channel 2 (alarm channel 1)
    for (int k = 0; k < 4; ++k) module_->setReg(231 + k, 100 + k);

    click(gvAL, AL_SEL3);
    EXPECT_EQ(selectors(), (Strings{"0", "0", "1", "0"}));
    EXPECT_EQ(gvAL_idx, 3);
    EXPECT_EQ(text(gvAL, AL_STATUS), "Reading");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0x0000FF);
    EXPECT_TRUE(timer_on());
    EXPECT_TRUE(heard().empty());  // the read waits for the tick

    tick();
    // The channel has to come first because it names the DP register: channel 1 gives 32 * 1 + 18
    // = 50. Then each value is followed by its code (220 and 222, 221 and 223), which is not
    // register order. The four shared registers come in one request.
    EXPECT_EQ(heard(), (Strings{Req(3, 219, 1), Req(3, 50, 1), Req(3, 220, 1), Req(3, 222, 1),
                                Req(3, 221, 1), Req(3, 223, 1), Req(3, 224, 1), Req(3, 231, 4)}));
    EXPECT_EQ(text(gvAL, AL_STATUS), "Read OK");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0x008000);
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(gvR_W_ALM, 0);

    EXPECT_EQ(Get_int_Value(ID_AL_CHANNEL), 1);
    EXPECT_FLOAT_EQ(Get_float_Value(ID_AL_VALUE1), -2.0f);
    EXPECT_FLOAT_EQ(Get_float_Value(ID_AL_VALUE2), 2.5f);
    EXPECT_FLOAT_EQ(Get_float_Value(ID_AL_VALUE3), 12.34f);
    EXPECT_EQ(Get_int_Value(ID_AL_CODE1), 7);
    EXPECT_EQ(Get_int_Value(ID_AL_CODE2), 8);
    for (int id : {ID_AL_VALUE1, ID_AL_VALUE2, ID_AL_VALUE3}) EXPECT_EQ(precision(id), 2);
    auto* v1 = qobject_cast<QDoubleSpinBox*>(widget(gvAL, ctl(ID_AL_VALUE1)));
    // The displayed text is checked as well as the number, since -2 would pass the numeric check
    // without its two decimals.
    EXPECT_EQ(v1->text().toStdString(), "-2.00");
    // Shared value k sits in register 230 + k, which was set to 99 + k above.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Get_int_Value(ID_AL_SHARED(k)), 99 + k);
}

// The channel's DP decides the decimals; outside 1..3 the registers show unscaled, and a
// channel outside 0..3 has no DP register at all.
TEST_F(AlarmRwTest, DecimalsComeFromTheChannelsDpAndNoDpIsReadForAChannelOutside0To3) {
    // Value 1 is the same word, -200, in each row, so only the DP changes the result: one decimal
    // gives -20, three give -0.2, and 0 or 4 leave -200.
    struct Case {
        int channel, dp;
        bool dp_read;
        int precision;
        float value1;
    } cases[] = {{0, 1, true, 1, -20.0f},   {3, 3, true, 3, -0.2f},
                 {2, 0, true, 0, -200.0f},  {1, 4, true, 0, -200.0f},
                 {7, 2, false, 0, -200.0f}, {0xFFFF, 2, false, 0, -200.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel * 100 + c.dp);
        setBlock(1, {static_cast<uint16_t>(c.channel), 0xFF38});
        // Channel 7 would put the formula at register 242 and 0xFFFF far beyond the others, so a
        // DP is set only for channels 0 to 3.
        if (c.channel <= 3) module_->setReg(32 * c.channel + 18, c.dp);
        mark();
        click(gvAL, ctl(ID_RD_ALARM_BTN));
        tick();
        EXPECT_EQ(text(gvAL, AL_STATUS), "Read OK");
        const Strings h = heard();
        ASSERT_GE(h.size(), 2u);
        // The second request tells the two paths apart: either the DP register or, with that step
        // skipped, value 1 at 208 directly. The total drops from eight to seven accordingly.
        EXPECT_EQ(h[1], c.dp_read ? Req(3, 32 * c.channel + 18, 1) : Req(3, 208, 1));
        EXPECT_EQ(h.size(), c.dp_read ? 8u : 7u);
        EXPECT_EQ(Get_int_Value(ID_AL_CHANNEL), c.channel);
        EXPECT_EQ(precision(ID_AL_VALUE1), c.precision);
        EXPECT_FLOAT_EQ(Get_float_Value(ID_AL_VALUE1), c.value1);
    }
}

TEST_F(AlarmRwTest, FailedReadStopsThereAndKeepsWhatWasFilled) {
    setBlock(1, {0, 11, 22, 33, 44, 55});
    // DP 0 keeps the words unscaled, so 11 in the register is 11.0 in the field.
    module_->setReg(18, 0);
    // A marker the module does not hold. Code 2 is read after value 2, so 999 must survive the
    // failure.
    Set_int_Value(ID_AL_CODE2, 999);
    module_->addFault(zklsim::FailRead(209));  // the second value, fifth read
    click(gvAL, ctl(ID_RD_ALARM_BTN));
    tick();
    EXPECT_EQ(text(gvAL, AL_STATUS), "Read Error");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0xFF0000);
    // The refused request counts as heard: 207, 18, 208, 210 and then 209.
    EXPECT_EQ(heard().size(), 5u);
    EXPECT_FLOAT_EQ(Get_float_Value(ID_AL_VALUE1), 11.0f);
    EXPECT_EQ(Get_int_Value(ID_AL_CODE1), 33);
    EXPECT_EQ(Get_int_Value(ID_AL_CODE2), 999);
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(gvR_W_ALM, 0);
}

// Write Alarm sends the ten registers in order, values with the precision of the last read;
// a failure on one register stops there and leaves what went before in the module.
TEST_F(AlarmRwTest, WriteAlarmSendsTenRegistersInOrderAndStopsAtAFailure) {
    // DP 2 for channel 1, the channel that the next line puts into alarm 1, so the read leaves the
    // value fields at two decimals.
    module_->setReg(18 + 32, 2);
    setBlock(1, {1});
    click(gvAL, ctl(ID_RD_ALARM_BTN));
    tick();
    ASSERT_EQ(precision(ID_AL_VALUE1), 2);
    // A channel with other decimals typed in is still written with the precision read.
    Set_int_Value(ID_AL_CHANNEL, 0);
    // Scaled by 100 this is -125, sent as 0xFF83. The 327.67 below becomes 32767, the largest
    // positive signed 16-bit word.
    Set_double_Value(ID_AL_VALUE1, -1.25);
    Set_double_Value(ID_AL_VALUE2, 0.53);
    Set_double_Value(ID_AL_VALUE3, 327.67);
    Set_int_Value(ID_AL_CODE1, 3);
    Set_int_Value(ID_AL_CODE2, 65535);
    for (int k = 1; k <= 4; ++k) Set_int_Value(ID_AL_SHARED(k), 10 * k);
    // The second shared register fails, so 233 and 234 must not be sent at all.
    module_->addFault(zklsim::FailWrite(232));
    mark();
    click(gvAL, ctl(ID_WR_ALARM_BTN));
    EXPECT_EQ(text(gvAL, AL_STATUS), "Writing");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0x0000FF);
    tick();
    // The order matches the read, value then code, but without a DP request. The shared registers
    // go out one by one, and the refused 232 is the last one heard.
    const Strings sent = {Req(6, 207, 0),  Req(6, 208, 0xFF83), Req(6, 210, 3),
                          Req(6, 209, 53), Req(6, 211, 65535),  Req(6, 212, 32767),
                          Req(6, 231, 10), Req(6, 232, 20)};
    EXPECT_EQ(heard(), sent);
    EXPECT_EQ(text(gvAL, AL_STATUS), "Write Error");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0xFF0000);
    EXPECT_EQ(module_->reg(208), 0xFF83);
    EXPECT_EQ(module_->reg(231), 10);
    // The module heard this request but did not carry it out, so its register must not hold the
    // new word.
    EXPECT_NE(module_->reg(232), 20);

    // With the fault gone, the same fields are written again from the start and not from the
    // register that failed: six for the alarm and four shared make ten.
    module_->setFaults({});
    mark();
    click(gvAL, ctl(ID_WR_ALARM_BTN));
    tick();
    EXPECT_EQ(heard().size(), 10u);
    EXPECT_EQ(heard().back(), Req(6, 234, 40));
    EXPECT_EQ(text(gvAL, AL_STATUS), "Write OK");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0x008000);
}

TEST_F(AlarmRwTest, EditedFieldIsWrittenAloneIntoItsRegisterOfTheShownAlarm) {
    // Channel 0 takes its DP from register 18, set to 1 below, so this alarm's values have one
    // decimal.
    setBlock(2, {0});
    module_->setReg(18, 1);
    click(gvAL, AL_SEL2);
    tick();
    ASSERT_EQ(precision(ID_AL_VALUE2), 1);

    mark();
    type(gvAL, ctl(ID_AL_VALUE2), "12.5");
    EXPECT_EQ(text(gvAL, AL_STATUS), "Writing");
    EXPECT_TRUE(timer_on());
    // Address and word are already settled when the field is committed, not at the tick: alarm 2
    // starts at 213, value 2 is two further on, and 12.5 with one decimal is 125.
    EXPECT_EQ(gvW_AL_addr, 215);
    EXPECT_EQ(gvW_AL_data, 125);
    EXPECT_TRUE(heard().empty());
    tick();
    EXPECT_EQ(heard(), (Strings{Req(6, 215, 125)}));
    EXPECT_EQ(text(gvAL, AL_STATUS), "Write OK");

    // Each field its own register; integers unchanged, values scaled (precision 1).
    struct Case {
        // With one decimal -0.5 becomes -5, sent as 0xFFFB. Code 40000 is above the signed range
        // and still goes out unchanged.
        int id;
        const char* typed;
        int reg, word;
    } cases[] = {{ID_AL_CHANNEL, "2", 213, 2},
                 {ID_AL_VALUE1, "-0.5", 214, 0xFFFB},
                 {ID_AL_CODE1, "40000", 216, 40000},
                 {ID_AL_CODE2, "9", 217, 9},
                 {ID_AL_VALUE3, "2.3", 218, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        mark();
        type(gvAL, ctl(c.id), c.typed);
        tick();
        EXPECT_EQ(heard(), (Strings{Req(6, c.reg, c.word)}));
    }

    // A refused write: the error text, and the field keeps what the user typed.
    module_->addFault(zklsim::FailWrite(218));
    type(gvAL, ctl(ID_AL_VALUE3), "4.4");
    tick();
    EXPECT_EQ(text(gvAL, AL_STATUS), "Write Error");
    EXPECT_EQ(colour(gvAL, AL_STATUS), 0xFF0000);
    // No read follows the failure, so the field and the module may differ until the next read or
    // write.
    EXPECT_DOUBLE_EQ(number(gvAL, ctl(ID_AL_VALUE3)), 4.4);
}

TEST_F(AlarmRwTest, OnlyTheLatestCommandBeforeTheTickIsCarriedOut) {
    // The read is queued first and then replaced by the edit, so the single write to 210 is all
    // the module hears.
    click(gvAL, ctl(ID_RD_ALARM_BTN));
    type(gvAL, ctl(ID_AL_CODE1), "5");
    tick();
    EXPECT_EQ(heard(), (Strings{Req(6, 210, 5)}));

    mark();
    type(gvAL, ctl(ID_AL_CODE1), "6");
    click(gvAL, ctl(ID_WR_ALARM_BTN));
    click(gvAL, ctl(ID_RD_ALARM_BTN));
    tick();
    // Three commands were queued here, and the read came last. Register 210 still holding 5 shows
    // that neither the edit to 6 nor the block write went out.
    EXPECT_EQ(heard().front(), Req(3, 207, 1));
    EXPECT_EQ(heard().size(), 8u);  // a read, nothing written
    EXPECT_EQ(module_->reg(210), 5);

    // An address change queued after a field edit replaces it too.
    mark();
    type(gvAL, ctl(ID_AL_CODE1), "7");
    type(gvAL, AL_ADDR, "9");
    tick();
    // The address has its own register, 155, outside the alarm blocks.
    EXPECT_EQ(heard(), (Strings{Req(6, 155, 9)}));
    EXPECT_EQ(module_->reg(210), 5);
    // And a tick with nothing pending only ends.
    tick();
    EXPECT_FALSE(timer_on());
}

TEST_F(AlarmRwTest, CommandsPauseThePvTimerAndTheTickRestartsItOnlyWhenItsSwitchIsOn) {
    // The switch and the timer are set separately: the timer has to run for the pause to be
    // visible, and the switch decides whether the tick starts it again.
    SetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, 1);
    SetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, 1);
    for (int button : {ctl(ID_RD_ALARM_BTN), ctl(ID_WR_ALARM_BTN)}) {
        click(gvAL, button);
        EXPECT_FALSE(pv_timer_on());
        tick();
        EXPECT_TRUE(pv_timer_on());
    }
    type(gvAL, ctl(ID_AL_CODE2), "1");
    EXPECT_FALSE(pv_timer_on());
    module_->addFault(zklsim::FailWrite(211));
    tick();  // a failure ends the same way
    EXPECT_TRUE(pv_timer_on());
    type(gvAL, AL_ADDR, "1");
    EXPECT_FALSE(pv_timer_on());
    tick();
    EXPECT_TRUE(pv_timer_on());

    // The timer is still running from the step before. The click stops it, and with the switch off
    // the tick must leave it stopped.
    SetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, 0);
    click(gvAL, ctl(ID_RD_ALARM_BTN));
    tick();
    EXPECT_FALSE(pv_timer_on());
}

TEST_F(AlarmRwTest, TextsFollowTheLanguageButTheFieldWriteSaysWritingInEnglish) {
    struct Case {
        int lang;
        const char* reading;
        const char* read_ok;
        const char* writing;
        const char* write_error;
    } cases[] = {{0, "Reading", "Read OK", "Writing", "Write Error"},
                 {1, "讀取中", "讀取正確", "寫入中", "寫入錯誤"},
                 {2, "读取中", "读取正确", "写入中", "写入错误"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        gvLang = c.lang;
        // Drops the write fault added by the previous language, so each pass begins with a module
        // that accepts everything.
        module_->setFaults({});
        click(gvAL, ctl(ID_RD_ALARM_BTN));
        EXPECT_EQ(text(gvAL, AL_STATUS), c.reading);
        tick();
        EXPECT_EQ(text(gvAL, AL_STATUS), c.read_ok);
        EXPECT_EQ(colour(gvAL, AL_STATUS), 0x008000);
        module_->addFault(zklsim::FailWrite(207));
        click(gvAL, ctl(ID_WR_ALARM_BTN));
        EXPECT_EQ(text(gvAL, AL_STATUS), c.writing);
        tick();
        EXPECT_EQ(text(gvAL, AL_STATUS), c.write_error);
        // Types 1, 2 and 3 in turn, so each pass really changes the field.
        type(gvAL, ctl(ID_AL_CODE1), std::to_string(c.lang + 1));
        EXPECT_EQ(text(gvAL, AL_STATUS), "Writing");
        // Carries out the queued field write, so nothing is pending when the next language starts.
        tick();
    }
}

// Opening the configuration panel reads alarm 1: the selector shows alarm 1 whatever alarm was
// shown before, so the values and the edits belong to the alarm marked.
TEST_F(AlarmRwTest, OpeningThePanelShowsTheSelectorOnAlarmOne) {
    // The fourth word is code 1. The values 41 and 44 tell which alarm's block ended up in the
    // field.
    setBlock(1, {0, 0, 0, 41});
    setBlock(4, {0, 0, 0, 44});
    click(gvAL, AL_SEL4);
    tick();
    ASSERT_EQ(Get_int_Value(ID_AL_CODE1), 44);

    int c[2];
    // This button is on another panel, so both halves of the pair are needed and its callback is
    // called directly.
    search_Handle_Ctrl(ID_PVM_CONFIG(2), c);
    int result = 0;
    CallCtrlCallback(c[0], c[1], EVENT_COMMIT, 0, 0, &result);
    // The selector and the index move to alarm 1 at once, before the tick brings the values.
    EXPECT_EQ(gvAL_idx, 1);
    EXPECT_EQ(selectors(), (Strings{"1", "0", "0", "0"}));
    tick();
    EXPECT_EQ(Get_int_Value(ID_AL_CODE1), 41);
    mark();
    type(gvAL, ctl(ID_AL_CODE1), "42");
    tick();
    // 210 is code 1 of alarm 1. Had the page still pointed at alarm 4, the edit would have gone to
    // 228.
    EXPECT_EQ(heard(), (Strings{Req(6, 210, 42)}));
}

}  // namespace
