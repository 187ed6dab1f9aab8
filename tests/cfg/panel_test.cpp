// The configuration panel file: the controls the pages need, of the right kind under the
// numbers the code uses, their starting state, and a layout that fits the screen.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/Search_APIs.h"
#include "model/field_ranges.h"
#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/cfg/cfg_fixture.h"
#include "tests/support/a11y.h"

namespace {

// The panel handle is kept by address and read only when a check dereferences it, so an entry may
// be built before the panel is loaded. The kind is kept as a class name because
// QObject::inherits() compares names.
struct Control {
    int* panel;
    int ctrl;
    const char* cls;
};

// Controls outside the registry, by the numbers of ZKL_CFG_panel.h.
std::vector<Control> NamedControls() {
    std::vector<Control> v = {
        {&gvZKL_CFG, CFG_TAB, "QTabWidget"},
        {&gvZKL_CFG, CFG_PV_SWITCH, "QCheckBox"},
        {&gvZKL_CFG, CFG_STATUS, "QLabel"},
        {&gvZKL_CFG, CFG_FW, "QLabel"},
        {&gvZKL_CFG, CFG_PVTIMER, "ZTimer"},
        {&gvZKL_CFG, CFG_PV, "QLabel"},
        {&gvZKL_CFG, CFG_AUX, "QDoubleSpinBox"},
        {&gvZKL_CFG, CFG_DO_SET, "QPushButton"},
        {&gvZKL_CFG, CFG_DO_AUTO, "QCheckBox"},
        {&gvZKL_CFG, CFG_DO_STEP, "QDoubleSpinBox"},
        {&gvZKL_CFG, CFG_DO_TIMER, "ZTimer"},
        {&gvCFG, CFG_PAGE_VER1, "QLabel"},
        {&gvCFG, CFG_PAGE_VER2, "QLabel"},
        {&gvCFG, CFG_PAGE_CHAN, "QComboBox"},
        {&gvCFG, CFG_PAGE_STATUS, "QLabel"},
        {&gvCFG, CFG_PAGE_RW_TIMER, "ZTimer"},
        {&gvAL, AL_STATUS, "QLabel"},
        {&gvAL, AL_ADDR, "QSpinBox"},
        {&gvAL, AL_LINE, "QComboBox"},
        {&gvAL, AL_ADDR_STATUS, "QLabel"},
        {&gvAL, AL_TIMER, "ZTimer"},
        {&gvAL, AL_ADDR_REASON, "QLabel"},
        {&gvOther, OTHER_OP_TABLE, "QTableWidget"},
        {&gvOther, OTHER_OP_AUTO, "QCheckBox"},
        {&gvOther, OTHER_OP_INTERVAL, "QDoubleSpinBox"},
        {&gvOther, OTHER_OP_TIMER, "ZTimer"},
        {&gvOther, OTHER_STATUS, "QLabel"},
        {&gvOther, OTHER_SN_WRITE, "QPushButton"},
        {&gvOther, OTHER_SN_READ, "QPushButton"},
        {&gvOther, OTHER_SN_DATE, "QPushButton"},
        {&gvOther, OTHER_TR_MODE, "QCheckBox"},
        {&gvOther, OTHER_TR, "QDoubleSpinBox"},
        {&gvOther, OTHER_TR_OFFSET, "QDoubleSpinBox"},
        {&gvOther, OTHER_TR_NEW, "QDoubleSpinBox"},
        {&gvOther, OTHER_TR_READ, "QCheckBox"},
        {&gvOther, OTHER_AMBIENT, "QDoubleSpinBox"},
        {&gvOther, OTHER_TR_AUTO, "QCheckBox"},
        {&gvOther, OTHER_TR_TIMER, "ZTimer"},
        {&gvOther, OTHER_TR_AUTO_TIMER, "ZTimer"},
        {&gvOther, OTHER_INIT, "QPushButton"},
        {&gvOther, OTHER_INIT_TIMER, "ZTimer"},
        {&gvCali, CALI_REF7, "QDoubleSpinBox"},
        {&gvCali, CALI_REF8, "QDoubleSpinBox"},
        {&gvCali, CALI_TABLE, "QTableWidget"},
        {&gvCali, CALI_TYPE, "QComboBox"},
        {&gvCali, CALI_STATUS, "QLabel"},
        {&gvCali, CALI_LIVE, "QSpinBox"},
        {&gvCali, CALI_LEAVE, "QPushButton"},
        {&gvCali, CALI_SET_ALL, "QPushButton"},
        {&gvCali, CALI_SET_TYPE, "QPushButton"},
        {&gvCali, CALI_AD_TIMER, "ZTimer"},
        {&gvCali, CALI_STORE_TIMER, "ZTimer"},
        {&gvCali, CALI_RANGE_R_TIMER, "ZTimer"},
        {&gvCali, CALI_RANGE_W_TIMER, "ZTimer"},
        {&gvCali, CALI_TYPE_TIMER, "ZTimer"},
    };
    // Runs of like controls are reached as first number plus index, so the numbers within a run
    // must stay consecutive in ZKL_CFG_panel.h. A number inserted in the middle would make this
    // list look at the wrong control.
    for (int n = 0; n < 4; ++n) {
        v.push_back({&gvZKL_CFG, CFG_DO_SW1 + n, "QCheckBox"});
        v.push_back({&gvAL, AL_SEL1 + n, "QCheckBox"});
    }
    // Twelve spin boxes in a row; the range test below takes the first four as year, month, day
    // and number.
    for (int i = 0; i < 12; ++i) v.push_back({&gvOther, OTHER_SN1_YEAR + i, "QSpinBox"});
    for (int p = 0; p < 8; ++p) {
        v.push_back({&gvCali, CALI_SW1 + p, "QCheckBox"});
        v.push_back({&gvCali, CALI_CNT1 + p, "QSpinBox"});
    }
    return v;
}

// The adapter may stand in a subclass for a Qt class; what counts is the kind.
bool IsA(int panel, int ctrl, const char* cls) {
    QObject* o = UiControlObject(panel, ctrl);
    return o && o->inherits(cls);
}

class PanelTest : public CfgPanelTest {};

TEST_F(PanelTest, NamedControlsExistWithTheirKind) {
    for (const Control& c : NamedControls()) {
        EXPECT_TRUE(IsA(*c.panel, c.ctrl, c.cls)) << "control " << c.ctrl << " is no " << c.cls;
        // Starts at -1, which is neither on nor off, so a getter that leaves it untouched fails
        // the check for 0.
        int on = -1;
        // Wrapped in std::string because == on two const char* would compare addresses, not
        // letters.
        if (std::string(c.cls) == "ZTimer") {
            EXPECT_GE(GetCtrlAttribute(*c.panel, c.ctrl, ATTR_ENABLED, &on), 0);
            EXPECT_EQ(on, 0) << "timer " << c.ctrl << " runs before anything starts it";
        }
    }
    // Status fields start neutral.
    for (auto [panel, ctrl] :
         {std::pair<int, int>{gvZKL_CFG, CFG_STATUS}, std::pair<int, int>{gvCFG, CFG_PAGE_STATUS},
          std::pair<int, int>{gvAL, AL_STATUS}, std::pair<int, int>{gvAL, AL_ADDR_STATUS},
          std::pair<int, int>{gvOther, OTHER_STATUS}, std::pair<int, int>{gvCali, CALI_STATUS}})
        EXPECT_EQ(text(panel, ctrl), "---") << "control " << ctrl;
}

// Integer parameters take any register value; scaled ones take any signed 16-bit register at
// their decimals, including after the DP-dependent ones change precision.
TEST_F(PanelTest, ParameterFieldsHoldEveryRegisterValue) {
    for (int k = 0; k < PARAS_COUNT; ++k) {
        const ParaInfo* p = Paras_info(k);
        SCOPED_TRACE(p->name);
        int precision = -1;
        ASSERT_GE(GetCtrlAttribute(gvCFG, p->control, ATTR_PRECISION, &precision), 0);
        if (p->is_int) {
            EXPECT_TRUE(IsA(gvCFG, p->control, "QSpinBox"));
            // The two ends of an unsigned 16-bit register. A Qt spin box clamps what it is given
            // to its range, so a field with too small a maximum would hand back less than 65535.
            for (int v : {0, 65535}) {
                SetCtrlVal(gvCFG, p->control, v);
                int back = -1;
                GetCtrlVal(gvCFG, p->control, &back);
                EXPECT_EQ(back, v);
            }
            continue;
        }
        EXPECT_TRUE(IsA(gvCFG, p->control, "QDoubleSpinBox"));
        // Before the first read the DP-dependent fields agree with the DP field's default.
        EXPECT_EQ(precision, p->decimals == PARAS_DECIMALS_DP ? 1 : p->decimals);
        // A parameter with fixed decimals is tried at the precision it was loaded with. A
        // DP-dependent one is tried at 0 to 3 decimals, since its precision can change after
        // loading.
        std::vector<int> precisions = {precision};
        if (p->decimals == PARAS_DECIMALS_DP) precisions = {0, 1, 2, 3};
        for (int d : precisions) {
            // The precision has to be set before the value: a double spin box rounds to its
            // decimals, so a value set first could lose digits for good.
            SetCtrlAttribute(gvCFG, p->control, ATTR_PRECISION, d);
            // Both ends of the signed register and the smallest step below zero. At 2 decimals
            // they show as -327.68, -0.01 and 327.67; -0.01 would come back as 0 from a field that
            // keeps too few decimals.
            for (int raw : {-32768, -1, 32767}) {
                const double shown = raw / std::pow(10.0, d);
                SetCtrlVal(gvCFG, p->control, shown);
                double back = 0;
                GetCtrlVal(gvCFG, p->control, &back);
                EXPECT_DOUBLE_EQ(back, shown) << "raw " << raw << " at " << d << " decimals";
            }
        }
    }
}

// Every field that writes to the module starts with the range of its register (or typed value)
// at its precision, so the panel file and the range table cannot drift apart.
TEST_F(PanelTest, FieldsStartWithTheRangesOfTheirRegisters) {
    // One control and the row of the range table it must agree with. The rows come from three sets
    // of numbers: parameter offsets, the ROW_ names and the FR_ names.
    struct Field {
        int* panel;
        int ctrl;
        int range;
    };
    std::vector<Field> fields;
    // A parameter's offset k is also its row in the range table, so no separate mapping is needed
    // here.
    for (int k = 0; k < PARAS_COUNT; ++k) fields.push_back({&gvCFG, Paras_info(k)->control, k});
    // Looks up a control by its registry id. The search fills a pair, panel first and control
    // number second; only the second is used, because the ids passed here all belong to the alarm
    // page.
    auto by_id = [&](int id, int range) {
        int c[2];
        search_Handle_Ctrl(id, c);
        fields.push_back({&gvAL, c[1], range});
    };
    by_id(ID_AL_CHANNEL, ROW_AL_CHANNEL);
    by_id(ID_AL_VALUE1, ROW_AL_VALUE1);
    by_id(ID_AL_VALUE2, ROW_AL_VALUE2);
    by_id(ID_AL_VALUE3, ROW_AL_VALUE3);
    by_id(ID_AL_CODE1, ROW_AL_CODE1);
    by_id(ID_AL_CODE2, ROW_AL_CODE2);
    // The ids count from 1, and the four fields share a single range row.
    for (int k = 1; k <= 4; ++k) by_id(ID_AL_SHARED(k), ROW_AL_SHARED);
    fields.push_back({&gvAL, AL_ADDR, ROW_ADDR});
    // References 1 to 6 are found through the registry and take the row ROW_RANGE. The last two
    // have their own control numbers and a different row, so they are added by hand below.
    for (int p = 1; p <= 6; ++p) {
        int c[2];
        search_Handle_Ctrl(ID_CALI_REF(p), c);
        fields.push_back({&gvCali, c[1], ROW_RANGE});
    }
    fields.push_back({&gvCali, CALI_REF7, ROW_CALI});
    fields.push_back({&gvCali, CALI_REF8, ROW_CALI});
    fields.push_back({&gvOther, OTHER_TR_NEW, ROW_TR_OFFSET});
    fields.push_back({&gvOther, OTHER_AMBIENT, FR_AMBIENT});
    fields.push_back({&gvOther, OTHER_OP_INTERVAL, FR_OP_INTERVAL});
    // The order must match the control numbers that follow OTHER_SN1_YEAR, as the index f picks
    // both the control and its row.
    const int sn[4] = {FR_SN_YEAR, FR_SN_MONTH, FR_SN_DAY, FR_SN_NUMBER};
    for (int f = 0; f < 4; ++f) fields.push_back({&gvOther, OTHER_SN1_YEAR + f, sn[f]});
    fields.push_back({&gvZKL_CFG, CFG_DO_STEP, FR_DO_STEP});
    for (const Field& f : fields) {
        SCOPED_TRACE(testing::Message() << "panel " << *f.panel << " control " << f.ctrl);
        int precision = 0;
        GetCtrlAttribute(*f.panel, f.ctrl, ATTR_PRECISION, &precision);
        // The limits depend on the decimals, so they are worked out at the precision the control
        // has now: a register limit of 32767 is 3276.7 at one decimal and 327.67 at two.
        const int d = Field_Range_Decimals(f.range, precision);
        double lo = 0, hi = 0;
        // Asserted, because after a failed read lo or hi would still be 0 and the comparison below
        // would mean nothing.
        ASSERT_GE(GetCtrlAttribute(*f.panel, f.ctrl, ATTR_MIN_VALUE, &lo), 0);
        ASSERT_GE(GetCtrlAttribute(*f.panel, f.ctrl, ATTR_MAX_VALUE, &hi), 0);
        EXPECT_DOUBLE_EQ(lo, Field_Range_Min(f.range, d));
        EXPECT_DOUBLE_EQ(hi, Field_Range_Max(f.range, d));
    }
}

// Control 17 is the DP field. Its starting value has to equal the one decimal that
// ParameterFieldsHoldEveryRegisterValue expects of the DP-dependent fields before the first read.
TEST_F(PanelTest, DpFieldStartsAtOne) {
    int dp = -1;
    GetCtrlVal(gvCFG, 17, &dp);
    EXPECT_EQ(dp, 1);
}

// The ring's index is the module's line-setting code: baud index = code & 3, framing group =
// code / 4 in the order N82, N81, O81, E81.
TEST_F(PanelTest, LineSettingRingListsTheSixteenCodes) {
    const char* bauds[] = {"9600", "19200", "38400", "115200"};
    const char* framings[] = {"8N2", "8N1", "8O1", "8E1"};
    auto* ring = qobject_cast<QComboBox*>(UiControlObject(gvAL, AL_LINE));
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->count(), 16);
    // The low two bits pick the baud rate and the rest the framing. Code 9 gives 9 & 3 = 1, so
    // 19200, and 9 / 4 = 2, so 8O1.
    for (int code = 0; code < 16; ++code)
        EXPECT_EQ(ring->itemText(code).toStdString(),
                  std::string(bauds[code & 3]) + " " + framings[code / 4]);
    // Checks the same code through the adapter: the value set and read back must be the item's
    // index, not some other value attached to it.
    SetCtrlVal(gvAL, AL_LINE, 9);
    int value = -1;
    GetCtrlVal(gvAL, AL_LINE, &value);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(ring->currentText().toStdString(), "19200 8O1");
}

TEST_F(PanelTest, PagesMenusAndSwitchTexts) {
    auto* tab = qobject_cast<QTabWidget*>(UiControlObject(gvZKL_CFG, CFG_TAB));
    ASSERT_NE(tab, nullptr);
    const std::vector<std::string> titles = {"Parameters", "Alarm & Commu.", "Test & Setting",
                                             "Calibration"};
    ASSERT_EQ(tab->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QString t = tab->tabText(i);
        // Qt takes a single & in a tab title as the shortcut mark and shows && as one ampersand,
        // so the doubled form is folded back before comparing with the title the user sees.
        t.replace("&&", "&");
        EXPECT_EQ(t.toStdString(), titles[i]);
    }
    int page = -1;
    GetActiveTabPage(gvZKL_CFG, CFG_TAB, &page);
    EXPECT_EQ(page, 0);

    std::string on, off;
    GetCtrlAttribute(gvZKL_CFG, CFG_PV_SWITCH, ATTR_ON_TEXT, &on);
    GetCtrlAttribute(gvZKL_CFG, CFG_PV_SWITCH, ATTR_OFF_TEXT, &off);
    EXPECT_EQ(on, "Reading");
    EXPECT_EQ(off, "Monitor");

    // As loaded the PV read switch is off and the language is English, and the check marks
    // say so; the other entries carry none.
    struct Mark {
        int item, checked;
    };
    for (const Mark& m : {Mark{5, 0}, Mark{6, 1}, Mark{12, 1}, Mark{13, 0}, Mark{14, 0}, Mark{3, 0},
                          Mark{8, 0}, Mark{10, 0}}) {
        int checked = -1;
        EXPECT_GE(GetMenuBarAttribute(gvMenu_CFG, m.item, ATTR_CHECKED, &checked), 0);
        EXPECT_EQ(checked, m.checked) << "item " << m.item;
    }
    int pv = -1;
    GetCtrlVal(gvZKL_CFG, CFG_PV_SWITCH, &pv);
    EXPECT_EQ(pv, 0);
}

// Select mode starts off, so its channel tick boxes start hidden; manual Tr mode hides the
// automatic adjustment's controls.
TEST_F(PanelTest, ModeDependentControlsStartHidden) {
    int v = -1;
    GetCtrlVal(gvCFG, 59, &v);
    EXPECT_EQ(v, 0);
    for (int ctrl : {60, 61, 62, 63}) {
        GetCtrlAttribute(gvCFG, ctrl, ATTR_VISIBLE, &v);
        EXPECT_EQ(v, 0) << "tick box " << ctrl;
    }
    GetCtrlVal(gvOther, OTHER_TR_MODE, &v);
    EXPECT_EQ(v, 0);
    for (int ctrl : {OTHER_AMBIENT, OTHER_TR_AUTO}) {
        GetCtrlAttribute(gvOther, ctrl, ATTR_VISIBLE, &v);
        EXPECT_EQ(v, 0) << "control " << ctrl;
    }
    // The counterpart of the loop above: the controls used in manual mode must be visible while
    // the automatic ones are hidden.
    for (int ctrl : {OTHER_TR_NEW, OTHER_TR_READ}) {
        GetCtrlAttribute(gvOther, ctrl, ATTR_VISIBLE, &v);
        EXPECT_EQ(v, 1) << "control " << ctrl;
    }
}

// Both tables mark by cell colour, so their cells must start with the unmarked colour: a first
// click then marks, not unmarks.
TEST_F(PanelTest, TableCellsStartUnmarked) {
    // MakePoint takes the column first and then the row, so this walks columns 1 to 4 of row 1 in
    // both tables.
    for (auto [panel, ctrl] :
         {std::pair<int, int>{gvOther, OTHER_OP_TABLE}, std::pair<int, int>{gvCali, CALI_TABLE}})
        for (int column = 1; column <= 4; ++column) {
            int color = -1;
            EXPECT_GE(
                GetTableCellAttribute(panel, ctrl, MakePoint(column, 1), ATTR_TEXT_BGCOLOR, &color),
                0);
            EXPECT_EQ(color, 0xECE9D8) << "control " << ctrl << " column " << column;
        }
}

TEST_F(PanelTest, ReadAllAnswersF4) {
    auto* b = qobject_cast<QPushButton*>(UiControlObject(gvCFG, 18));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->shortcut(), QKeySequence(Qt::Key_F4));
}

// At 1280x800 every control of every page lies inside the window, and every control can be
// named by a screen reader.
TEST_F(PanelTest, FitsTheScreenAndEveryControlIsNamed) {
    QWidget* root = UiPanelWidget(gvZKL_CFG);
    ASSERT_NE(root, nullptr);
    // The minimum size hint is the least room the layout asks for. If it were wider than the
    // screen, no resizing could bring all the controls into view.
    EXPECT_LE(root->minimumSizeHint().width(), 1280);
    EXPECT_LE(root->minimumSizeHint().height(), 780);
    root->resize(1280, 760);
    // The panel must be on show before the loop: isVisible() is false for children of a hidden
    // window, so each control would be skipped and the test would pass without checking one.
    DisplayPanel(gvZKL_CFG);
    for (int page = 0; page < 4; ++page) {
        SetActiveTabPage(gvZKL_CFG, CFG_TAB, page);
        // Lets Qt handle the events that showing a page posts, so that positions and sizes are
        // settled before they are measured.
        QApplication::processEvents();
        for (QWidget* w : root->findChildren<QWidget*>()) {
            // The search also returns containers and inner parts such as a spin box's text field;
            // the "ctrl" property marks the real controls. Those on a page not in front are not
            // visible and wait for their own turn of the outer loop.
            if (!w->property("ctrl").isValid() || !w->isVisible()) continue;
            if (w->inherits("ZTimer")) continue;
            // A control's own position is relative to its parent, so its corner is mapped to
            // window coordinates before the comparison with the window's rectangle.
            const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
            EXPECT_TRUE(root->rect().contains(r))
                << w->objectName().toStdString() << " lies outside the window on page " << page;
            // The name a screen reader gets: a plain label's is its text.
            const QString name = A11yText(w, QAccessible::Name);
            // An empty name leaves a screen reader nothing to say, and the object name is an
            // identifier from the code, so it does not count as a name either.
            EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
            EXPECT_NE(name, w->objectName()) << "named after its object name";
            // Fields that show a value may lie inside the window and still be squeezed until the
            // value is cut off, hence a least width of 60 pixels.
            if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)) {
                EXPECT_GE(w->width(), 60) << w->objectName().toStdString();
            }
        }
    }
    HidePanel(gvZKL_CFG);
}

}  // namespace
