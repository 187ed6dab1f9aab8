// language_Trans on the real panels: labels, switch texts, page labels, menu names and the
// decorations of the Parameters page, in each language and back.
#include <QCheckBox>
#include <string>
#include <vector>

#include "cfg/ZKL_CFG_panel.h"
#include "langs/langs_API_DB.h"
#include "model/model.h"
#include "platform/ui_test_access.h"
#include "pvm/ZKL_PVM_panel.h"
#include "tests/langs/lang_fixture.h"

namespace {

std::string label(int id) {
    std::string s;
    Get_Ctrl_Attribute_TEXT(id, ATTR_LABEL_TEXT, &s);
    return s;
}

std::string switch_text(int attribute) {
    std::string s;
    GetCtrlAttribute(gvZKL_CFG, CFG_PV_SWITCH, attribute, &s);
    return s;
}

std::string tab(int page) {
    std::string s;
    GetTabPageAttribute(gvZKL_CFG, CFG_TAB, page, ATTR_LABEL_TEXT, &s);
    return s;
}

std::string menu(int bar, int item, int attribute) {
    std::string s;
    GetMenuBarAttribute(bar, item, attribute, &s);
    return s;
}

// The decorations shown, in control-number order.
std::vector<int> decorations() {
    std::vector<int> shown;
    for (int n = 6; n <= 11; ++n) {
        int visible = 0;
        GetCtrlAttribute(gvCFG, n, ATTR_VISIBLE, &visible);
        if (visible) shown.push_back(n);
    }
    return shown;
}

const int kSelectMode = 75;
const int kWrite = 71;

class Trans : public LangPanels {};

}  // namespace

TEST_F(Trans, TraditionalChineseOnEveryTranslatedText) {
    language_Trans(1);
    for (int id = 13; id <= 16; ++id) EXPECT_EQ(label(id), "設定") << id;
    EXPECT_EQ(switch_text(ATTR_ON_TEXT), "讀取中");
    EXPECT_EQ(switch_text(ATTR_OFF_TEXT), "監控PV");
    EXPECT_EQ(label(70), "讀取參數 (F4)");
    EXPECT_EQ(label(kWrite), "寫入至通道");
    EXPECT_EQ(label(kSelectMode), "選擇寫入模式");
    EXPECT_EQ(label(72), "讀取警報");
    EXPECT_EQ(label(73), "寫入警報");
    EXPECT_EQ(label(74), "讀取通訊");
    const char* const pages[] = {"參數設定", "警報和通訊設定", "測試設定", "校正設定"};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(tab(p), pages[p]);

    EXPECT_EQ(menu(gvMenu_PVM, PVM_MENU_FILE, ATTR_MENU_NAME), "檔案");
    EXPECT_EQ(menu(gvMenu_PVM, PVM_MENU_OPEN_LOG, ATTR_ITEM_NAME), "開啟PV記錄");
    EXPECT_EQ(menu(gvMenu_PVM, PVM_MENU_READ_START, ATTR_ITEM_NAME), "讀PV (開始)");
    EXPECT_EQ(menu(gvMenu_PVM, PVM_MENU_LANGUAGE, ATTR_MENU_NAME), "語言");
    EXPECT_EQ(menu(gvMenu_PVM, PVM_MENU_SIMP_CHINESE, ATTR_ITEM_NAME), "簡體中文");
    EXPECT_EQ(menu(gvMenu_CFG, CFG_MENU_HELP, ATTR_MENU_NAME), "幫助");
    EXPECT_EQ(menu(gvMenu_CFG, CFG_MENU_CONTENTS, ATTR_ITEM_NAME), "介紹");
    EXPECT_EQ(menu(gvMenu_CFG, CFG_MENU_READ_STOP, ATTR_ITEM_NAME), "讀PV (停止)");
    EXPECT_EQ(menu(gvMenu_CFG, CFG_MENU_ENGLISH, ATTR_ITEM_NAME), "英文");
    EXPECT_EQ(decorations(), (std::vector<int>{8, 11}));
}

TEST_F(Trans, SimplifiedChineseWithSelectModeOnThenBackToEnglish) {
    Set_int_Value(kSelectMode, 1);
    language_Trans(2);
    EXPECT_EQ(label(kWrite), "写入选择通道");
    EXPECT_EQ(label(13), "设定");
    EXPECT_EQ(tab(1), "警报和通讯设定");
    EXPECT_EQ(menu(gvMenu_CFG, CFG_MENU_FILE, ATTR_MENU_NAME), "档案");
    EXPECT_EQ(decorations(), (std::vector<int>{7, 10}));
    // A status text already shown keeps its language until it is next set.
    SetCtrlVal(gvCFG, CFG_PAGE_STATUS, "读取正确");

    Set_int_Value(kSelectMode, 0);
    language_Trans(0);
    EXPECT_EQ(label(kWrite), "Write to CH");
    for (int id = 13; id <= 16; ++id) EXPECT_EQ(label(id), "Config");
    EXPECT_EQ(label(74), "Read ID\u3001BAUD");
    EXPECT_EQ(switch_text(ATTR_ON_TEXT), "Reading");
    EXPECT_EQ(switch_text(ATTR_OFF_TEXT), "Monitor");
    EXPECT_EQ(tab(1), "Alarm & Commu.");
    EXPECT_EQ(menu(gvMenu_PVM, PVM_MENU_TRAD_CHINESE, ATTR_ITEM_NAME), "Traditional Chinese");
    EXPECT_EQ(menu(gvMenu_CFG, CFG_MENU_LANGUAGE, ATTR_MENU_NAME), "Language");
    EXPECT_EQ(decorations(), (std::vector<int>{6, 9}));
    std::string status;
    GetCtrlVal(gvCFG, CFG_PAGE_STATUS, &status);
    EXPECT_EQ(status, "读取正确");
}

// The switch shows the text of its state, and a new language relabels it where it stands.
TEST_F(Trans, PvSwitchShowsTheTextOfItsStateInTheLanguage) {
    Set_int_Value(0, 1);
    language_Trans(2);
    auto shown = [] {
        auto* box = qobject_cast<QCheckBox*>(UiControlObject(gvZKL_CFG, CFG_PV_SWITCH));
        return box ? box->text().toStdString() : std::string("no switch");
    };
    EXPECT_EQ(shown(), "读取中");
    Set_int_Value(0, 0);
    EXPECT_EQ(shown(), "监控PV");
}

// Codes the callers never pass: no lookup answers, so nothing but the empty start of the
// buffer can be applied, and no decoration is shown.
TEST_F(Trans, AnUnknownCodeShowsNoDecoration) {
    language_Trans(5);
    EXPECT_TRUE(decorations().empty());
    EXPECT_EQ(label(70), "");
}
