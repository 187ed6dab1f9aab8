// The control registry against the real panels as the start-up loads them: every id names a
// control of the expected kind on the expected panel, page or menu bar, and the accessors reach
// it.
#include <gtest/gtest.h>

#include <QObject>
#include <string>
#include <vector>

#include "model/Search_APIs.h"
#include "model/model.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "tests/support/test_workdir.h"
#include "tests/support/tool_panels.h"

namespace {

enum class Kind { Text, Int, Float, Button, Timer, Lamp, Switch, Menu };

// The registry as the panels are specified, range by range: ids first..first+n-1 name these
// controls on this panel, in order.
struct Range {
    int first;
    int* panel;
    std::vector<int> controls;
    Kind kind;
    std::vector<const char*> names = {};  // button labels or menu entry names, where fixed
};

const std::vector<Range>& Table() {
    static const std::vector<Range> t = {
        {0, &gvZKL_CFG, {20}, Kind::Switch},
        {1, &gvZKL_PVM, {19, 14, 9, 2}, Kind::Text},
        {5, &gvZKL_PVM, {24, 23, 21, 22}, Kind::Float},
        {9, &gvZKL_PVM, {26, 17, 12, 5}, Kind::Text},
        {13, &gvZKL_PVM, {27, 18, 13, 7}, Kind::Button, {"Config", "Config", "Config", "Config"}},
        {17, &gvZKL_PVM, {6, 8}, Kind::Float},
        {19, &gvZKL_PVM, {28}, Kind::Timer},
        {20, &gvZKL_CFG, {24, 23, 22, 21}, Kind::Lamp},
        {24, &gvZKL_CFG, {19, 17, 15, 13}, Kind::Lamp},
        // 28..59: the parameter fields, checked on their own below.
        {60, &gvAL, {6}, Kind::Int},
        {61, &gvAL, {7}, Kind::Float},
        {62, &gvAL, {8}, Kind::Int},
        {63, &gvAL, {9}, Kind::Float},
        {64, &gvAL, {10}, Kind::Int},
        {65, &gvAL, {11}, Kind::Float},
        {66, &gvAL, {5, 4, 3, 2}, Kind::Int},
        {70, &gvCFG, {18, 19}, Kind::Button, {"Read all (F4)", "Write to CH"}},
        {72,
         &gvAL,
         {12, 18, 25},
         Kind::Button,
         {"Read Alarm", "Write Alarm",
          "Read ID\xE3\x80\x81"
          "BAUD"}},
        {75, &gvCFG, {59, 63, 62, 61, 60}, Kind::Switch},
        {80, &gvCali, {26, 23, 25, 22, 20, 18}, Kind::Float},
        {86, &gvCali, {55, 54, 53, 52}, Kind::Switch},
        {90,
         &gvMenu_PVM,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         Kind::Menu,
         {"File", "PV log", "Open PV log", "Exit", "Tool", "Read PV (Start)", "Read PV (Stop)",
          "Option", "Communication", "Language", "English", "Traditional Chinese",
          "Simple Chinese"}},
        {103,
         &gvMenu_CFG,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         Kind::Menu,
         {"File", "Exit", "Tool", "Read PV (Start)", "Read PV (Stop)", "Option", "Communication",
          "Help", "Contents", "Language", "English", "Traditional Chinese", "Simple Chinese"}},
    };
    return t;
}

// Parameter fields in offset order, and the offsets of the integer parameters.
const int kParaCtrl[32] = {38, 39, 43, 40, 41, 42, 44, 32, 33, 34, 35, 37, 36, 14, 23, 24,
                           28, 16, 17, 25, 26, 22, 31, 27, 29, 30, 15, 2,  3,  4,  5,  13};
bool IsIntOffset(int k) {
    return k == 6 || k == 13 || k == 16 || k == 17 || k == 18 || k == 22 || k == 26;
}

std::vector<std::string> gPopups;
void CatchPopup(const std::string& title, const std::string& message) {
    gPopups.push_back(title + "|" + message);
}

// The adapter may stand in a subclass for a Qt class; what counts is the kind.
bool IsA(int panel, int control, const char* cls) {
    QObject* o = UiControlObject(panel, control);
    return o && o->inherits(cls);
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gPopups.clear();
        UiSetPopupHandler(CatchPopup);
        ASSERT_GE(Load_Tool_Panels_Inert(), 0) << UiLastErrorText();
        for (int* h : {&gvZKL_PVM, &gvZKL_CFG, &gvCFG, &gvAL, &gvCali, &gvMenu_PVM, &gvMenu_CFG})
            ASSERT_GT(*h, 0);
        gPopups.clear();
    }
    void TearDown() override {
        Discard_Tool_Panels();
        UiSetPopupHandler(nullptr);
    }

    // Checks one id against its expected place and kind, through the accessors.
    void CheckEntry(int id, int panel, int control, Kind kind, const char* name) {
        SCOPED_TRACE("registry id " + std::to_string(id));
        int c[2] = {0, 0};
        EXPECT_EQ(search_Handle_Ctrl(id, c), 0);
        EXPECT_EQ(c[0], panel);
        EXPECT_EQ(c[1], control);
        switch (kind) {
            case Kind::Text: {
                EXPECT_TRUE(IsA(panel, control, "QLabel"));
                const std::string probe = "id " + std::to_string(id);
                Set_String(id, probe.c_str());
                std::string back;
                Get_String(id, &back);
                EXPECT_EQ(back, probe);
                break;
            }
            case Kind::Int:
                EXPECT_TRUE(IsA(panel, control, "QSpinBox"));
                Set_int_Value(id, 3);
                EXPECT_EQ(Get_int_Value(id), 3);
                break;
            case Kind::Float:
                EXPECT_TRUE(IsA(panel, control, "QDoubleSpinBox"));
                Set_Ctrl_Attribute(id, ATTR_PRECISION, 1);
                Set_float_Value(id, 12.5f);
                EXPECT_FLOAT_EQ(Get_float_Value(id), 12.5f);
                break;
            case Kind::Switch:
            case Kind::Lamp:
                EXPECT_TRUE(IsA(panel, control, kind == Kind::Lamp ? "ZLed" : "QCheckBox"));
                Set_int_Value(id, 1);
                EXPECT_EQ(Get_int_Value(id), 1);
                Set_int_Value(id, 0);
                EXPECT_EQ(Get_int_Value(id), 0);
                break;
            case Kind::Button: {
                EXPECT_TRUE(IsA(panel, control, "QPushButton"));
                std::string label;
                Get_Ctrl_Attribute_TEXT(id, ATTR_LABEL_TEXT, &label);
                EXPECT_EQ(label, name);
                break;
            }
            case Kind::Timer:
                EXPECT_TRUE(IsA(panel, control, "ZTimer"));
                EXPECT_EQ(Get_Ctrl_Attribute(id, ATTR_ENABLED), 0);
                break;
            case Kind::Menu: {
                std::string text;
                const bool menu = UiMenuAction(panel, control) == nullptr;
                EXPECT_GE(GetMenuBarAttribute(panel, control,
                                              menu ? ATTR_MENU_NAME : ATTR_ITEM_NAME, &text),
                          0);
                EXPECT_EQ(text, name);
                // The accessor renames the entry it names, and only that one.
                Set_Menubar_Attribute_TEXT(id, menu ? ATTR_MENU_NAME : ATTR_ITEM_NAME, "renamed");
                GetMenuBarAttribute(panel, control, menu ? ATTR_MENU_NAME : ATTR_ITEM_NAME, &text);
                EXPECT_EQ(text, "renamed");
                Set_Menubar_Attribute_TEXT(id, menu ? ATTR_MENU_NAME : ATTR_ITEM_NAME, name);
                break;
            }
        }
    }

    TestWorkdir wd_;
};

TEST_F(RegistryTest, EveryIdNamesItsControlOnTheLivePanels) {
    std::vector<bool> seen(116, false);
    for (const Range& r : Table())
        for (size_t i = 0; i < r.controls.size(); ++i) {
            const int id = r.first + static_cast<int>(i);
            seen[id] = true;
            CheckEntry(id, *r.panel, r.controls[i], r.kind, r.names.empty() ? "" : r.names[i]);
        }
    for (int k = 0; k < 32; ++k) {
        seen[28 + k] = true;
        CheckEntry(28 + k, gvCFG, kParaCtrl[k], IsIntOffset(k) ? Kind::Int : Kind::Float, "");
    }
    for (int id = 0; id < 116; ++id) EXPECT_TRUE(seen[id]) << "id " << id << " not checked";
    EXPECT_TRUE(gPopups.empty());
}

// Each parameter field carries its mnemonic as its label, so the registry, the register map
// and the panel agree on which field is which.
TEST_F(RegistryTest, ParameterFieldsAreLabelledWithTheirMnemonic) {
    for (int id = 28; id <= 59; ++id) {
        std::string mnemonic, label;
        ASSERT_GE(Ctrl_idx_search_Paras_name(id, &mnemonic), 0);
        Get_Ctrl_Attribute_TEXT(id, ATTR_LABEL_TEXT, &label);
        EXPECT_EQ(label, mnemonic) << "id " << id;
    }
    int c[2];
    search_Handle_Ctrl(28 + 18, c);
    EXPECT_EQ(c[0], gvCFG);
    EXPECT_EQ(c[1], 17);  // DP
}

TEST_F(RegistryTest, SetStringReachesOnlyTheNamedIndicator) {
    for (int id : {1, 2, 3, 4, 9, 10, 11, 12}) Set_String(id, "---");
    Set_String(4, "123.4");
    Set_String(9, "OK");
    std::string s;
    GetCtrlVal(gvZKL_PVM, 2, &s);  // PV text of channel 4
    EXPECT_EQ(s, "123.4");
    GetCtrlVal(gvZKL_PVM, 26, &s);  // status of channel 1
    EXPECT_EQ(s, "OK");
    for (int ctrl : {19, 14, 9, 17, 12, 5}) {
        GetCtrlVal(gvZKL_PVM, ctrl, &s);
        EXPECT_EQ(s, "---") << "control " << ctrl;
    }
}

// Ids outside the table are a programming error: one message per lookup, the id in the error
// file (replacing what was there), and a pair the toolkit rejects without harm.
TEST_F(RegistryTest, UnknownIdReportsOnceAndYieldsMinusOne) {
    struct Case {
        int id;
        const char* file;
    };
    for (const Case& k : {Case{116, "116"}, Case{-1, "-1"}, Case{1000000, "1000000"}}) {
        SCOPED_TRACE(k.id);
        gPopups.clear();
        int c[2] = {7, 7};
        EXPECT_EQ(search_Handle_Ctrl(k.id, c), 0);
        EXPECT_EQ(c[0], -1);
        EXPECT_EQ(c[1], -1);
        ASSERT_EQ(gPopups.size(), 1u);
        EXPECT_EQ(gPopups[0], "search_Handle_Ctrl() |unknown");
        EXPECT_EQ(wd_.read("Ctrl_Error.txt"), k.file);
    }

    // The accessors go on with the rejected pair: setters return 0, getters give 0 and leave
    // the caller's buffer alone; each call reports once.
    gPopups.clear();
    EXPECT_EQ(Set_int_Value(116, 5), 0);
    EXPECT_EQ(Get_int_Value(-1), 0);
    EXPECT_EQ(Get_float_Value(116), 0.0f);
    std::string text = "kept";
    EXPECT_EQ(Get_String(116, &text), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(Set_Menubar_Attribute_TEXT(-1, ATTR_ITEM_NAME, "x"), 0);
    EXPECT_EQ(gPopups.size(), 5u);
    EXPECT_EQ(wd_.read("Ctrl_Error.txt"), "-1");
}

// The error file cannot be written: the message still comes, nothing breaks.
TEST_F(RegistryTest, UnknownIdWithUnwritableErrorFile) {
    std::filesystem::create_directory(wd_.bin() + "/Ctrl_Error.txt");  // a folder in its way
    int c[2];
    EXPECT_EQ(search_Handle_Ctrl(200, c), 0);
    EXPECT_EQ(c[0], -1);
    EXPECT_EQ(gPopups.size(), 1u);
}

TEST_F(RegistryTest, DoubleAndTextAttributeAccessors) {
    Set_double_Value(80, 12.34);
    EXPECT_DOUBLE_EQ(Get_double_Value(80), 12.34);
    double direct = 0;
    GetCtrlVal(gvCali, 26, &direct);
    EXPECT_DOUBLE_EQ(direct, 12.34);
    EXPECT_EQ(Get_Ctrl_Attribute(80, ATTR_PRECISION), 2);
    Set_Ctrl_Attribute_TEXT(0, ATTR_ON_TEXT, "On now");
    std::string on;
    Get_Ctrl_Attribute_TEXT(0, ATTR_ON_TEXT, &on);
    EXPECT_EQ(on, "On now");
}

}  // namespace
