// The status vocabulary shared by the pages that report in the language in force.
#include "langs/langs_API_DB.h"

namespace {

const char* const kStatus[LANG_ST_COUNT][LANG_CODES] = {
    {"Reading", "讀取中", "读取中"},       {"Writing", "寫入中", "写入中"},
    {"Read OK", "讀取正確", "读取正确"},   {"Read Error", "讀取錯誤", "读取错误"},
    {"Write OK", "寫入正確", "写入正确"},  {"Write Error", "寫入錯誤", "写入错误"},
    {"No Select", "沒選擇CH", "没选择CH"}, {"not read", "未讀取", "未读取"},
};

}  // namespace

const char* Lang_status_text(int meaning, int lang) {
    if (meaning < 0 || meaning >= LANG_ST_COUNT) return "";
    if (lang < 0 || lang >= LANG_CODES) lang = 0;
    return kStatus[meaning][lang];
}
