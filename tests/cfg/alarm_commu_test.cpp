// The module's slave address and line setting on the Alarm & Commu. page against the simulated
// module: reading them, changing them, and the tool following at once through the
// communication panel.
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <string>
#include <vector>

#include "cfg/Alarm_COM.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/line_codes.h"
#include "model/model.h"
#include "model/panels.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "tests/cfg/alarm_fixture.h"
#include "tests/support/wheel.h"
#include "uart/UART_panel.h"

// The page reaches the communication panel by these numbers.
static_assert(int{COMMU_SHARED_BAUD} == int{COMMU_BAUD} &&
              int{COMMU_SHARED_FRAMING} == int{COMMU_FRAMING} &&
              int{COMMU_SHARED_OPEN} == int{COMMU_OPEN} &&
              int{COMMU_SHARED_ADDR} == int{COMMU_ADDR});

namespace {

using Strings = std::vector<std::string>;

class AlarmCommuTest : public AlarmPageTest {
  protected:
    void readIdBaud() {
        int c[2];
        search_Handle_Ctrl(ID_RD_ID_BAUD_BTN, c);
        click(c[0], c[1]);
    }
    // The line-setting ring moved by keys, as a keyboard user does: Home, then Down n times.
    void chooseLine(int code) {
        key(gvAL, AL_LINE, Qt::Key_Home);
        for (int i = 0; i < code; ++i) key(gvAL, AL_LINE, Qt::Key_Down);
    }
    int ring(int control) const { return value(gvCommu, control); }
};

TEST_F(AlarmCommuTest, BaudIndexTranslation) {
    const int framing_of_group[4] = {1, 0, 2, 3};  // 8N2 first in the code, 8N1 on the ring
    for (int code = 0; code < 16; ++code) {
        int baud = -1, framing = -1;
        BAUD_idx_to_BR_RTU(code, &baud, &framing);
        EXPECT_EQ(baud, code % 4) << code;
        EXPECT_EQ(framing, framing_of_group[code / 4]) << code;
    }
    for (int code : {-1, 16, 0xFFFF}) {
        int baud = 7, framing = 8;
        BAUD_idx_to_BR_RTU(code, &baud, &framing);
        EXPECT_EQ(baud, 7);
        EXPECT_EQ(framing, 8);
    }
    // The line-setting ring of the panel file names each code as the core's table does, and
    // the item at index n holds code n.
    for (int code = 0; code < 16; ++code) {
        std::string label;
        ASSERT_GE(GetLabelFromIndex(gvAL, AL_LINE, code, &label), 0) << code;
        EXPECT_EQ(label, Line_code_text(code)) << code;
        int baud = -1, framing = -1;
        BAUD_idx_to_BR_RTU(code, &baud, &framing);
        EXPECT_EQ(Line_code_of_rings(baud, framing), code) << code;
    }
}

TEST_F(AlarmCommuTest, ReadIdBaudShowsTheModulesSettingsAtOnceAndChangesNothingElse) {
    SetCtrlVal(gvAL, AL_LINE, 0);
    SetCtrlVal(gvAL, AL_ADDR, 77);
    readIdBaud();
    EXPECT_EQ(heard(), (Strings{Req(3, 154, 2)}));
    EXPECT_EQ(value(gvAL, AL_LINE), 4);
    EXPECT_EQ(value(gvAL, AL_ADDR), 1);
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "OK");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0x008000);
    EXPECT_FALSE(timer_on());

    gvLang = 1;  // the four texts are English in every language
    module_->addFault(zklsim::FailRead(154));
    SetCtrlVal(gvAL, AL_LINE, 9);
    SetCtrlVal(gvAL, AL_ADDR, 3);
    readIdBaud();
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "NG");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0xFF0000);
    EXPECT_EQ(value(gvAL, AL_LINE), 9);
    EXPECT_EQ(value(gvAL, AL_ADDR), 3);
    EXPECT_EQ(gvID, 1);
}

TEST_F(AlarmCommuTest, NewAddressIsUsedForTheNextRequestAndNotSaved) {
    wd_.write("ZKL_ID.txt", "1\n");
    type(gvAL, AL_ADDR, "7");
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Writing");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0x0000FF);
    EXPECT_EQ(gvR_W_ALM, 4);
    EXPECT_TRUE(heard().empty());
    tick();
    EXPECT_EQ(heard(), (Strings{Req(6, 155, 7)}));
    EXPECT_EQ(module_->address(), 7);
    EXPECT_EQ(gvID, 7);
    EXPECT_EQ(value(gvCommu, COMMU_ADDR), 7);
    EXPECT_EQ(wd_.read("ZKL_ID.txt"), "1\n");
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write OK");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0x008000);

    mark();
    readIdBaud();
    ASSERT_EQ(module_->requests().back().slave, 7);
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "OK");

    // A refused change keeps the tool on the address the module answers to.
    gvLang = 2;
    module_->addFault(zklsim::FailWrite(155));
    type(gvAL, AL_ADDR, "12");
    tick();
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "写入错误");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0xFF0000);
    EXPECT_EQ(gvID, 7);
    EXPECT_EQ(value(gvCommu, COMMU_ADDR), 7);
}

// Each code reopens the port at its ring indices (parity and stop bits included: the in-process
// line carries them) and one read over the new settings confirms the change.
TEST_F(AlarmCommuTest, NewLineSettingReopensThePortAtItsRingIndices) {
    struct Case {
        int code, baud, framing;
        const char* com_stat;
    } cases[] = {{5, 1, 0, "3\n1\n0\n8\n1\n"},
                 {0, 0, 1, "3\n0\n0\n8\n2\n"},
                 {10, 2, 2, "3\n2\n1\n8\n1\n"},
                 {15, 3, 3, "3\n3\n2\n8\n1\n"},
                 {6, 2, 0, "3\n2\n0\n8\n1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        mark();
        chooseLine(c.code);
        EXPECT_EQ(gvR_W_ALM, 4);
        EXPECT_EQ(gvW_ID_BR_addr, 154);
        EXPECT_EQ(gvW_ID_BR_data, c.code);
        tick();
        EXPECT_EQ(module_->lineCode(), c.code);
        EXPECT_EQ(ring(COMMU_BAUD), c.baud);
        EXPECT_EQ(ring(COMMU_FRAMING), c.framing);
        EXPECT_EQ(wd_.read("Com_Stat_Used.txt"), c.com_stat);
        // The write, then the confirmation heard over the new settings.
        EXPECT_EQ(heard(), (Strings{Req(6, 154, c.code), Req(3, 154, 2)}));
        EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write OK");
        EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0x008000);
        EXPECT_EQ(value(gvAL, AL_LINE), c.code);
        EXPECT_EQ(gvCOM, 3);
    }
    // The alarm page keeps talking over the new line.
    mark();
    click(gvAL, AL_SEL2);
    tick();
    EXPECT_EQ(text(gvAL, AL_STATUS), "Read OK");
}

// The module may switch before it answers: an unanswered write still reopens the port, and the
// confirmation read decides what the page says. When it fails, the old settings are tried once.
TEST_F(AlarmCommuTest, UnansweredLineSettingWriteIsJudgedByTheReadOverTheNewSettings) {
    // Carried out, answer lost: the module is on 19200 8N1 and answers the confirmation.
    module_->addFault(zklsim::FailWrite(154).withLostAnswer());
    chooseLine(5);
    tick();
    EXPECT_EQ(module_->lineCode(), 5);
    EXPECT_EQ(ring(COMMU_BAUD), 1);
    EXPECT_EQ(ring(COMMU_FRAMING), 0);
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write OK");
    EXPECT_EQ(text(gvAL, AL_ADDR_REASON), "");

    // Never heard: the confirmation over 38400 8E1 goes unanswered, the module still answers
    // over 19200 8N1, and the port goes back there (its saved settings too).
    module_->setFaults({});
    module_->addFault(zklsim::FailWrite(154));
    mark();
    chooseLine(14);
    tick();
    EXPECT_EQ(heard(), (Strings{Req(6, 154, 14), Req(3, 154, 2)}));
    EXPECT_EQ(module_->lineCode(), 5);
    EXPECT_EQ(ring(COMMU_BAUD), 1);
    EXPECT_EQ(ring(COMMU_FRAMING), 0);
    EXPECT_EQ(wd_.read("Com_Stat_Used.txt"), "3\n1\n0\n8\n1\n");
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write Error");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0xFF0000);
    EXPECT_EQ(value(gvAL, AL_LINE), 5);  // what the module holds
    EXPECT_EQ(text(gvAL, AL_ADDR_REASON),
              "No answer at 38400 8E1 (no answer from slave 1 on COM3 within the 1.0 s "
              "time-out); the module still answers at 19200 8N1, so the port is back on it.");
    mark();
    click(gvAL, AL_SEL2);
    tick();
    EXPECT_EQ(text(gvAL, AL_STATUS), "Read OK");

    // Heard nowhere: the port stays on the settings asked for and the page says the module's
    // are unknown.
    module_->addFault(zklsim::FailRead(154));
    chooseLine(6);
    tick();
    EXPECT_EQ(module_->lineCode(), 5);
    EXPECT_EQ(ring(COMMU_BAUD), 2);
    EXPECT_EQ(ring(COMMU_FRAMING), 0);
    EXPECT_EQ(wd_.read("Com_Stat_Used.txt"), "3\n2\n0\n8\n1\n");
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write Error");
    EXPECT_NE(text(gvAL, AL_ADDR_REASON).find("No answer at 38400 8N1 nor at 19200 8N1"),
              std::string::npos)
        << text(gvAL, AL_ADDR_REASON);
    EXPECT_NE(text(gvAL, AL_ADDR_REASON).find("unknown"), std::string::npos);
}

// An exception is the module's "no": the port, its saved settings and the module stay as they
// were, and the page keeps talking to the module.
TEST_F(AlarmCommuTest, RefusedLineSettingKeepsThePort) {
    const std::string saved = wd_.read("Com_Stat_Used.txt");
    ASSERT_EQ(saved, "3\n0\n0\n8\n1\n");
    module_->addFault(zklsim::FailWrite(154).withException(3));
    chooseLine(5);
    tick();
    EXPECT_EQ(heard(), (Strings{Req(6, 154, 5)}));
    EXPECT_EQ(module_->lineCode(), 4);
    EXPECT_EQ(ring(COMMU_BAUD), 0);
    EXPECT_EQ(ring(COMMU_FRAMING), 0);
    EXPECT_EQ(wd_.read("Com_Stat_Used.txt"), saved);
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write Error");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0xFF0000);
    EXPECT_EQ(value(gvAL, AL_LINE), 4);
    EXPECT_EQ(text(gvAL, AL_ADDR_REASON),
              "The module refused 19200 8N1 (exception 3 from the module (illegal data value)); "
              "it stays at 9600 8N1, and so does the port.");
    readIdBaud();
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "OK");
    EXPECT_EQ(text(gvAL, AL_ADDR_REASON), "");
}

// The module takes the new address but its echo is lost: the new address is asked once and
// followed when it answers; a refusal or silence there keeps the old one.
TEST_F(AlarmCommuTest, AddressWhoseEchoWasLostIsFollowed) {
    wd_.write("ZKL_ID.txt", "1\n");
    module_->addFault(zklsim::FailWrite(155).withLostAnswer());
    type(gvAL, AL_ADDR, "7");
    tick();
    EXPECT_EQ(heard(), (Strings{Req(6, 155, 7), Req(3, 154, 2)}));
    EXPECT_EQ(module_->requests().back().slave, 7);
    EXPECT_EQ(module_->address(), 7);
    EXPECT_EQ(gvID, 7);
    EXPECT_EQ(value(gvAL, AL_ADDR), 7);
    EXPECT_EQ(value(gvCommu, COMMU_ADDR), 7);
    EXPECT_EQ(wd_.read("ZKL_ID.txt"), "1\n");  // as after an answered change
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write OK");
    EXPECT_EQ(colour(gvAL, AL_ADDR_STATUS), 0x008000);
    EXPECT_NE(text(gvAL, AL_ADDR_REASON).find("answers at address 7"), std::string::npos)
        << text(gvAL, AL_ADDR_REASON);

    const struct {
        const char* name;
        zklsim::TargetedFault fault;
        Strings heard;
        const char* reason;
    } kept[] = {
        {"refused",
         zklsim::FailWrite(155).withException(3),
         {Req(6, 155, 9)},
         "The module refused address 9 (exception 3 from the module (illegal data value)); it "
         "keeps address 7."},
        {"unheard",
         zklsim::FailWrite(155),
         {Req(6, 155, 9)},
         "The write went unanswered (no answer from slave 7 on COM3 within the 1.0 s time-out) "
         "and nothing answers at address 9; the tool stays at address 7."},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        module_->setFaults({});
        module_->addFault(c.fault);
        mark();
        type(gvAL, AL_ADDR, "9");
        tick();
        EXPECT_EQ(heard(), c.heard);
        EXPECT_EQ(module_->address(), 7);
        EXPECT_EQ(gvID, 7);
        EXPECT_EQ(value(gvCommu, COMMU_ADDR), 7);
        EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write Error");
        EXPECT_EQ(text(gvAL, AL_ADDR_REASON), c.reason);
    }
}

TEST_F(AlarmCommuTest, FailedReopenIsAWriteError) {
    // The communication panel names a port that does not exist: the reopen fails.
    SetCtrlVal(gvCommu, COMMU_PORT_NUM, 9);
    chooseLine(5);
    tick();
    EXPECT_EQ(gvCOM, 9);
    EXPECT_EQ(text(gvAL, AL_ADDR_STATUS), "Write Error");
    EXPECT_EQ(text(gvCommu, COMMU_STATUS).find("NG") != std::string::npos, true);
}

// A stray turn of the wheel must never change the module's address or line setting, whether
// the control has the focus or not; typing still does.
TEST_F(AlarmCommuTest, MouseWheelOverAddressOrLineSettingNeverWrites) {
    QWidget* addr = widget(gvAL, AL_ADDR);
    QWidget* line = widget(gvAL, AL_LINE);
    widget(gvAL, AL_STATUS)->setFocus();
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused);
        for (QWidget* w : {addr, line}) {
            if (focused) w->setFocus();
            Wheel(w, 120);
            Wheel(w, -120);
            Wheel(w, -120);
        }
    }
    EXPECT_EQ(value(gvAL, AL_ADDR), 1);
    EXPECT_EQ(value(gvAL, AL_LINE), 4);
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(gvR_W_ALM, 0);
    tick();
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(module_->address(), 1);
    EXPECT_EQ(module_->lineCode(), 4);

    type(gvAL, AL_ADDR, "2");
    EXPECT_EQ(gvR_W_ALM, 4);
}

}  // namespace
