// The texts the panels carry beyond the label tables (the tool's own additions): each has its
// encodings. A switch to Chinese changes only those and the tables' entries on the PV monitor
// and the configuration panel; English puts back exactly what the panels had.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <map>
#include <set>
#include <string>

#include "langs/langs_API_DB.h"
#include "model/model.h"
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

// Every text a user can see on a panel, keyed by where it is.
std::map<std::string, QString> texts(int panel) {
    std::map<std::string, QString> out;
    auto* root = qobject_cast<QMainWindow*>(UiPanelWidget(panel));
    EXPECT_NE(root, nullptr);
    if (!root) return out;
    out["title"] = root->windowTitle();
    for (QWidget* w : root->findChildren<QWidget*>()) {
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

// Only the label tables' entries (the "Config" buttons, the PV read switch, the Parameters and
// Alarm & Commu. buttons, the tab pages, both menu bars) and the rows above follow the language:
// every other text, the window titles among them, stays as its panel file has it. English puts
// back exactly what the panels had.
TEST_F(PanelTexts, ChineseChangesOnlyTheTablesTextsAndEnglishPutsEveryTextBack) {
    std::set<std::string> follows;  // keys of texts() that follow the language
    for (int id : {0, 13, 14, 15, 16, 70, 71, 72, 73, 74, 75}) {
        int ctrl[2];
        search_Handle_Ctrl(id, ctrl);
        follows.insert(UiControlObject(ctrl[0], ctrl[1])->objectName().toStdString());
    }
    const LangPanelText* rows = nullptr;
    for (int i = 0, n = Lang_panel_texts(&rows); i < n; ++i)
        if (QObject* o = UiControlObject(*rows[i].panel, rows[i].control))  // titles stay
            follows.insert(o->objectName().toStdString());
    for (int panel : {gvZKL_PVM, gvZKL_CFG})
        for (QMenu* m : UiPanelWidget(panel)->findChildren<QMenu*>())
            follows.insert(m->objectName().toStdString());
    const std::string tab = UiControlObject(gvZKL_CFG, 2)->objectName().toStdString();
    auto followsLanguage = [&](const std::string& key) {
        return follows.count(key) || key.rfind("action ", 0) == 0 || key.rfind(tab + "/", 0) == 0;
    };

    const int panels[] = {gvZKL_PVM, gvZKL_CFG};
    std::map<std::string, QString> before[2];
    for (int p = 0; p < 2; ++p) before[p] = texts(panels[p]);
    EXPECT_EQ(before[0]["title"], "ZKL PV Monitor");
    EXPECT_EQ(before[1]["title"], "ZKL Configuration");

    for (int lang : {1, 2}) {
        language_Trans(lang);
        for (int p = 0; p < 2; ++p) {
            int changed = 0;
            for (const auto& [where, text] : texts(panels[p])) {
                if (followsLanguage(where)) {
                    changed += text != before[p][where];
                    continue;
                }
                EXPECT_EQ(text, before[p][where]) << "code " << lang << ", " << where;
            }
            EXPECT_GT(changed, 10) << "code " << lang;  // the tables' texts did change
        }
    }

    language_Trans(0);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(texts(panels[p]), before[p]);
}
