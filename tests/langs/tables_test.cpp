// The label tables: every text, the Write button following the Select mode switch, the lookups
// that leave the buffer alone, and the Big5 / GB2312 bytes users see.
#include <cstring>
#include <string>
#include <vector>

#include "cfg/ZKL_CFG_panel.h"
#include "langs/langs_API_DB.h"
#include "model/model.h"
#include "tests/langs/lang_fixture.h"

namespace {

// The buffer starts with a marker no table holds, so a result of "untouched" proves that
// language_database wrote nothing. An empty start could not be told from an empty answer.
std::string lookup(int id, int lang) {
    char text[LANG_TEXT_SIZE] = "untouched";
    language_database(id, lang, text);
    return text;
}

// Same marker for the tab page labels, which are looked up by panel, tab control and page index
// instead of a label id.
std::string page(int panel, int tab, int index, int lang) {
    char text[LANG_TEXT_SIZE] = "untouched";
    Main_TAB_database(panel, tab, index, lang, text);
    return text;
}

// One label id with its text for language codes 0, 1 and 2, in that order.
struct Texts {
    int id;
    const char* en;
    const char* tc;
    const char* sc;
};

// Label 71 is left out because its text depends on the Select mode switch; it has its own test
// below. Ids 90 to 102 and 103 to 115 repeat texts such as "File" and "Exit" because each of the
// two menu bars has its own entries.
const Texts kAll[] = {
    {13, "Config", "設定", "设定"},
    {70, "Read all (F4)", "讀取參數 (F4)", "读取参数 (F4)"},
    {75, "Select mode", "選擇寫入模式", "选择写入模式"},
    {72, "Read Alarm", "讀取警報", "读取警报"},
    {73, "Write Alarm", "寫入警報", "写入警报"},
    {74, "Read ID\u3001BAUD", "讀取通訊", "读取通讯"},
    {90, "File", "檔案", "档案"},
    {91, "PV log", "PV記錄", "PV记录"},
    {92, "Open PV log", "開啟PV記錄", "开启PV记录"},
    {93, "Exit", "離開", "离开"},
    {94, "Tool", "工具", "工具"},
    {95, "Read PV (Start)", "讀PV (開始)", "读PV (开始)"},
    {96, "Read PV (Stop)", "讀PV (停止)", "读PV (停止)"},
    {97, "Option", "選項", "选项"},
    {98, "Communication", "通訊", "通讯"},
    {99, "Language", "語言", "语言"},
    {100, "English", "英文", "英文"},
    {101, "Traditional Chinese", "繁體中文", "繁体中文"},
    {102, "Simple Chinese", "簡體中文", "简体中文"},
    {103, "File", "檔案", "档案"},
    {104, "Exit", "離開", "离开"},
    {105, "Tool", "工具", "工具"},
    {106, "Read PV (Start)", "讀PV (開始)", "读PV (开始)"},
    {107, "Read PV (Stop)", "讀PV (停止)", "读PV (停止)"},
    {108, "Option", "選項", "选项"},
    {109, "Communication", "通訊", "通讯"},
    {110, "Help", "幫助", "帮助"},
    {111, "Contents", "介紹", "介绍"},
    {112, "Language", "語言", "语言"},
    {113, "English", "英文", "英文"},
    {114, "Traditional Chinese", "繁體中文", "繁体中文"},
    {115, "Simple Chinese", "簡體中文", "简体中文"},
};

// The same id serves as a label in the table above and as the switch whose value picks the text of
// label 71.
const int kSelectMode = 75;

}  // namespace

TEST_F(LangPanels, EveryLabelInEveryLanguageFitsItsBufferAndItsEncoding) {
    for (const Texts& t : kAll) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(lookup(t.id, 0), t.en);
        EXPECT_EQ(lookup(t.id, 1), t.tc);
        EXPECT_EQ(lookup(t.id, 2), t.sc);
        // What the module's users read: each Chinese text exists in its own encoding.
        EXPECT_FALSE(Encode(t.tc, "BIG5").empty());
        EXPECT_FALSE(Encode(t.sc, "GB2312").empty());
        // Big5 takes two bytes for a Chinese character and one for ASCII: "讀取參數 (F4)" is 4 x 2 + 5
        // = 13 bytes, but 17 in UTF-8.
        EXPECT_LE(Encode(t.tc, "BIG5").size(), 19u);
        // The tables hold UTF-8, so this is the length that must fit; strictly less leaves room
        // for the closing null.
        EXPECT_LT(std::strlen(t.tc), static_cast<size_t>(LANG_TEXT_SIZE));
    }
}

TEST_F(LangPanels, WriteButtonFollowsTheSelectModeSwitchInTheLanguageAsked) {
    const char* const off[] = {"Write to CH", "寫入至通道", "写入至通道"};
    const char* const on[] = {"Write select", "寫入選擇通道", "写入选择通道"};
    for (int lang = 0; lang < 3; ++lang) {
        // The lookup reads the switch at the time of the call, so it must be set before each one.
        Set_int_Value(kSelectMode, 0);
        EXPECT_EQ(lookup(71, lang), off[lang]);
        Set_int_Value(kSelectMode, 1);
        EXPECT_EQ(lookup(71, lang), on[lang]);
    }
    // An unknown language writes nothing for this label either; the switch is still on here from
    // the last round.
    EXPECT_EQ(lookup(71, 3), "untouched");
}

TEST_F(LangPanels, LookupsThatDoNotAnswerLeaveTheBufferAlone) {
    // 89 and 116 lie just outside the menu entries, which run from 90 to 115.
    for (int id : {14, 16, 0, 28, 89, 116, -1}) EXPECT_EQ(lookup(id, 0), "untouched") << id;
    // Label 95 has an entry, so only the language code can be what stops the answer.
    for (int lang : {3, -1, 7}) EXPECT_EQ(lookup(95, lang), "untouched") << lang;

    const char* const tc[] = {"參數設定", "警報和通訊設定", "測試設定", "校正設定"};
    const char* const en[] = {"Parameters", "Alarm & Commu.", "Test & Setting", "Calibration"};
    const char* const sc[] = {"参数设定", "警报和通讯设定", "测试设定", "校正设定"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page(gvZKL_CFG, CFG_TAB, i, 0), en[i]);
        EXPECT_EQ(page(gvZKL_CFG, CFG_TAB, i, 1), tc[i]);
        EXPECT_EQ(page(gvZKL_CFG, CFG_TAB, i, 2), sc[i]);
    }
    // Four pages have indexes 0 to 3, so 4 and -1 are the nearest misses.
    EXPECT_EQ(page(gvZKL_CFG, CFG_TAB, 4, 0), "untouched");
    EXPECT_EQ(page(gvZKL_CFG, CFG_TAB, -1, 0), "untouched");
    EXPECT_EQ(page(gvZKL_CFG, CFG_TAB, 0, 3), "untouched");
    EXPECT_EQ(page(gvZKL_CFG, CFG_PV_SWITCH, 0, 0), "untouched");  // not a tab control
    EXPECT_EQ(page(gvZKL_PVM, CFG_TAB, 0, 0), "untouched");        // another panel
    EXPECT_EQ(page(gvCFG, CFG_TAB, 0, 0), "untouched");
}

// Bytes as a Big5 or GB2312 program would hold them.
TEST(LangEncodings, ChineseTextsGiveTheBytesOfTheirEncodings) {
    // One buffer serves all three lookups. A lookup that wrote nothing would leave the previous
    // text, and the next comparison would fail.
    char text[LANG_TEXT_SIZE] = "";
    language_database(95, 1, text);
    EXPECT_EQ(Encode(text, "BIG5"),
              "\xC5\xAA"
              "PV ("
              "\xB6\x7D\xA9\x6C"
              ")");
    language_database(106, 2, text);
    EXPECT_EQ(Encode(text, "GB2312"),
              "\xB6\xC1"
              "PV ("
              "\xBF\xAA\xCA\xBC"
              ")");
    language_database(74, 0, text);
    // Even the English label needs converting, for its U+3001 comma. The literal is split because
    // a hex escape takes every hex digit that follows, and "BA" of "BAUD" would be read as part of
    // \x42.
    EXPECT_EQ(Encode(text, "BIG5"),
              "Read ID\xA1\x42"
              "BAUD");
}

TEST(LangStatus, VocabularyInEachLanguageAndItsEncoding) {
    struct {
        int meaning;
        const char* text[3];
    } const cases[] = {
        {LANG_ST_READING, {"Reading", "讀取中", "读取中"}},
        {LANG_ST_WRITING, {"Writing", "寫入中", "写入中"}},
        {LANG_ST_READ_OK, {"Read OK", "讀取正確", "读取正确"}},
        {LANG_ST_READ_ERROR, {"Read Error", "讀取錯誤", "读取错误"}},
        {LANG_ST_WRITE_OK, {"Write OK", "寫入正確", "写入正确"}},
        {LANG_ST_WRITE_ERROR, {"Write Error", "寫入錯誤", "写入错误"}},
        {LANG_ST_NO_SELECT, {"No Select", "沒選擇CH", "没选择CH"}},
    };
    for (const auto& c : cases) {
        for (int lang = 0; lang < 3; ++lang)
            EXPECT_STREQ(Lang_status_text(c.meaning, lang), c.text[lang]) << c.meaning;
        EXPECT_FALSE(Encode(c.text[1], "BIG5").empty());
        EXPECT_FALSE(Encode(c.text[2], "GB2312").empty());
        // Unlike the label lookups, which leave the buffer alone, an unknown language here falls
        // back to English.
        EXPECT_STREQ(Lang_status_text(c.meaning, 3), c.text[0]);
    }
    // An unknown meaning gives an empty string, not a null pointer, at both ends of the range.
    EXPECT_STREQ(Lang_status_text(LANG_ST_COUNT, 0), "");
    EXPECT_STREQ(Lang_status_text(-1, 1), "");
}
