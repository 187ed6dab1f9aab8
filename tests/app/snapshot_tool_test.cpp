// The Snapshot menu of the real tool against the simulated module: save, the compare window,
// a restore of ticked groups, another module's snapshot, and the menu in three languages.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "app/Menu.h"
#include "cfg/ZKL_CFG_panel.h"
#include "langs/langs_API_DB.h"
#include "langs/langs_snap.h"
#include "model/registers.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "platform/ui.h"
#include "platform/ui_test_access.h"
#include "snap/ZKL_SNAP.h"
#include "snap/ZKL_SNAP_panel.h"
#include "tests/app/sim_tool_fixture.h"
#include "tests/langs/lang_fixture.h"
#include "uart/UART_panel.h"

namespace {

std::string gvChosen;  // the file the stand-in chooser picks
int gvAnswer = 1;      // the stand-in question's answer
// Counts the questions since SetUp. Handlers that some tests install also use it as the number of
// the current question, to decide what to answer.
int gvAsked = 0;
// Questions and pop-ups both land here, so a check on it sees whichever came last.
std::string gvLastPopup;

int choose_file(const std::string&, int, std::string* path) {
    *path = gvChosen;
    return 1;
}
// 1 stands for Yes and 0 for No; the title is dropped, so checks on gvLastPopup see the message
// alone.
int answer(const std::string&, const std::string& message) {
    ++gvAsked;
    gvLastPopup = message;
    return gvAnswer;
}
void note_popup(const std::string&, const std::string& message) {
    gvLastPopup = message;
}

// Adds the connected state and the recording handlers to SimToolTest, with short ways to read the
// compare table and press the window's controls.
class SnapshotToolTest : public SimToolTest {
  protected:
    void SetUp() override {
        SimToolTest::SetUp();
        // Must follow the base SetUp, which installs a handler that discards pop-ups.
        UiSetPopupHandler(note_popup);
        UiSetFileHandler(choose_file);
        UiSetConfirmHandler(answer);
        gvAnswer = 1;
        gvAsked = 0;
        start();
        int result = 0;
        CallCtrlCallback(gvCommu, COMMU_CONNECT, EVENT_COMMIT, 0, 0, &result);
        // The PV monitor opening is the proof that the connection worked; the tests talk to the
        // module over that port.
        ASSERT_TRUE(PanelIsVisible(gvZKL_PVM));
    }
    static int rows() {
        // Starts at -1, a count no table has, so a call that leaves it unset cannot pass for an
        // empty table.
        int n = -1;
        GetTableRowCount(Snap_Panel(), SNAP_TABLE, &n);
        return n;
    }
    static std::string cell(int column, int row) {
        std::string s;
        // Column comes before row, and both count from 1: cell(1, 2) is the mark in the second
        // row.
        GetTableCellVal(Snap_Panel(), SNAP_TABLE, MakePoint(column, row), &s);
        return s;
    }
    static void commit(int control) {
        int result = 0;
        // Runs the control's callback as a user's commit does. A check box is first given its
        // value with SetCtrlVal, then committed here to make the window act on it.
        CallCtrlCallback(Snap_Panel(), control, EVENT_COMMIT, 0, 0, &result);
    }
};

TEST_F(SnapshotToolTest, SaveChangeCompareRestoreCompare) {
    gvChosen = wd_.bin() + "/bench.zkls";
    CallMenuCallback(gvMenu_PVM, SNAP_MENU_SAVE);
    ASSERT_TRUE(wd_.exists("bench.zkls")) << gvLastPopup;
    EXPECT_NE(gvLastPopup.find("Saved the module at address 1"), std::string::npos) << gvLastPopup;

    // Changed behind the tool's back after the save, so the file keeps 25.0, 5.0 and 100.0 and
    // exactly these three registers differ.
    module_->setReg(REG_PARAS(1) + 0, 300);     // SV of CH1: 30.0
    module_->setReg(REG_PARAS(2) + 7, 77);      // PB of CH2: 7.7
    module_->setReg(REG_ALARM(2) + 1, 0xFFF6);  // alarm 2's first value: -1.0
    // Opened from the other menu bar than the save, so both bars' Snapshot items are exercised.
    // The chooser hands back the file just saved.
    CallMenuCallback(gvMenu_CFG, SNAP_MENU_OPEN);
    ASSERT_GT(Snap_Panel(), 0);
    ASSERT_TRUE(PanelIsVisible(Snap_Panel()));
    EXPECT_EQ(text(Snap_Panel(), SNAP_SUMMARY), "3 of 192 registers differ");
    ASSERT_EQ(rows(), 3);
    // Columns are mark, group, name, address, snapshot value and module value. PB of CH2 is at 32
    // + 7 = 39; 0xFFF6 read as a signed 16-bit number is -10, shown with one decimal as -1.0.
    const std::string want[3][6] = {{"*", "ch1", "SV", "0", "25.0", "30.0"},
                                    {"*", "ch2", "PB", "39", "5.0", "7.7"},
                                    {"*", "alarms", "AL_VALUE1", "214", "100.0", "-1.0"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(cell(c + 1, r + 1), want[r][c]) << r << "," << c;
    // Every control has a name a screen reader says; the summary reads out its text.
    for (QWidget* w : UiPanelWidget(Snap_Panel())->findChildren<QWidget*>()) {
        // Only widgets carrying the "ctrl" property are checked; other child widgets are passed
        // over.
        if (w->property("ctrl").isValid()) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(UiControlObject(Snap_Panel(), SNAP_SUMMARY)->property("accessibleDescription"),
              QString("3 of 192 registers differ"));
    SetCtrlVal(Snap_Panel(), SNAP_DIFF_ONLY, 0);
    commit(SNAP_DIFF_ONLY);
    EXPECT_EQ(rows(), 192);
    EXPECT_EQ(cell(1, 2), "");  // same value: not marked

    // A restore asks first; "No" writes nothing.
    gvAnswer = 0;
    // Taken after the setReg calls above, so any growth from here comes from the restore.
    const size_t writes = module_->writes().size();
    commit(SNAP_RESTORE);
    // Exactly one also shows that saving, opening and comparing asked nothing.
    EXPECT_EQ(gvAsked, 1);
    EXPECT_EQ(module_->writes().size(), writes);
    gvAnswer = 1;
    commit(SNAP_RESTORE);
    // The question must name the target, and it is still the last message because the outcome goes
    // to the report field instead of a pop-up.
    EXPECT_NE(gvLastPopup.find("the module at address 1 on COM200"), std::string::npos);
    EXPECT_NE(text(Snap_Panel(), SNAP_REPORT).find("Restored: every chosen register"),
              std::string::npos)
        << text(Snap_Panel(), SNAP_REPORT);
    EXPECT_EQ(text(Snap_Panel(), SNAP_SUMMARY), "0 of 192 registers differ");
    // 1000 is the snapshot's 100.0 in tenths, back in place of 0xFFF6.
    EXPECT_EQ(module_->reg(REG_ALARM(2) + 1), 1000);
    // Undo takes the module back to what it held before the restore.
    CallMenuCallback(gvMenu_PVM, SNAP_MENU_UNDO);
    EXPECT_EQ(module_->reg(REG_PARAS(1) + 0), 300);
    EXPECT_EQ(module_->reg(REG_ALARM(2) + 1), 0xFFF6);
}

// A snapshot of another firmware goes in only once the user confirmed after seeing both.
TEST_F(SnapshotToolTest, OtherFirmwareAsksWithBothCodes) {
    Snapshot s;
    std::string why;
    ASSERT_EQ(Snapshot_read(SNAP_ALL, nullptr, &s, &why), SNAP_OK) << why;
    // Only the firmware code is altered; the simulated module reports 0x0A.
    s.fw = 0x0C;
    gvChosen = wd_.bin() + "/other.zkls";
    ASSERT_EQ(Snapshot_write_file(gvChosen, s, &why), 0);
    // Gives the restore something to write. The value still being 1234 at the end shows that the
    // refusal came before this register was touched.
    module_->setReg(REG_RANGE(3, 2), 1234);
    CallMenuCallback(gvMenu_PVM, SNAP_MENU_OPEN);
    EXPECT_NE(text(Snap_Panel(), SNAP_SUMMARY).find("firmware 0x0C"), std::string::npos);
    gvAnswer = 0;
    UiSetConfirmHandler([](const std::string& title, const std::string& m) {
        gvLastPopup = title + ": " + m;
        // The count is still 0 when the restore starts, so question 1 gets Yes and question 2,
        // about the firmware, gets No.
        return ++gvAsked == 1 ? 1 : 0;  // yes to the restore, no to the other firmware
    });
    commit(SNAP_RESTORE);
    EXPECT_NE(gvLastPopup.find("firmware 0x0C.\nThe module is of hardware 0x15, firmware 0x0A"),
              std::string::npos)
        << gvLastPopup;
    EXPECT_EQ(module_->reg(REG_RANGE(3, 2)), 1234);
    EXPECT_NE(text(Snap_Panel(), SNAP_REPORT).find("Refused"), std::string::npos);
}

TEST_F(SnapshotToolTest, MenuAfterTheOthersInEveryLanguage) {
    // Indexed by language code (0 English, 1 Traditional, 2 Simplified), then menu name, Undo item
    // and Close button.
    const char* const names[3][3] = {{"Snapshot", "Undo last write", "Close"},
                                     {"快照", "復原上次寫入", "關閉"},
                                     {"快照", "撤销上次写入", "关闭"}};
    gvChosen = wd_.bin() + "/lang.zkls";
    CallMenuCallback(gvMenu_PVM, SNAP_MENU_SAVE);
    CallMenuCallback(gvMenu_PVM, 12 + 1);  // the window opens in the language in force
    CallMenuCallback(gvMenu_PVM, SNAP_MENU_OPEN);
    ASSERT_GT(Snap_Panel(), 0);
    // English comes last, so the open window is also seen to change back from Chinese.
    for (int code : {1, 2, 0}) {
        CallMenuCallback(gvMenu_PVM, 12 + code);
        std::string close;
        GetCtrlAttribute(Snap_Panel(), SNAP_CLOSE, ATTR_LABEL_TEXT, &close);
        EXPECT_EQ(close, names[code][2]) << code;
        for (int bar : {gvMenu_PVM, gvMenu_CFG}) {
            std::string menu, item;
            GetMenuBarAttribute(bar, SNAP_MENU, ATTR_MENU_NAME, &menu);
            GetMenuBarAttribute(bar, SNAP_MENU_UNDO, ATTR_ITEM_NAME, &item);
            EXPECT_EQ(menu, names[code][0]) << code;
            EXPECT_EQ(item, names[code][1]) << code;
        }
    }
}

// A batch: the same snapshot into three modules one after another on the port, three CSV lines.
TEST_F(SnapshotToolTest, BatchOfThreeModulesGivesThreeLines) {
    Snapshot s;
    std::string why;
    ASSERT_EQ(Snapshot_read(SNAP_ALL, nullptr, &s, &why), SNAP_OK) << why;
    const std::string snap = wd_.bin() + "/bench.zkls";
    ASSERT_EQ(Snapshot_write_file(snap, s, &why), 0);
    // Static so that the captureless chooser can reach it, and filled by a separate assignment
    // because a static initialiser runs only once. The batch must ask for the snapshot first and
    // the CSV second; a third request would read an empty vector.
    static std::vector<std::string> files;
    files = {snap, wd_.bin() + "/batch.csv"};
    UiSetFileHandler([](const std::string&, int, std::string* path) {
        *path = files.front();
        files.erase(files.begin());
        return 1;
    });
    // Each Yes stands for the next module connected: another serial number, other settings.
    static zklsim::Module* m;
    // A borrowed pointer: module_ keeps the module alive for the whole batch.
    m = module_.get();
    UiSetConfirmHandler([](const std::string&, const std::string&) {
        // The fourth question gets No, which ends the batch. Any extra question in between would
        // use up a Yes and shift the serial numbers.
        if (++gvAsked > 3) return 0;
        m->setReg(REG_SN_SHOWN(1), static_cast<uint16_t>(1000 + gvAsked));
        m->setReg(REG_SN_SHOWN(1) + 1, 0);
        // Question n spoils SV of channel n and one range register, so each round has two
        // registers to restore: the 2 in its CSV line. The serials run from 1001 to 1003.
        m->setReg(REG_PARAS(gvAsked) + 0, 999);
        m->setReg(REG_RANGE(1, 0), 7);
        return 1;
    });
    CallMenuCallback(gvMenu_CFG, SNAP_MENU_BATCH);
    const std::string csv = wd_.read("batch.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')), Snapshot_batch_header());
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(csv.find("," + std::to_string(1000 + n) + ",0x15,0x0A," + snap + ",2,0,ok\n"),
                  std::string::npos)
            << csv;
    // One header line and three module lines.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    EXPECT_NE(gvLastPopup.find("3 modules, 0 failed"), std::string::npos) << gvLastPopup;
    // The mask keeps the low 16 bits, the form reg() returns; a raw value of -10 would compare as
    // 0xFFF6.
    EXPECT_EQ(module_->reg(REG_PARAS(3) + 0), s.find(REG_PARAS(3))->raw & 0xFFFF);
}

// Initialise parameters from its button asks first, then Undo from the menu brings every
// setting back.
TEST_F(SnapshotToolTest, InitialiseThenUndoFromTheMenu) {
    module_->setReg(REG_PARAS(1) + 0, 300);
    module_->setReg(REG_ALARM(3) + 2, 444);
    // Taken after the two changes, so Undo has to bring back these values and not merely the
    // defaults.
    Snapshot before;
    std::string why;
    ASSERT_EQ(Snapshot_read(SNAP_SETTINGS, nullptr, &before, &why), SNAP_OK) << why;
    int result = 0;
    CallCtrlCallback(gvOther, OTHER_INIT, EVENT_COMMIT, 0, 0, &result);
    EXPECT_NE(gvLastPopup.find("Initialise the parameters of the module at address 1 on COM200"),
              std::string::npos)
        << gvLastPopup;
    // The tick is delivered by hand, so the check below does not wait for the panel's timer.
    CallCtrlCallback(gvOther, OTHER_INIT_TIMER, EVENT_TIMER_TICK, 0, 0, &result);
    ASSERT_EQ(module_->writesTo(REG_INIT).size(), 1u);
    // Without a visible change here, the comparison at the end would pass even if Undo did
    // nothing.
    ASSERT_NE(module_->reg(REG_PARAS(1) + 0), 300);

    CallMenuCallback(gvMenu_CFG, SNAP_MENU_UNDO);
    // This test never opens the compare window, and the report arrives as a pop-up.
    EXPECT_NE(gvLastPopup.find("Restored: every chosen register"), std::string::npos)
        << gvLastPopup;
    Snapshot after;
    ASSERT_EQ(Snapshot_read(SNAP_SETTINGS, nullptr, &after, &why), SNAP_OK) << why;
    // Starts at -1 so that a count never filled in cannot pass for "nothing differs".
    int differ = -1;
    Snapshot_compare(before, after, SNAP_ALL, &differ);
    EXPECT_EQ(differ, 0);
}

// Each kind of message in each language on the real panels: the save pop-up, the compare
// summary and its group column, the restore question and report, the Initialise question. The
// Chinese ones differ from the English and have their Big5 / GB2312 bytes; numbers, register
// mnemonics and paths stay as they are.
TEST_F(SnapshotToolTest, MessagesInEveryLanguage) {
    // Filled in the first round, so code 0 must stay first. The later rounds compare by position,
    // which needs every round to push its messages in the same order.
    std::vector<std::string> english;
    for (int code : {0, 1, 2}) {
        SCOPED_TRACE(code);
        CallMenuCallback(gvMenu_PVM, LANG_ITEM_FIRST + code);
        const std::string module = Lang_snap(LANG_SN_MODULE, code, {"1", "200"});
        const std::string alarms = Lang_snap(LANG_SN_GROUP_FIRST + int{SNAP_ALARMS}, code);
        std::vector<std::string> said;
        gvChosen = wd_.bin() + "/lang" + std::to_string(code) + ".zkls";
        CallMenuCallback(gvMenu_PVM, SNAP_MENU_SAVE);
        said.push_back(gvLastPopup);
        EXPECT_EQ(gvLastPopup, Lang_snap(LANG_SN_SAVED, code, {module, gvChosen}));

        // Set after the save, so one register differs. The restore below puts the saved value
        // back, and the next round starts from a clean match.
        module_->setReg(REG_ALARM(2) + 1, 0xFFF0 + code);
        CallMenuCallback(gvMenu_PVM, SNAP_MENU_OPEN);
        ASSERT_GT(Snap_Panel(), 0);
        said.push_back(text(Snap_Panel(), SNAP_SUMMARY));
        EXPECT_EQ(said.back(), Lang_snap(LANG_SN_SUMMARY, code, {"1", "192"}));
        ASSERT_EQ(rows(), 1);
        EXPECT_EQ(cell(2, 1), alarms);
        EXPECT_EQ(cell(3, 1), "AL_VALUE1");

        // Ticks the alarms group alone; the boxes' ids run on from SNAP_CHK_FIRST in group order.
        // The question can then be compared whole, with a single group name in it.
        for (int k = SNAP_CHK_FIRST; k <= SNAP_CHK_LINE; ++k)
            SetCtrlVal(Snap_Panel(), k, k == SNAP_CHK_FIRST + int{SNAP_ALARMS} ? 1 : 0);
        commit(SNAP_RESTORE);
        said.push_back(gvLastPopup);
        EXPECT_EQ(gvLastPopup,
                  Lang_snap(LANG_SN_RESTORE_QUESTION, code, {alarms, gvChosen, module}));
        said.push_back(text(Snap_Panel(), SNAP_REPORT));
        // rfind from position 0 tests the beginning only, since counts and a path may follow the
        // opening sentence.
        EXPECT_EQ(said.back().rfind(Lang_snap(LANG_SN_REP_OK, code), 0), 0u) << said.back();
        EXPECT_EQ(text(Snap_Panel(), SNAP_SUMMARY), Lang_snap(LANG_SN_SUMMARY, code, {"0", "192"}));

        gvAnswer = 0;  // asked, and no initialisation
        int result = 0;
        CallCtrlCallback(gvOther, OTHER_INIT, EVENT_COMMIT, 0, 0, &result);
        said.push_back(gvLastPopup);
        EXPECT_EQ(gvLastPopup, Lang_snap(LANG_SN_INIT_QUESTION, code, {module}));
        // Back to Yes, or the next round's restore would be declined.
        gvAnswer = 1;

        if (code == 0) english = said;
        for (size_t i = 0; code != 0 && i < said.size(); ++i) {
            EXPECT_NE(said[i], english[i]);
            // An empty result from Encode counts as text the code page cannot hold.
            EXPECT_FALSE(Encode(said[i], code == 1 ? "BIG5" : "GB2312").empty()) << said[i];
        }
    }
    EXPECT_TRUE(module_->writesTo(REG_INIT).empty());
    EXPECT_EQ(english[1], "1 of 192 registers differ");
    // The window's texts follow a change of language at once.
    CallMenuCallback(gvMenu_PVM, LANG_ITEM_FIRST + 1);
    // The loop ended in Simplified, and the window was not reopened. Traditional puts the total
    // first, so the arguments {"0", "192"} appear in reverse order.
    EXPECT_EQ(text(Snap_Panel(), SNAP_SUMMARY), "192 個暫存器中有 0 個不同");
    EXPECT_EQ(text(Snap_Panel(), SNAP_REPORT).rfind("已還原：", 0), 0u);
    EXPECT_EQ(text(Snap_Panel(), SNAP_FILE).rfind("檔案：", 0), 0u);
}

// The window's report in English is the companion's, line for line, for every kind of outcome;
// in Chinese the register names, numbers and paths stay.
TEST(SnapReportText, EnglishIsTheCompanionsAndChineseKeepsNamesAndNumbers) {
    // Success with a history file: the report needs only the sizes of the two lists, so blank
    // entries will do.
    SnapRestoreReport ok;
    ok.result = SNAP_OK;
    ok.history_path = "/h/000001-x.zkls";
    ok.written.resize(3);
    ok.unchanged.resize(2);
    // A restore that stopped at 214, leaving 215 and 216 unwritten; has_failed goes with the
    // filled-in register.
    SnapRestoreReport stopped;
    stopped.result = SNAP_E_WRITE;
    stopped.why = "no answer";
    stopped.has_failed = true;
    stopped.failed = SnapReg{.group = SNAP_ALARMS, .address = 214, .name = "AL_VALUE1"};
    stopped.not_written = {SnapReg{.address = 215}, SnapReg{.address = 216}};
    SnapRestoreReport not_taken;
    not_taken.result = SNAP_E_NOT_TAKEN;
    // A register that was written but read back otherwise: shown_a is the value sent, shown_b the
    // one read back.
    SnapDiff d;
    d.group = SNAP_CH2;
    d.address = 39;
    d.name = "PB";
    d.shown_a = "7.7";
    d.shown_b = "5.0";
    not_taken.not_taken = {d};
    // These outcomes carry a result code and nothing else, so their texts must also work with
    // empty fields.
    SnapRestoreReport other, cancelled, read;
    other.result = SNAP_E_OTHER_MODULE;
    cancelled.result = SNAP_CANCELLED;
    read.result = SNAP_E_READ;
    for (const SnapRestoreReport* r : {&ok, &stopped, &not_taken, &other, &cancelled, &read}) {
        const std::string en = Snap_Report_Text(*r, 0);
        // Ties the window's English to the shared report function, so a change of wording in one
        // alone fails here.
        EXPECT_EQ(en, Snapshot_report_text(*r));
        for (int code : {1, 2}) {
            const std::string zh = Snap_Report_Text(*r, code);
            EXPECT_NE(zh, en);
            EXPECT_FALSE(Encode(zh, code == 1 ? "BIG5" : "GB2312").empty()) << zh;
        }
    }
    const std::string zh = Snap_Report_Text(stopped, 1);
    // The space before 215 checks that the addresses not written stay a spaced list.
    for (const char* kept : {"AL_VALUE1", "214", " 215 216", "no answer"})
        EXPECT_NE(zh.find(kept), std::string::npos) << kept << "\n" << zh;
    EXPECT_NE(Snap_Report_Text(not_taken, 2).find("CH2 39 PB：写入 7.7，读回 5.0"),
              std::string::npos)
        << Snap_Report_Text(not_taken, 2);
}

}  // namespace
