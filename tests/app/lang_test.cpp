// The language as the program restores and switches it: "Lang_type.txt" at start-up, the
// Language items of both menu bars, the fonts of the panels, the communication panel left as
// it is; and the other commands of the configuration panel's menu bar, help included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTextBrowser>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Menu.h"
#include "app/main.h"
#include "cfg/ZKL_CFG_panel.h"
#include "modbus/Modbus.h"
#include "model/language.h"
#include "model/model.h"
#include "platform/clock.h"
#include "platform/rs232.h"
#include "platform/serial_backend.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "pvm/ZKL_PVM_panel.h"
#include "sim/zkl_sim.h"
#include "tests/app/sim_tool_fixture.h"
#include "uart/UART.h"

namespace {

// Checks the language by its effects: menu texts, check marks, character sets, fonts and the saved
// file, read back after start-up or a menu command. The fixture sets the global gvLang to English
// before each test, while each test calls start() itself so that it can put files in place first.
// LangAtStart covers what start-up makes of Lang_type.txt, LangSwitch runs its cases from either
// menu bar, and the remaining tests cover help, PV reading, exit and the About box.
class LangTest : public SimToolTest {
  protected:
    void SetUp() override {
        SimToolTest::SetUp();
        gvLang = LANG_ENGLISH;
    }
    void TearDown() override {
        // Help windows are top-level and would be counted by help_windows() in a later test if
        // they stayed open.
        ShowHtmlHelp(nullptr, HH_CLOSE_ALL, nullptr);
        SimToolTest::TearDown();
    }

    // Which language item carries the check mark on a menu bar: 0..2, or -1 unless exactly one.
    static int marked(int bar) {
        int found = -1, count = 0;
        for (int code = 0; code < 3; ++code) {
            int on = 0;
            // Items 12, 13 and 14 stand for the languages 0, 1 and 2 on both bars.
            GetMenuBarAttribute(bar, 12 + code, ATTR_CHECKED, &on);
            // The comma keeps both assignments under the if. Marks on 12 and 14 give found = 2 but
            // count = 2, hence -1.
            if (on) found = code, ++count;
        }
        return count == 1 ? found : -1;
    }
    static int charset(int panel) {
        int c = -1;
        GetPanelAttribute(panel, ATTR_CHARSET, &c);
        return c;
    }
    static std::string family(int panel) {
        // Qt gives the family asked for, not the one the system put in its place, so the font
        // comparisons hold on a machine without the CJK fonts.
        return UiPanelWidget(panel)->font().family().toStdString();
    }
    static std::string item(int bar, int number) {
        std::string s;
        GetMenuBarAttribute(bar, number, ATTR_ITEM_NAME, &s);
        return s;
    }
    // Every text the communication panel shows, with the font it is shown in.
    static std::vector<std::string> commu_texts() {
        QWidget* root = UiPanelWidget(gvCommu);
        // Title and font come first, then labels, then buttons; with the same widgets the order is
        // the same each time, so two lists can be compared with ==.
        std::vector<std::string> texts = {root->windowTitle().toStdString(),
                                          root->font().toString().toStdString()};
        for (QLabel* l : root->findChildren<QLabel*>()) texts.push_back(l->text().toStdString());
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            texts.push_back(b->text().toStdString());
        return texts;
    }
    // The help windows showing now.
    static std::vector<QTextBrowser*> help_windows() {
        std::vector<QTextBrowser*> shown;
        // The list of top-level widgets includes hidden ones, so visibility is tested as well as
        // the type.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->isVisible()) shown.push_back(b);
        return shown;
    }
};

struct StartCase {
    const char* file;  // content of "Lang_type.txt"; nullptr: no file
    int code;          // language the program comes up in
    // The text both menu bars must give the item that starts PV reading.
    const char* readStart;
};

// GoogleTest finds this overload by the argument's type and names a failing case with it, instead
// of printing the struct's bytes.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << (c.file ? std::string("Lang_type.txt \"") + c.file + "\"" : "no Lang_type.txt");
}

class LangAtStart : public LangTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LangAtStart, ComesUpInTheSavedLanguageOrEnglish) {
    // The file has to be there before start(), which reads it.
    if (GetParam().file) wd_.write("Lang_type.txt", GetParam().file);
    start();
    const int code = GetParam().code;
    EXPECT_EQ(gvLang, code);
    EXPECT_EQ(marked(gvMenu_PVM), code);
    EXPECT_EQ(marked(gvMenu_CFG), code);
    // Indexed by language code; the cases below use only 0..2, so the index stays inside the
    // array.
    const int sets[] = {VAL_DEFAULT_CHARSET, VAL_BIG5_CHARSET, VAL_GB2312_CHARSET};
    EXPECT_EQ(charset(gvZKL_PVM), sets[code]);
    EXPECT_EQ(charset(gvZKL_CFG), sets[code]);
    EXPECT_EQ(charset(gvCommu), VAL_DEFAULT_CHARSET);
    EXPECT_EQ(item(gvMenu_PVM, PVM_MENU_READ_START), GetParam().readStart);
    EXPECT_EQ(item(gvMenu_CFG, CFG_MENU_READ_START), GetParam().readStart);
    // Start-up reads the file; it never writes it.
    EXPECT_EQ(wd_.exists("Lang_type.txt"), GetParam().file != nullptr);
    if (GetParam().file) {
        EXPECT_EQ(wd_.read("Lang_type.txt"), GetParam().file);
    }
}

// No file, each Chinese code, then contents that must fall back to English: a number above the
// range, one below it, a word and an empty file.
INSTANTIATE_TEST_SUITE_P(Files, LangAtStart,
                         ::testing::Values(StartCase{nullptr, 0, "Read PV (Start)"},
                                           StartCase{"2", 2, "读PV (开始)"},
                                           StartCase{"1", 1, "讀PV (開始)"},
                                           StartCase{"7", 0, "Read PV (Start)"},
                                           StartCase{"-1", 0, "Read PV (Start)"},
                                           StartCase{"Chinese", 0, "Read PV (Start)"},
                                           StartCase{"", 0, "Read PV (Start)"}));

class LangSwitch : public LangTest, public ::testing::WithParamInterface<int> {
  protected:
    // The parameter picks the bar the commands go through; the checks look at both bars whichever
    // it is.
    int bar() const { return GetParam() == 0 ? gvMenu_PVM : gvMenu_CFG; }
};

// Either menu bar switches the whole tool, moves the marks on both, and the next start comes
// up in the language chosen.
TEST_P(LangSwitch, FromEitherMenuBarMovesTheMarksOnBothAndIsSaved) {
    start();
    // Taken before the first switch, as the measure that the communication panel must still match
    // after each later one.
    const std::vector<std::string> commu = commu_texts();

    // The PV monitor's item numbers are used on either bar, so the language items must have the
    // same numbers on both.
    CallMenuCallback(bar(), PVM_MENU_TRAD_CHINESE);
    EXPECT_EQ(gvLang, 1);
    EXPECT_EQ(marked(gvMenu_PVM), 1);
    EXPECT_EQ(marked(gvMenu_CFG), 1);
    EXPECT_EQ(wd_.read("Lang_type.txt"), "1");
    EXPECT_EQ(charset(gvZKL_PVM), VAL_BIG5_CHARSET);
    EXPECT_EQ(family(gvZKL_CFG), "Noto Sans CJK TC");
    // Menus open as windows of their own and take the font themselves.
    for (QMenu* m : UiPanelWidget(gvZKL_PVM)->findChildren<QMenu*>())
        EXPECT_EQ(m->font().family().toStdString(), "Noto Sans CJK TC");
    EXPECT_EQ(item(gvMenu_PVM, PVM_MENU_READ_START), "讀PV (開始)");

    CallMenuCallback(bar(), PVM_MENU_SIMP_CHINESE);
    EXPECT_EQ(marked(gvMenu_PVM), 2);
    EXPECT_EQ(marked(gvMenu_CFG), 2);
    EXPECT_EQ(wd_.read("Lang_type.txt"), "2");
    EXPECT_EQ(family(gvZKL_PVM), "Noto Sans CJK SC");
    EXPECT_EQ(commu_texts(), commu);
    EXPECT_EQ(charset(gvCommu), VAL_DEFAULT_CHARSET);

    // Overwrites the language in memory, so the 2 expected after Lang_initial can only have come
    // from the file.
    gvLang = LANG_ENGLISH;
    Lang_initial();  // as the next start does
    EXPECT_EQ(gvLang, 2);
    EXPECT_EQ(marked(gvMenu_CFG), 2);

    // The communication panel never changes its font, so its family tells what the configuration
    // panel must return to in English.
    const std::string before = family(gvCommu);
    CallMenuCallback(bar(), PVM_MENU_ENGLISH);
    EXPECT_EQ(marked(gvMenu_PVM), 0);
    EXPECT_EQ(wd_.read("Lang_type.txt"), "0");
    EXPECT_EQ(charset(gvZKL_CFG), VAL_DEFAULT_CHARSET);
    EXPECT_EQ(family(gvZKL_CFG), before);
    EXPECT_EQ(item(gvMenu_CFG, CFG_MENU_READ_START), "Read PV (Start)");
    EXPECT_EQ(commu_texts(), commu);
}

// The language in force: nothing changes and the file is not written.
TEST_P(LangSwitch, TheLanguageInForceChangesNothing) {
    start();
    // Without a file the tool starts in English, so this picks the language already in force and
    // must not create the file.
    CallMenuCallback(bar(), PVM_MENU_ENGLISH);
    EXPECT_FALSE(wd_.exists("Lang_type.txt"));
    EXPECT_EQ(marked(gvMenu_PVM), 0);

    CallMenuCallback(gvMenu_PVM, PVM_MENU_SIMP_CHINESE);
    // Replaces the saved code with a marker: if choosing the same language again saved anything,
    // "kept" would be gone.
    wd_.write("Lang_type.txt", "kept");
    // A status text in Chinese, put in by hand, to see whether a switch of language rewrites it.
    SetCtrlVal(gvCFG, CFG_PAGE_STATUS, "读取正确");
    CallMenuCallback(bar(), PVM_MENU_SIMP_CHINESE);
    EXPECT_EQ(wd_.read("Lang_type.txt"), "kept");
    EXPECT_EQ(marked(gvMenu_CFG), 2);
    // Going back to English leaves a status text already shown as it is.
    CallMenuCallback(bar(), PVM_MENU_ENGLISH);
    EXPECT_EQ(text(gvCFG, CFG_PAGE_STATUS), "读取正确");
}

INSTANTIATE_TEST_SUITE_P(Bars, LangSwitch, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             // Names the two runs by their menu bar instead of by index.
                             return std::string(i.param == 0 ? "PvMonitor" : "Configuration");
                         });

TEST_F(LangTest, HelpOpensTheTopicOfTheLanguageAndClosesEarlierWindows) {
    start();
    // Both sides of the path comparison are made canonical, so a work folder reached through a
    // symbolic link still matches. A page that does not exist gives an empty path and fails.
    const std::string help =
        QFileInfo(QString::fromStdString(wd_.root() + "/help")).canonicalFilePath().toStdString();
    // Both Chinese languages share one help file and title. English comes again at the end to show
    // that the way back works too.
    struct {
        int item;
        const char* file;
        const char* title;
    } cases[] = {{PVM_MENU_ENGLISH, "ZKL Help EN.chm", "ZKL Configuration"},
                 {PVM_MENU_TRAD_CHINESE, "ZKL Help CH.chm", "ZKL Configuration 說明"},
                 {PVM_MENU_SIMP_CHINESE, "ZKL Help CH.chm", "ZKL Configuration 說明"},
                 {PVM_MENU_ENGLISH, "ZKL Help EN.chm", "ZKL Configuration"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The language is switched on one bar and help opened from the other, so the choice has to
        // hold for the whole tool.
        CallMenuCallback(gvMenu_PVM, c.item);
        CallMenuCallback(gvMenu_CFG, CFG_MENU_CONTENTS);
        const auto shown = help_windows();
        // Exactly one window in each round means the window of the round before was closed.
        ASSERT_EQ(shown.size(), 1u);
        const QString page = shown[0]->source().toLocalFile();
        EXPECT_EQ(QFileInfo(page).canonicalFilePath().toStdString(),
                  help + "/" + c.file + "/ZKL Configuration.html");
        EXPECT_EQ(shown[0]->windowTitle().toStdString(), c.title);
        EXPECT_GT(shown[0]->toPlainText().size(), 2000);  // a real page, not the not-found note
    }
}

TEST_F(
    LangTest,
    ReadPvItemsRunThePvTimerWithTheSwitchAndTheCommunicationItemLeavesThePanelAsItsCloseBoxDoes) {
    start();
    // Starts from -1, so a value that was not read matches neither the 0 nor the 1 expected.
    auto timer_on = [] {
        int on = -1;
        GetCtrlAttribute(gvZKL_CFG, CFG_PVTIMER, ATTR_ENABLED, &on);
        return on;
    };
    auto checked = [](int item) {
        int on = -1;
        GetMenuBarAttribute(gvMenu_CFG, item, ATTR_CHECKED, &on);
        return on;
    };
    // Four things must move together: the mark on Start, none on Stop, the value at index 0 and
    // the timer. Here they become 1, 0, 1 and 1.
    CallMenuCallback(gvMenu_CFG, CFG_MENU_READ_START);
    EXPECT_EQ(checked(CFG_MENU_READ_START), 1);
    EXPECT_EQ(checked(CFG_MENU_READ_STOP), 0);
    EXPECT_EQ(Get_int_Value(0), 1);
    EXPECT_EQ(timer_on(), 1);

    DisplayPanel(gvZKL_CFG);
    // Reading is still on here, so this shows that leaving the panel also stops it: timer and
    // value go to 0 and the mark moves to Stop.
    CallMenuCallback(gvMenu_CFG, CFG_MENU_COMMU);
    EXPECT_TRUE(PanelIsVisible(gvCommu));
    EXPECT_FALSE(PanelIsVisible(gvZKL_CFG));
    EXPECT_EQ(timer_on(), 0);
    EXPECT_EQ(Get_int_Value(0), 0);
    EXPECT_EQ(checked(CFG_MENU_READ_STOP), 1);

    // Turned on again first, or the Stop item would have nothing left to change.
    CallMenuCallback(gvMenu_CFG, CFG_MENU_READ_START);
    EXPECT_EQ(timer_on(), 1);
    CallMenuCallback(gvMenu_CFG, CFG_MENU_READ_STOP);
    EXPECT_EQ(checked(CFG_MENU_READ_START), 0);
    EXPECT_EQ(checked(CFG_MENU_READ_STOP), 1);
    EXPECT_EQ(Get_int_Value(0), 0);
    EXPECT_EQ(timer_on(), 0);
}

TEST_F(LangTest, ExitOnTheConfigurationPanelEndsTheProgram) {
    start();
    CallMenuCallback(gvMenu_CFG, CFG_MENU_EXIT);
    // Lets anything the command left in the event queue be handled before the flag is looked at.
    ProcessSystemEvents();
    EXPECT_EQ(gQuit, 1);
    // With gQuit already set the loop has to return at once; if it kept running, the test would
    // hang here.
    EXPECT_EQ(Run_Event_Loop(), 0);
}

std::string gvPopup;  // title and text of the last message box
void keep_popup(const std::string& title, const std::string& text) {
    gvPopup = title + "\n" + text;
}

// "Help / About": the version and the folders of this run, under a name in each language; the
// items the registry numbers keep their numbers.
TEST_F(LangTest, AboutNamesTheFoldersOfThisRunInEveryLanguage) {
    start();
    UiSetPopupHandler(keep_popup);
    // The box must name real paths, so the expected root is made canonical as well.
    const std::string root =
        QFileInfo(QString::fromStdString(wd_.root())).canonicalFilePath().toStdString();
    const char* names[] = {"About", "關於", "关于"};
    // Begins with 1 because the tool starts in 0, so each round is a true switch, and ends in
    // English for the two checks after the loop. Adding the code works because the language items
    // are numbered in a row.
    for (int code : {1, 2, 0}) {
        CallMenuCallback(gvMenu_PVM, PVM_MENU_ENGLISH + code);
        EXPECT_EQ(item(gvMenu_CFG, CFG_MENU_ABOUT), names[code]);
        // The expected text is the same in each round, so a box that did not appear would
        // otherwise pass with the text of the round before.
        gvPopup.clear();
        CallMenuCallback(gvMenu_CFG, CFG_MENU_ABOUT);
        // Only the menu item's name follows the language; the box itself stays in English.
        // ZKL_VERSION is joined to its neighbours by the compiler and so must be a string literal.
        EXPECT_EQ(gvPopup, "About ZKL Configuration\nZKL Configuration " ZKL_VERSION
                           "\n\nThe files of this run:\nSettings: " +
                               root + "/bin\nLogs: " + root + "/bin\nPV records: " + root +
                               "/Record\nPanels and help: " + root + "\n");
    }
    EXPECT_EQ(item(gvMenu_CFG, CFG_MENU_CONTENTS), "Contents");
    EXPECT_EQ(item(gvMenu_CFG, CFG_MENU_SIMP_CHINESE), "Simple Chinese");
}

}  // namespace
