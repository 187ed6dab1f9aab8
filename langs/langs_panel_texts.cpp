// Texts of the tool's own additions to the panels, in the three languages. Every other label,
// group title, button text and window title keeps the text of its panel file: only the label
// tables' entries (and the status texts chosen by language) follow the language, so a window is
// found by the same title whatever the language. Labels are numbered from 100 on their panel or
// page (ui/ZKL_PVM.uir, scripts/panels/gen_cfg_panel.py).
#include "langs/langs_API_DB.h"
#include "model/shared.h"
#include "platform/ui.h"

namespace {

const int kTitle = -1;  // control column of a row that is the panel's title

using R = LangPanelText;
const R kTexts[] = {
    // PV monitor: the trend, which the panel definitions' own labels do not cover.
    {&gvZKL_PVM,
     104,
     ATTR_LABEL_TEXT,
     {"PV trend (last 10 minutes)", "PV趨勢 (最近10分鐘)", "PV趋势 (最近10分钟)"}},
};

}  // namespace

int Lang_panel_texts(const LangPanelText** rows) {
    *rows = kTexts;
    return static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
}

void Lang_put_panel_texts(int lang) {
    if (lang < 0 || lang >= LANG_CODES) return;
    for (const R& r : kTexts) {
        if (r.control == kTitle)
            SetPanelAttribute(*r.panel, r.attribute, r.text[lang]);
        else
            SetCtrlAttribute(*r.panel, r.control, r.attribute, r.text[lang]);
    }
}
