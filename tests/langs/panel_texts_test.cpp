// The texts the panels carry beyond the label tables: each has its encodings, and after a
// switch to Chinese no visible text on the PV monitor or the configuration panel is left in
// English but the module's own names; English puts back exactly what the panels had.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <map>
#include <set>
#include <string>

#include "langs/langs_API_DB.h"
#include "model/shared.h"
#include "platform/ui_test_access.h"
#include "tests/langs/lang_fixture.h"

namespace {

std::string shown(const LangPanelText& r) {
    std::string s;
    if (r.control < 0) return UiPanelWidget(*r.panel)->windowTitle().toStdString();
    EXPECT_GE(GetCtrlAttribute(*r.panel, r.control, r.attribute, &s), 0) << r.control;
    return s;
}

// Hidden by the program (not just on a page behind another tab, or on a panel not shown).
bool hidden(QWidget* w, QWidget* root) {
    for (; w && w != root; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget())) return true;
    return false;
}

// Every text a user can see on a panel, keyed by where it is; visibleOnly skips hidden widgets.
std::map<std::string, QString> texts(int panel, bool visibleOnly) {
    std::map<std::string, QString> out;
    auto* root = qobject_cast<QMainWindow*>(UiPanelWidget(panel));
    EXPECT_NE(root, nullptr);
    if (!root) return out;
    out["title"] = root->windowTitle();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (visibleOnly && hidden(w, root) && !qobject_cast<QMenu*>(w)) continue;
        const std::string key = w->objectName().toStdString();
        if (auto* l = qobject_cast<QLabel*>(w)) out[key] = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out[key] = b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) out[key] = g->title();
        if (auto* m = qobject_cast<QMenu*>(w)) out[key] = m->title();
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) out[key + "/" + std::to_string(i)] = t->tabText(i);
        if (auto* t = qobject_cast<QTableWidget*>(w))
            for (int c = 0; c < t->columnCount(); ++c)
                out[key + "/h" + std::to_string(c)] = t->horizontalHeaderItem(c)->text();
    }
    for (QAction* a : root->findChildren<QAction*>())
        if (!a->text().isEmpty()) out["action " + a->objectName().toStdString()] = a->text();
    return out;
}

// Latin words that stay in every language: the parameter mnemonics, channel and output names,
// PV / Tr / AD, the F4 key, Enter, the product name, the file format CSV and the trend's markers
// A and B.
const std::set<QString> kIntentional = {
    "SV",   "RAMP", "SSV",  "SOP",  "SOFT",  "HOP",  "RUN",  "PB",   "TI",   "TD",   "MR",   "AR",
    "HYS",  "TYPE", "SCAL", "SCAH", "CUT",   "UNIT", "DP",   "LOLT", "HILT", "FILT", "EROP", "SPOF",
    "PVOF", "PVSE", "CTRL", "OPCT", "OPCH",  "OPCL", "OPHL", "OPLL", "CH",   "DO",   "S",    "PV",
    "Tr",   "AD",   "PID",  "F",    "Enter", "ZKL",  "CSV",  "A",    "B"};

class PanelTexts : public LangPanels {};

}  // namespace

TEST_F(PanelTexts, EachTextHasItsEncodingsAndItsEnglishIsWhatThePanelShows) {
    const LangPanelText* rows = nullptr;
    const int n = Lang_panel_texts(&rows);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        const LangPanelText& r = rows[i];
        SCOPED_TRACE(r.text[0]);
        EXPECT_EQ(shown(r), r.text[0]);
        EXPECT_FALSE(Encode(r.text[1], "BIG5").empty());
        EXPECT_FALSE(Encode(r.text[2], "GB2312").empty());
        EXPECT_STRNE(r.text[1], r.text[0]);
    }
}

TEST_F(PanelTexts, ChineseLeavesNoEnglishAndEnglishPutsEveryTextBack) {
    const int panels[] = {gvZKL_PVM, gvZKL_CFG};
    std::map<std::string, QString> before[2];
    for (int p = 0; p < 2; ++p) before[p] = texts(panels[p], false);

    const QRegularExpression word("[A-Za-z]+");
    for (int lang : {1, 2}) {
        language_Trans(lang);
        for (int panel : panels)
            for (const auto& [where, text] : texts(panel, true))
                for (auto m = word.globalMatch(text); m.hasNext();) {
                    const QString w = m.next().captured();
                    EXPECT_TRUE(kIntentional.count(w))
                        << "code " << lang << ", " << where << ": " << text.toStdString();
                }
    }

    language_Trans(0);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(texts(panels[p], false), before[p]);
}
