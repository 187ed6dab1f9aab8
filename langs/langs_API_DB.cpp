// The label tables: buttons, switches and menu entries by registry id, and the tab pages of the
// configuration panel. English, Traditional Chinese, Simplified Chinese in each row.
#include "langs/langs_API_DB.h"

#include <cstring>

#include "model/model.h"
#include "model/panels.h"
#include "model/shared.h"

namespace {

struct Row {
    int id;
    const char* text[LANG_CODES];
};

// Registry id 71 (Write button) is not here: it follows the Select mode switch.
const Row kLabels[] = {
    {13, {"Config", "設定", "设定"}},
    {70, {"Read all (F4)", "讀取參數 (F4)", "读取参数 (F4)"}},
    {75, {"Select mode", "選擇寫入模式", "选择写入模式"}},
    {72, {"Read Alarm", "讀取警報", "读取警报"}},
    {73, {"Write Alarm", "寫入警報", "写入警报"}},
    {74, {"Read ID\u3001BAUD", "讀取通訊", "读取通讯"}},
    // Menu bar of the PV monitor panel.
    {90, {"File", "檔案", "档案"}},
    {91, {"PV log", "PV記錄", "PV记录"}},
    {92, {"Open PV log", "開啟PV記錄", "开启PV记录"}},
    {93, {"Exit", "離開", "离开"}},
    {94, {"Tool", "工具", "工具"}},
    {95, {"Read PV (Start)", "讀PV (開始)", "读PV (开始)"}},
    {96, {"Read PV (Stop)", "讀PV (停止)", "读PV (停止)"}},
    {97, {"Option", "選項", "选项"}},
    {98, {"Communication", "通訊", "通讯"}},
    {99, {"Language", "語言", "语言"}},
    {100, {"English", "英文", "英文"}},
    {101, {"Traditional Chinese", "繁體中文", "繁体中文"}},
    {102, {"Simple Chinese", "簡體中文", "简体中文"}},
    // Menu bar of the configuration panel.
    {103, {"File", "檔案", "档案"}},
    {104, {"Exit", "離開", "离开"}},
    {105, {"Tool", "工具", "工具"}},
    {106, {"Read PV (Start)", "讀PV (開始)", "读PV (开始)"}},
    {107, {"Read PV (Stop)", "讀PV (停止)", "读PV (停止)"}},
    {108, {"Option", "選項", "选项"}},
    {109, {"Communication", "通訊", "通讯"}},
    {110, {"Help", "幫助", "帮助"}},
    {111, {"Contents", "介紹", "介绍"}},
    {112, {"Language", "語言", "语言"}},
    {113, {"English", "英文", "英文"}},
    {114, {"Traditional Chinese", "繁體中文", "繁体中文"}},
    {115, {"Simple Chinese", "簡體中文", "简体中文"}},
};

const char* const kWriteSelect[LANG_CODES] = {"Write select", "寫入選擇通道", "写入选择通道"};
const char* const kWriteToCh[LANG_CODES] = {"Write to CH", "寫入至通道", "写入至通道"};

const char* const kPages[CFG_PAGES][LANG_CODES] = {
    {"Parameters", "參數設定", "参数设定"},
    {"Alarm & Commu.", "警報和通訊設定", "警报和通讯设定"},
    {"Test & Setting", "測試設定", "测试设定"},
    {"Calibration", "校正設定", "校正设定"},
};

const int kIdWrite = 71;
const int kIdSelectMode = 75;
const int kIdPvSwitch = 0;  // its panel half is the configuration panel

bool known_code(int lang) {
    return lang >= 0 && lang < LANG_CODES;
}

void copy(const char* from, char* to) {
    std::strncpy(to, from, LANG_TEXT_SIZE - 1);
    to[LANG_TEXT_SIZE - 1] = '\0';
}

}  // namespace

const char* Write_button_text(int selectOn, int lang) {
    if (!known_code(lang)) return nullptr;
    return selectOn ? kWriteSelect[lang] : kWriteToCh[lang];
}

void language_database(int id, int lang, char* text) {
    if (!known_code(lang)) return;
    if (id == kIdWrite) {
        copy(Write_button_text(Get_int_Value(kIdSelectMode), lang), text);
        return;
    }
    for (const Row& row : kLabels) {
        if (row.id == id) {
            copy(row.text[lang], text);
            return;
        }
    }
}

void Main_TAB_database(int panel, int tabControl, int page, int lang, char* text) {
    int cfg[2];
    search_Handle_Ctrl(kIdPvSwitch, cfg);
    if (panel != cfg[0] || tabControl != CFG_TAB) return;
    if (page < 0 || page >= CFG_PAGES || !known_code(lang)) return;
    copy(kPages[page][lang], text);
}
