// The configuration panel as a screen reader meets it, on the whole tool's panels: the Toggle
// action of its switches, what its labels, lamps and table cells say, and the SN rows that
// only show what the module holds.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <functional>
#include <map>
#include <string>

#include "cfg/ZKL_CFG_others.h"
#include "cfg/ZKL_CFG_panel.h"
#include "cfg/ZKL_CFG_params.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/cfg_fixture.h"
#include "tests/cfg/other_fixture.h"
#include "tests/support/a11y.h"

namespace {

QAccessibleInterface* Access(int panel, int ctrl) {
    return QAccessible::queryAccessibleInterface(UiControlObject(panel, ctrl));
}

// Each callback of the switches under test, counted on its way to the page's own.
std::map<std::string, int> gvCalls;
std::map<std::string, CtrlCallbackPtr> gvReal;

struct SwitchCase {
    const char* callback;
    int* panel;
    int ctrl;
    CtrlCallbackPtr real;
    std::function<bool()> took_effect;  // what the page does when the switch goes on
};

int Pv_timer_on() {
    int on = 0;
    GetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, &on);
    return on;
}

int Counter(const char* name, int panel, int control, int event, void* data, int d1, int d2) {
    if (event == EVENT_COMMIT) ++gvCalls[name];
    return gvReal[name](panel, control, event, data, d1, d2);
}

int CountSelect(int p, int c, int e, void* d, int d1, int d2) {
    return Counter("W_Sel_click_F", p, c, e, d, d1, d2);
}
int CountPv(int p, int c, int e, void* d, int d1, int d2) {
    return Counter("R_PV_btn_F", p, c, e, d, d1, d2);
}
int CountTrMode(int p, int c, int e, void* d, int d1, int d2) {
    return Counter("Tr_Auto_click_F", p, c, e, d, d1, d2);
}

class AccessTest : public OtherTest {};

// A screen reader's Toggle runs the switch's callback once, as a click does; a value the
// program sets runs none.
TEST_F(AccessTest, ToggleActionOnASwitchDoesWhatAClickDoes) {
    int selectCtrl[2];
    search_Handle_Ctrl(ID_SELECT_MODE, selectCtrl);
    int tickCtrl[2];
    search_Handle_Ctrl(ID_CH_TICK(1), tickCtrl);
    const SwitchCase cases[] = {
        {"W_Sel_click_F", &gvCFG, selectCtrl[1], W_Sel_click_F,
         [&] { return CfgAttr(tickCtrl[0], tickCtrl[1], ATTR_VISIBLE) == 1; }},
        {"R_PV_btn_F", &gvZKL_CFG, CFG_PV_SWITCH, R_PV_btn_F, [] { return Pv_timer_on() == 1; }},
        {"Tr_Auto_click_F", &gvOther, OTHER_TR_MODE, Tr_Auto_click_F,
         [this] { return visible(OTHER_AMBIENT); }},
    };
    gvCalls.clear();
    RegisterCtrlCallback("W_Sel_click_F", CountSelect);
    RegisterCtrlCallback("R_PV_btn_F", CountPv);
    RegisterCtrlCallback("Tr_Auto_click_F", CountTrMode);
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.callback);
        gvReal[c.callback] = c.real;
        SetActiveTabPage(gvZKL_CFG, CFG_TAB, *c.panel == gvOther ? 2 : 0);
        QAccessibleInterface* a = Access(*c.panel, c.ctrl);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actionInterface(), nullptr);
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        EXPECT_FALSE(c.took_effect());

        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(a->state().checked);
        EXPECT_EQ(gvCalls[c.callback], 1);
        EXPECT_TRUE(c.took_effect());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(gvCalls[c.callback], 2);
        EXPECT_FALSE(c.took_effect());

        // A click: once; the program's own set: never.
        CfgClickLeftEnd(qobject_cast<QWidget*>(UiControlObject(*c.panel, c.ctrl)));
        EXPECT_EQ(gvCalls[c.callback], 3);
        EXPECT_TRUE(c.took_effect());
        SetCtrlVal(*c.panel, c.ctrl, 0);
        EXPECT_EQ(gvCalls[c.callback], 3);
    }
}

// The hints and notes of the Parameters page read out their text, the status bits their names
// as the panel shows them (S1..S4), and the DO lamps whether they are lit.
TEST_F(AccessTest, LabelsAndLampsSayWhatTheyShow) {
    for (int deco : {6, 7, 8, 9, 10, 11}) {
        auto* label = qobject_cast<QLabel*>(UiControlObject(gvCFG, deco));
        ASSERT_NE(label, nullptr) << deco;
        EXPECT_EQ(A11yText(label, QAccessible::Name), label->text()) << deco;
        EXPECT_FALSE(label->text().isEmpty());
    }

    pvReading(true);
    module_->setReg(196, 0x5);
    module_->setReg(152, 0xA);
    ASSERT_GE(CfgTick(gvZKL_CFG, CFG_PVTIMER), 0);
    for (int bit = 0; bit < 4; ++bit) {
        int ctrl[2];
        search_Handle_Ctrl(ID_CFG_LAMP(bit), ctrl);
        QObject* lamp = UiControlObject(ctrl[0], ctrl[1]);
        EXPECT_EQ(A11yText(lamp, QAccessible::Name), QString("S%1").arg(bit + 1));
        EXPECT_EQ(A11yText(lamp, QAccessible::Description), bit % 2 == 0 ? "on" : "off");
        search_Handle_Ctrl(ID_CFG_DO_LAMP(bit + 1), ctrl);
        lamp = UiControlObject(ctrl[0], ctrl[1]);
        EXPECT_EQ(A11yText(lamp, QAccessible::Name), QString("DO%1 lamp").arg(bit + 1));
        EXPECT_EQ(A11yText(lamp, QAccessible::Description), bit % 2 == 1 ? "on" : "off");
    }
}

// A cell of the output test table and of the calibration channel table names its channel
// and says whether it is marked, as its colour shows.
TEST_F(AccessTest, TableCellsNameTheirChannelAndTheirMark) {
    auto cell = [](int panel, int table, int column) {
        QAccessibleInterface* t = Access(panel, table);
        EXPECT_NE(t, nullptr);
        EXPECT_NE(t->tableInterface(), nullptr);
        QAccessibleInterface* c = t->tableInterface()->cellAt(0, column - 1);
        EXPECT_NE(c, nullptr);
        return c->text(QAccessible::Name) + ": " + c->text(QAccessible::Description);
    };
    for (int column = 1; column <= 4; ++column) {
        EXPECT_EQ(cell(gvOther, OTHER_OP_TABLE, column), QString("CH%1: not marked").arg(column));
        EXPECT_EQ(cell(gvCali, CALI_TABLE, column), QString("CH%1: not marked").arg(column));
    }
    clickCell(2);
    EXPECT_EQ(cell(gvOther, OTHER_OP_TABLE, 2), "CH2: marked");
    EXPECT_EQ(cell(gvOther, OTHER_OP_TABLE, 3), "CH3: not marked");
    clickCell(2);
    EXPECT_EQ(cell(gvOther, OTHER_OP_TABLE, 2), "CH2: not marked");

    int result = 0;
    CallCtrlCallback(gvCali, CALI_TABLE, EVENT_COMMIT, 1, 3, &result);
    EXPECT_EQ(cell(gvCali, CALI_TABLE, 3), "CH3: marked");
    EXPECT_EQ(cell(gvCali, CALI_TABLE, 1), "CH1: not marked");
}

// "Write SN" writes SN 1 only: SN 2 and SN 3 show what the module holds and take no typing.
TEST_F(AccessTest, OnlyTheFirstSnRowTakesInput) {
    for (int group = 1; group <= 3; ++group) {
        for (int f = 0; f < 4; ++f) {
            const int ctrl = OTHER_SN1_YEAR + 4 * (group - 1) + f;
            SCOPED_TRACE(ctrl);
            auto* spin = qobject_cast<QAbstractSpinBox*>(UiControlObject(gvOther, ctrl));
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->isReadOnly(), group > 1);
            EXPECT_EQ(spin->buttonSymbols() == QAbstractSpinBox::NoButtons, group > 1);
            if (group == 1) continue;
            SetCtrlVal(gvOther, ctrl, 3);
            type(ctrl, "7");
            EXPECT_EQ(value(ctrl), 3);
        }
    }
    module_->setReg(201, 0xA07B);
    module_->setReg(202, 0x1310);
    click(OTHER_SN_READ);
    EXPECT_EQ(value(OTHER_SN1_YEAR + 4), 19);  // shown as read
}

}  // namespace
