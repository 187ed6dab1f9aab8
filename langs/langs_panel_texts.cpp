// Texts of the tool's own additions to the panels, in the three languages. Every other label,
// group title, button text and window title keeps the text of its panel file: only the label
// tables' entries (and the status texts chosen by language) follow the language, so a window is
// found by the same title whatever the language. Labels are numbered from 100 on their panel or
// page (ui/ZKL_PVM.uir, scripts/panels/gen_cfg_panel.py).
#include "langs/langs_API_DB.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

// Puts the fixed texts of the panels and tab pages into one of three languages from a single
// table. Each row names its target by the address of a panel handle, a control number and an
// attribute, and carries the text for codes 0, 1 and 2. Lang_put_panel_texts walks the table and
// sends the chosen column to the toolkit; language_Trans calls it last, after the label tables.
// Lang_panel_texts hands out the same rows for reading. Nothing is remembered between calls, so
// switching language simply means applying the table again.
const int kTitle = -1;  // control column of a row that is the panel's title

using R = LangPanelText;
const R kTexts[] = {
    // PV monitor: the trend and its controls, which the panel definitions' own labels do not
    // cover.
    {&gvZKL_PVM, 104, ATTR_LABEL_TEXT, {"PV trend", "PV趨勢", "PV趋势"}},
    {&gvZKL_PVM, 110, ATTR_LABEL_TEXT, {"Day", "日期", "日期"}},
    {&gvZKL_PVM, 111, ATTR_LABEL_TEXT, {"Span", "時段", "时段"}},
    {&gvZKL_PVM, 44, ATTR_LABEL_TEXT, {"Pause", "暫停", "暂停"}},
    {&gvZKL_PVM, 45, ATTR_LABEL_TEXT, {"Reset view", "重設檢視", "重设视图"}},
    {&gvZKL_PVM, 46, ATTR_LABEL_TEXT, {"Marker A", "標記A", "标记A"}},
    {&gvZKL_PVM, 47, ATTR_LABEL_TEXT, {"Marker B", "標記B", "标记B"}},
    {&gvZKL_PVM, 48, ATTR_LABEL_TEXT, {"Export CSV", "匯出CSV", "导出CSV"}},
};

}  // namespace

// Stores the address of the table itself in *rows, without a copy, so the caller must neither free
// nor change it, and it stays valid for the whole run. The rows pointer is written without a check
// and must not be null. Reading row.panel gives the address of the handle variable; dereference it
// to get the handle as it is at that moment.
int Lang_panel_texts(const LangPanelText** rows) {
    *rows = kTexts;
    // The count follows the table by itself when rows are added or removed. The division works
    // only because kTexts is a real array here; the same expression on the pointer handed to the
    // caller would not give the number of rows.
    return static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
}

// Reads each handle afresh on every call, so the panels must be loaded and their handle variables
// set before this runs. It changes only what the toolkit shows and does not touch gvLang; the
// language comes solely from the argument.
void Lang_put_panel_texts(int lang) {
    // Guards the index into text[]: code 2 picks the Simplified Chinese column, while 3 or -1
    // would read outside the three entries. Such a code leaves the texts as they are, whereas
    // Lang_status_text falls back to English.
    if (lang < 0 || lang >= LANG_CODES) return;
    // Rows are independent of each other and the toolkit's return values are not examined, so a
    // row that cannot be applied does not keep the later ones from being set.
    for (const R& r : kTexts) {
        // A title belongs to the panel and has no control number, so it needs the panel call. For
        // example, the gvZKL_CFG title row with code 1 sets ATTR_TITLE to "ZKL設定工具", while control
        // 49 of the same panel goes through the other branch and gets "設定DO" as its label. A new
        // title row therefore needs kTitle and ATTR_TITLE together.
        if (r.control == kTitle)
            SetPanelAttribute(*r.panel, r.attribute, r.text[lang]);
        else
            SetCtrlAttribute(*r.panel, r.control, r.attribute, r.text[lang]);
    }
}
