// The snapshot window: a snapshot file against the module (or a second file), differing rows
// marked, and a restore of the ticked groups with its report.
#include "snap/ZKL_SNAP.h"

#include <string>
#include <vector>

#include "langs/langs_snap.h"
#include "modbus/Modbus.h"
#include "model/line_codes.h"
#include "model/panels.h"
#include "model/shared.h"
#include "model/snapshot.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"
#include "snap/ZKL_SNAP_internal.h"
#include "snap/ZKL_SNAP_panel.h"

// Compares the snapshot in gvSnap_File with the one in gvSnap_Other, shows the differing registers
// in a table and writes chosen groups back to the module. The two snapshots, the second file's
// path and the window handle are globals shared by the control callbacks, and Compare, Restore and
// the differences box do nothing until gvSnap_Have_File is set. Both Compare and Restore end by
// reading the module into gvSnap_Other and redrawing the table from it. The window's texts follow
// gvSnap_Lang, while the message and question frames follow gvLang. The panel must be loaded
// before the table or report is filled, since both write through gvSnap.
int gvSnap = 0;                   // the window, 0 until a menu item opens it
Snapshot gvSnap_File;             // the snapshot the window compares and restores
std::string gvSnap_Path;          // its file
Snapshot gvSnap_Other;            // what it is compared with: the module's read or a second file
std::string gvSnap_Other_Path;    // the second file; "" for the module
bool gvSnap_Have_File = false;    // a snapshot is open in the window
int gvSnap_Lang = 0;              // the language the window's texts are in
SnapRestoreReport gvSnap_Report;  // the last restore's record, told again in a new language
bool gvSnap_Have_Report = false;  // the window shows it

namespace {

// The window's labels by control number: their texts are langs/langs_snap.h's.
struct SnapLabel {
    int control;
    int meaning;
};
const SnapLabel kLabels[] = {
    {SNAP_DIFF_ONLY, LANG_SN_DIFF_ONLY},     {SNAP_COMPARE, LANG_SN_COMPARE},
    {SNAP_RESTORE, LANG_SN_RESTORE},         {SNAP_CLOSE, LANG_SN_CLOSE},
    {SNAP_RESTORE_BOX, LANG_SN_RESTORE_BOX},
};
// Indexed by the language code, so its order must match codes 0 to 2, the range
// Snap_Window_Language lets through.
const int kCharsets[3] = {VAL_DEFAULT_CHARSET, VAL_BIG5_CHARSET, VAL_GB2312_CHARSET};

}  // namespace

// Keeps the code even while no window exists, so that Snap_Open_Window can apply it after loading
// the panel. A code outside 0..2 changes nothing.
void Snap_Window_Language(int code) {
    if (code < 0 || code > 2) return;
    gvSnap_Lang = code;
    if (gvSnap <= 0) return;
    SetPanelCharacterSet(gvSnap, kCharsets[code]);
    SetPanelAttribute(gvSnap, ATTR_TITLE, Lang_snap_text(LANG_SN_WINDOW_TITLE, code));
    for (const SnapLabel& l : kLabels)
        SetCtrlAttribute(gvSnap, l.control, ATTR_LABEL_TEXT, Lang_snap_text(l.meaning, code));
    // Relies on the checkbox control numbers and their text numbers both being consecutive and in
    // the same order.
    for (int k = 0; k <= SNAP_CHK_LINE - SNAP_CHK_FIRST; ++k)
        SetCtrlAttribute(gvSnap, SNAP_CHK_FIRST + k, ATTR_LABEL_TEXT,
                         Lang_snap_text(LANG_SN_CHECK_FIRST + k, code));
    // Titles columns 2 to 6. Column 6 gets the module's heading here, and Snap_Fill_Table below
    // replaces it when a second file is compared, so the refill has to come after this loop.
    for (int c = 0; c < 5; ++c)
        SetTableColumnTitle(gvSnap, SNAP_TABLE, c + 2,
                            Lang_snap_text(LANG_SN_COLUMN_FIRST + c, code));
    // The summary, the file line, the group column and the report follow too.
    if (gvSnap_Have_File) Snap_Fill_Table();
    if (gvSnap_Have_Report)
        SetCtrlVal(gvSnap, SNAP_REPORT, Snap_Report_Text(gvSnap_Report, code).c_str());
}

namespace {

constexpr int kColumns = 6;
constexpr int kDiffColour = 0xFFE0A0;
constexpr int kSameColour = 0xFFFFFF;

// Turns the ticks into a group mask: the k-th checkbox stands for group SNAP_CH1 + k, so
// checkboxes and groups must keep the same order.
int restore_mask(void) {
    int mask = 0;
    for (int k = 0; k <= SNAP_CHK_LINE - SNAP_CHK_FIRST; ++k) {
        int on = 0;
        GetCtrlVal(gvSnap, SNAP_CHK_FIRST + k, &on);
        if (on) mask |= SNAP_BIT(SNAP_CH1 + k);
    }
    return mask;
}

// The port follows a new line setting as the Alarm & Commu. page makes it: the communication
// panel's rings, then its open button.
int reopen_line(int code) {
    int baud = 0, framing = 0;
    if (Line_code_rings(code, &baud, &framing) < 0) return -1;
    SetCtrlVal(gvCommu, COMMU_SHARED_BAUD, baud);
    SetCtrlVal(gvCommu, COMMU_SHARED_FRAMING, framing);
    int result = 0;
    CallCtrlCallback(gvCommu, COMMU_SHARED_OPEN, EVENT_COMMIT, 0, 0, &result);
    // Set after the open callback has run, so the address control ends up showing gvID whatever
    // the callback left in it.
    SetCtrlVal(gvCommu, COMMU_SHARED_ADDR, gvID);
    return 0;
}

// Only the low byte is shown, always as two digits: 0x0A gives "0A", and -1 gives "FF".
std::string hex(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", code & 0xFF);
    return text;
}

std::string codes(int hw, int fw) {
    return Lang_snap(LANG_SN_CODES, gvSnap_Lang, {hex(hw), hex(fw)});
}

}  // namespace

std::string Snap_Module_Text(int lang) {
    return Lang_snap(LANG_SN_MODULE, lang, {std::to_string(gvID), std::to_string(gvCOM)});
}

std::string Snap_Group_Text(int group) {
    return group >= 0 && group < SNAP_GROUPS ? Lang_snap(LANG_SN_GROUP_FIRST + group, gvSnap_Lang)
                                             : std::string();
}

void Snap_Message(int meaning, std::initializer_list<std::string> words) {
    MessagePopup(Lang_snap_text(LANG_SN_TITLE, gvLang), Lang_snap(meaning, gvLang, words).c_str());
}

// Wraps the work in a progress popup and passes its result through unchanged. The work reports
// through the callback it is given, which returns true when ProgressPopupStep returns non-zero.
int Snap_Progress_Run(int title, const std::function<int(const SnapProgress&)>& work) {
    const char* text = Lang_snap_text(title, gvLang);
    ProgressPopupBegin(text, text);
    const int r = work([](int done, int total) { return ProgressPopupStep(done, total) != 0; });
    ProgressPopupEnd();
    return r;
}

// Loads the panel once and returns the same handle afterwards. A failed load leaves gvSnap at 0,
// so the next call tries again. The panel is not displayed here; Snap_Show does that.
int Snap_Open_Window(void) {
    if (gvSnap > 0) return gvSnap;
    const std::string path = Program_File_Path("ui/ZKL_SNAP.uir");
    const int handle = LoadPanel(0, path.c_str(), 1);
    if (handle < 0) {
        Snap_Message(LANG_SN_NO_PANEL, {path, UiLastErrorText()});
        return handle;
    }
    // Must be set before the language call, which returns early without a window.
    gvSnap = handle;
    Snap_Window_Language(gvSnap_Lang);
    return gvSnap;
}

void Snap_Fill_Table(void) {
    int diff_only = 1;
    GetCtrlVal(gvSnap, SNAP_DIFF_ONLY, &diff_only);
    int count = 0;
    const std::vector<SnapDiff> rows =
        Snapshot_compare(gvSnap_File, gvSnap_Other, SNAP_ALL, &count);
    // Points into rows, which therefore has to stay unchanged until the table is filled.
    std::vector<const SnapDiff*> shown;
    for (const SnapDiff& d : rows)
        if (d.differs || !diff_only) shown.push_back(&d);
    SetTableRowCount(gvSnap, SNAP_TABLE, static_cast<int>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        const SnapDiff& d = *shown[i];
        const int row = static_cast<int>(i) + 1;
        // A register missing from one side shows "-" there instead of a value.
        const std::string cells[kColumns] = {
            d.differs ? "*" : "",      Snap_Group_Text(d.group), d.name,
            std::to_string(d.address), d.in_a ? d.shown_a : "-", d.in_b ? d.shown_b : "-"};
        for (int c = 0; c < kColumns; ++c) {
            SetTableCellVal(gvSnap, SNAP_TABLE, MakePoint(c + 1, row), cells[c].c_str());
            // The plain colour is set explicitly too, because a row that held a difference may
            // hold an equal register after a refill.
            SetTableCellAttribute(gvSnap, SNAP_TABLE, MakePoint(c + 1, row), ATTR_TEXT_BGCOLOR,
                                  d.differs ? kDiffColour : kSameColour);
        }
    }
    // Counts come from the whole comparison, not the filtered list: with 40 registers compared and
    // 3 differing, hiding the equal ones shortens the table but leaves the total at 40.
    std::string summary = Lang_snap(LANG_SN_SUMMARY, gvSnap_Lang,
                                    {std::to_string(count), std::to_string(rows.size())});
    if (gvSnap_File.hw != gvSnap_Other.hw || gvSnap_File.fw != gvSnap_Other.fw)
        summary += Lang_snap(
            gvSnap_Other_Path.empty() ? LANG_SN_SUMMARY_MODULE : LANG_SN_SUMMARY_OTHER, gvSnap_Lang,
            {codes(gvSnap_File.hw, gvSnap_File.fw), codes(gvSnap_Other.hw, gvSnap_Other.fw)});
    SetCtrlVal(gvSnap, SNAP_SUMMARY, summary.c_str());
    const std::string file =
        Lang_snap(LANG_SN_FILE_LINE, gvSnap_Lang,
                  {gvSnap_Path, gvSnap_File.saved,
                   gvSnap_Other_Path.empty() ? Snap_Module_Text(gvSnap_Lang) : gvSnap_Other_Path});
    SetCtrlVal(gvSnap, SNAP_FILE, file.c_str());
    SetTableColumnTitle(
        gvSnap, SNAP_TABLE, kColumns,
        Lang_snap_text(LANG_SN_COLUMN_FIRST + (gvSnap_Other_Path.empty() ? 4 : 5), gvSnap_Lang));
}

// Reads only the groups the file holds, so the comparison is not filled with registers it never
// saved. Tells the user about a cancel or failure itself and then returns -1, so callers need only
// test for SNAP_OK.
int Snap_Read_Module(void) {
    std::string why;
    const int r = Snap_Progress_Run(LANG_SN_READING, [&](const SnapProgress& p) {
        return Snapshot_read(gvSnap_File.groups, p, &gvSnap_Other, &why);
    });
    if (r == SNAP_OK) return r;
    if (r == SNAP_CANCELLED)
        Snap_Message(LANG_SN_READ_CANCELLED);
    else
        Snap_Message(LANG_SN_CANNOT_READ, {Snap_Module_Text(gvLang), why});
    return -1;
}

void Snap_Show(void) {
    Snap_Fill_Table();
    SetCtrlVal(gvSnap, SNAP_REPORT, "");
    // Cleared with the text, otherwise a language change would bring the previous restore's report
    // back.
    gvSnap_Have_Report = false;
    DisplayPanel(gvSnap);
}

int Snap_Panel_F(int panel, int event, void*, int, int) {
    // Hiding keeps the handle and contents valid for the next Snap_Open_Window.
    if (event == EVENT_CLOSE) HidePanel(panel);
    return 0;
}

int Snap_Close_F(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) HidePanel(gvSnap);
    return 0;
}

int Snap_Diff_Only_F(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT && gvSnap_Have_File) Snap_Fill_Table();
    return 0;
}

int Snap_Compare_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT || !gvSnap_Have_File) return 0;
    gvSnap_Other_Path.clear();
    if (Snap_Read_Module() == SNAP_OK) Snap_Fill_Table();
    return 0;
}

// Tries the restore without permission for a different module first. If that returns
// SNAP_E_OTHER_MODULE, it shows both sets of codes, the module's taken from rep, and repeats the
// whole restore only after a yes. A refusal returns SNAP_E_OTHER_MODULE. rep must not be null.
int Snap_Restore_Run(const Snapshot& file, int mask, const std::string& history,
                     SnapRestoreReport* rep) {
    SnapRestoreOptions o;
    o.mask = mask;
    o.history = history;
    o.reopen_line = reopen_line;
    int r = Snap_Progress_Run(LANG_SN_RESTORING, [&](const SnapProgress& p) {
        // Set inside the lambda because the progress callback exists only while Snap_Progress_Run
        // is running.
        o.progress = p;
        return Snapshot_restore(file, o, rep);
    });
    if (r == SNAP_E_OTHER_MODULE) {
        const std::string question =
            Lang_snap(LANG_SN_OTHER_QUESTION, gvLang,
                      {codes(file.hw, file.fw), codes(rep->module_hw, rep->module_fw)});
        if (ConfirmPopup(Lang_snap_text(LANG_SN_OTHER_TITLE, gvLang), question.c_str()) != 1)
            return r;
        o.other_module_ok = true;
        r = Snap_Progress_Run(LANG_SN_RESTORING, [&](const SnapProgress& p) {
            o.progress = p;
            return Snapshot_restore(file, o, rep);
        });
    }
    return r;
}

int Snap_Restore_F(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT || !gvSnap_Have_File) return 0;
    // Drops ticked groups the file does not hold: ticks 101 in binary against file groups 011
    // leave 001. If nothing remains, the user is asked to tick a group.
    const int mask = restore_mask() & gvSnap_File.groups;
    if (mask == 0) {
        Snap_Message(LANG_SN_TICK_FIRST);
        return 0;
    }
    std::string names;
    for (int g = 0; g < SNAP_GROUPS; ++g)
        if (mask & SNAP_BIT(g))
            names += std::string(names.empty() ? "" : ", ") + Snap_Group_Text(g);
    const std::string question =
        Lang_snap(LANG_SN_RESTORE_QUESTION, gvLang, {names, gvSnap_Path, Snap_Module_Text(gvLang)});
    if (ConfirmPopup(Lang_snap_text(LANG_SN_RESTORE_TITLE, gvLang), question.c_str()) != 1)
        return 0;
    SnapRestoreReport rep;
    Snap_Restore_Run(gvSnap_File, mask, "restore", &rep);
    SetCtrlVal(gvSnap, SNAP_REPORT, Snap_Report_Text(rep, gvSnap_Lang).c_str());
    // Kept so that Snap_Window_Language can write the report again in another language.
    gvSnap_Report = rep;
    gvSnap_Have_Report = true;
    // What the module holds now, whatever the outcome.
    gvSnap_Other_Path.clear();
    std::string why;
    // Read without a progress callback; the table is redrawn only when the read succeeds.
    if (Snapshot_read(gvSnap_File.groups, nullptr, &gvSnap_Other, &why) == SNAP_OK)
        Snap_Fill_Table();
    return 0;
}

int Snap_Panel(void) {
    return gvSnap;
}

void Snap_Reset_State(void) {
    // The panel is discarded while its handle is still known; zeroing gvSnap then makes the next
    // open load a fresh one.
    if (gvSnap > 0) DiscardPanel(gvSnap);
    gvSnap = 0;
    gvSnap_File = Snapshot();
    gvSnap_Other = Snapshot();
    gvSnap_Path.clear();
    gvSnap_Other_Path.clear();
    gvSnap_Have_File = false;
    gvSnap_Report = SnapRestoreReport();
    gvSnap_Have_Report = false;
    gvSnap_Lang = 0;
}
