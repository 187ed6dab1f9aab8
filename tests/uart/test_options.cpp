// The table and RAM & flash option bits of the MOpti register.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <ostream>
#include <string>

#include "app/main.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/uart/uart_fixture.h"
#include "uart/UART.h"
#include "uart/UART_panel.h"

namespace {

const int kMOpti = 235;

// Starts each test with the panels loaded, a module answering and the port open. The module is
// kept so that tests can seed its registers, inject faults and look at the requests it received.
class Options : public CommuTest {
  protected:
    void SetUp() override {
        CommuTest::SetUp();
        LoadPanels();
        module = UseModule(zklsim::Config());
        // A fatal failure in SetUp keeps the test body from running, so the tests below may rely
        // on an open port.
        ASSERT_EQ(Set_COM_PORT_on_off(1), 1);
    }
    // Runs the control's callback as a commit would. The callback works with the value the control
    // has at that moment, so a switch must be set before this call.
    void Commit(int control) {
        int result = 0;
        CallCtrlCallback(gvCommu, control, EVENT_COMMIT, 0, 0, &result);
    }
    std::shared_ptr<zklsim::Module> module;
};

struct ReadCase {
    int reg;
    int table, ramFlash, labelColour;
    const char* status;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << "MOpti 0x" << std::hex << c.reg;
}

class ReadOptions : public Options, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadOptions, ShowsBothBits) {
    const ReadCase& c = GetParam();
    module->setReg(kMOpti, static_cast<uint16_t>(c.reg));
    // Both switches start opposite to the expected result, so a callback that leaves one alone is
    // caught.
    Set(COMMU_TABLE, !c.table);
    Set(COMMU_RAM_FLASH, !c.ramFlash);
    Commit(COMMU_MOPTI);
    EXPECT_EQ(Int(COMMU_TABLE), c.table);
    EXPECT_EQ(Int(COMMU_RAM_FLASH), c.ramFlash);
    EXPECT_EQ(Attr(COMMU_TABLE, ATTR_LABEL_COLOR), c.labelColour);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(StatusColour(), VAL_DK_GREEN);
    // Function 6 is the Modbus write of a single register; showing the options must not send one.
    EXPECT_TRUE(Requests(*module, 6).empty());
}

// The table switch follows bit 14 (0x4000) and the RAM and flash switch bit 0. 0xBFFE has each bit
// set except these two, so both switches must read 0 whatever the neighbours hold.
const ReadCase kReadCases[] = {
    {0x4001, 1, 1, VAL_BLACK, "It`s Norvik table"},
    {0x0000, 0, 0, VAL_RED, "Not Norvik table"},
    {0xBFFE, 0, 0, VAL_RED, "Not Norvik table"},
    {0x4000, 1, 0, VAL_BLACK, "It`s Norvik table"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadOptions, ::testing::ValuesIn(kReadCases));

struct WriteCase {
    const char* name;
    int control;  // switch moved
    int on;       // its new position
    int before, after;
    const char* status;
    int labelColour;  // table switch label after the write; -1: not looked at
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteOption : public Options, public ::testing::WithParamInterface<WriteCase> {};

// The callback reads the register, changes one bit and writes the whole word back, so the other
// bits must survive. With the table switched off, 0xC0F3 loses 0x4000 and becomes 0x80F3; with RAM
// and flash switched on, 0x8000 becomes 0x8001.
TEST_P(WriteOption, ChangesOnlyItsOwnBit) {
    const WriteCase& c = GetParam();
    module->setReg(kMOpti, static_cast<uint16_t>(c.before));
    // The label starts in the colour that a table write has to change: red before switching on,
    // black before switching off.
    SetCtrlAttribute(gvCommu, COMMU_TABLE, ATTR_LABEL_COLOR, c.on ? VAL_RED : VAL_BLACK);
    Set(c.control, c.on);
    Commit(c.control);
    EXPECT_EQ(module->reg(kMOpti), c.after);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(StatusColour(), VAL_DK_GREEN);
    if (c.labelColour >= 0) {
        EXPECT_EQ(Attr(COMMU_TABLE, ATTR_LABEL_COLOR), c.labelColour);
    }
    EXPECT_EQ(Requests(*module, 6).size(), 1u);
}

const WriteCase kWriteCases[] = {
    {"TableOff", COMMU_TABLE, 0, 0xC0F3, 0x80F3, "Set table OK", VAL_RED},
    {"TableOn", COMMU_TABLE, 1, 0x0002, 0x4002, "Set table OK", VAL_BLACK},
    {"RamFlashOff", COMMU_RAM_FLASH, 0, 0x4001, 0x4000, "Set RAM & flash OK", -1},
    {"RamFlashOn", COMMU_RAM_FLASH, 1, 0x8000, 0x8001, "Set RAM & flash OK", -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteOption, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, FailedWriteAfterAGoodReadShowsTheError) {
    struct Case {
        int control;
        const char* status;
    };
    for (const Case& c :
         {Case{COMMU_TABLE, "Set table Error"}, Case{COMMU_RAM_FLASH, "Set RAM & flash Error"}}) {
        module->setReg(kMOpti, 0x0000);
        SetCtrlAttribute(gvCommu, COMMU_TABLE, ATTR_LABEL_COLOR, VAL_RED);
        zklsim::Faults faults;
        // A wrong echo spoils the answer to the write but not the read before it, so the error
        // shown is that of the write. The fault is set afresh for each switch.
        faults.wrongEcho = 1;
        module->setFaults(faults);
        Set(c.control, 1);
        Commit(c.control);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(StatusColour(), VAL_RED);
        EXPECT_EQ(Attr(COMMU_TABLE, ATTR_LABEL_COLOR), VAL_RED);  // keeps its old colour
        EXPECT_EQ(Int(c.control), 1);                             // the switch stays moved
    }
}

// The two switches also read the register first. When that read fails they must stop there, since
// a word built without the other bits would overwrite them; hence the same read error for the
// three controls.
TEST_F(Options, NoModuleAnsweringWritesNothing) {
    zklsim::Faults faults;
    faults.drop = -1;
    module->setFaults(faults);
    module->setReg(kMOpti, 0x1234);
    for (int control : {COMMU_MOPTI, COMMU_TABLE, COMMU_RAM_FLASH}) {
        // Wiped on each pass, so the error found below cannot be left over from the control
        // before.
        SetCtrlVal(gvCommu, COMMU_STATUS, "---");
        Commit(control);
        EXPECT_EQ(Status(), "Read MOpti Error") << control;
        EXPECT_EQ(StatusColour(), VAL_RED);
    }
    EXPECT_TRUE(Requests(*module, 6).empty());
    EXPECT_EQ(module->reg(kMOpti), 0x1234);
}

TEST_F(Options, RealClickOnTheTableSwitchWritesTheBit) {
    module->setReg(kMOpti, 0x0001);
    auto* box = qobject_cast<QCheckBox*>(UiControlObject(gvCommu, COMMU_TABLE));
    ASSERT_NE(box, nullptr);
    // A check box reacts on its indicator and label, not across its full width, so the click goes
    // near the left edge instead of the centre.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(module->reg(kMOpti), 0x4001);
    EXPECT_EQ(Status(), "Set table OK");
    EXPECT_EQ(Requests(*module, 6).size(), 1u);
    // Setting a switch from the program is no user action.
    Set(COMMU_TABLE, 0);
    EXPECT_EQ(module->reg(kMOpti), 0x4001);
}

}  // namespace
