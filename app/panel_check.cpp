// A panel file whose control has the wrong kind, or lacks one, would load and then fail at the
// first value the program puts in: such a file is reported at start-up like a missing one.
#include "app/panel_check.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cfg/ZKL_CFG_pages.h"
#include "cfg/ZKL_CFG_panel.h"
#include "model/model.h"
#include "model/shared.h"
#include "platform/ui.h"
#include "platform/work_dirs.h"
#include "pvm/ZKL_PVM_panel.h"
#include "uart/UART_panel.h"

namespace {

// Either kind passes, since check_control needs just one bit in common. Rows use this mask where a
// numeric field may be an entry field or a plain indicator; rows with CTRL_KIND_NUMERIC alone
// insist on the entry field.
const int kNumeric = CTRL_KIND_NUMERIC | CTRL_KIND_NUMERIC_INDICATOR;

// One row ties a handle to the file it was loaded from, so that a fault known by handle can be
// reported by file name.
struct Panel {
    // Points at the shared handle variable, because this table is built before the panels load.
    // The value is read when a fault is added, by which time loading has filled it in.
    const int* handle;
    const char* path;   // below the program files
    // In the rows below this is filled for the menu bars alone; the prefix of a tab page carries
    // its page number and is built in Report::add.
    const char* where;  // prefix that names a tab page
};

// The order matters: Report::add takes the row at index 2 as the configuration panel, so a row
// inserted before it would put tab page faults under the wrong file. A menu bar has its own handle
// but shares its panel's path, which puts its faults in the same block as that panel's.
const Panel kPanels[] = {
    {&gvCommu, "ui/UART.uir", ""},
    {&gvZKL_PVM, "ui/ZKL_PVM.uir", ""},
    {&gvZKL_CFG, "ui/ZKL_CFG.uir", ""},
    {&gvMenu_PVM, "ui/ZKL_PVM.uir", "menu bar: "},
    {&gvMenu_CFG, "ui/ZKL_CFG.uir", "menu bar: "},
};

// Controls the callbacks address by number, outside the registry (kinds 0: a menu bar entry).
// Each control of the panels' headers is here or in the registry, never in both (a test).
const PanelControl kExpected[] = {
    {&gvCommu, COMMU_PORT_LIST, CTRL_KIND_LIST, "port list"},
    {&gvCommu, COMMU_REFRESH, CTRL_KIND_BUTTON, "port refresh button"},
    {&gvCommu, COMMU_PORT_NUM, CTRL_KIND_NUMERIC, "port number field"},
    {&gvCommu, COMMU_BAUD, CTRL_KIND_RING, "baud-rate ring"},
    {&gvCommu, COMMU_FRAMING, CTRL_KIND_RING, "framing ring"},
    {&gvCommu, COMMU_OPEN, CTRL_KIND_BUTTON, "open button"},
    {&gvCommu, COMMU_ADDR, CTRL_KIND_NUMERIC, "address field"},
    {&gvCommu, COMMU_SCAN_TYPE, CTRL_KIND_RING, "scan-type ring"},
    {&gvCommu, COMMU_CONNECT, CTRL_KIND_BUTTON, "connect button"},
    {&gvCommu, COMMU_STATUS, CTRL_KIND_STRING_INDICATOR, "status text"},
    {&gvCommu, COMMU_SCAN_TIMER, CTRL_KIND_TIMER, "scan timer"},
    {&gvCommu, COMMU_SCAN_IND, CTRL_KIND_STRING_INDICATOR, "scan indicator"},
    {&gvCommu, COMMU_MOPTI, CTRL_KIND_BUTTON, "options button"},
    {&gvCommu, COMMU_TABLE, CTRL_KIND_SWITCH, "table switch"},
    {&gvCommu, COMMU_RAM_FLASH, CTRL_KIND_SWITCH, "RAM & flash switch"},
    {&gvCommu, COMMU_REASON, CTRL_KIND_STRING_INDICATOR, "reason beside the status text"},
    {&gvCommu, COMMU_SURVEY, CTRL_KIND_BUTTON, "survey button"},
    {&gvCommu, COMMU_SURVEY_TIMEOUT, CTRL_KIND_NUMERIC, "survey time-out field"},
    {&gvCommu, COMMU_FAST_SCAN, CTRL_KIND_SWITCH, "fast scan switch"},
    {&gvCommu, COMMU_SURVEY_TIMER, CTRL_KIND_TIMER, "survey timer"},
    {&gvCommu, COMMU_SURVEY_LIST, CTRL_KIND_LIST, "survey list"},
    {&gvCommu, COMMU_BUS_VIEW, CTRL_KIND_BUTTON, "bus view button"},
    {&gvZKL_PVM, PVM_TREND, CTRL_KIND_STRIP_CHART, "trend"},
    {&gvZKL_PVM, PVM_LOGMSG, CTRL_KIND_STRING_INDICATOR, "PV log message"},
    {&gvZKL_PVM, PVM_TREND_DAY, CTRL_KIND_RING, "trend day ring"},
    {&gvZKL_PVM, PVM_TREND_SPAN, CTRL_KIND_RING, "trend span ring"},
    {&gvZKL_PVM, PVM_TREND_PAUSE, CTRL_KIND_SWITCH, "trend pause switch"},
    {&gvZKL_PVM, PVM_TREND_RESET, CTRL_KIND_BUTTON, "trend reset button"},
    {&gvZKL_PVM, PVM_TREND_MARK_A, CTRL_KIND_BUTTON, "trend marker A button"},
    {&gvZKL_PVM, PVM_TREND_MARK_B, CTRL_KIND_BUTTON, "trend marker B button"},
    {&gvZKL_PVM, PVM_TREND_EXPORT, CTRL_KIND_BUTTON, "trend export button"},
    {&gvZKL_CFG, CFG_TAB, CTRL_KIND_TAB, "tab control"},
    {&gvZKL_CFG, CFG_STATUS, CTRL_KIND_STRING_INDICATOR, "panel status"},
    {&gvZKL_CFG, CFG_FW, CTRL_KIND_STRING_INDICATOR, "firmware field"},
    {&gvZKL_CFG, CFG_PVTIMER, CTRL_KIND_TIMER, "PV timer"},
    {&gvZKL_CFG, CFG_PV, CTRL_KIND_STRING_INDICATOR, "PV field"},
    {&gvZKL_CFG, CFG_AUX, kNumeric, "auxiliary value field"},
    {&gvZKL_CFG, CFG_DO_SW1, CTRL_KIND_SWITCH, "DO switch 1"},
    {&gvZKL_CFG, CFG_DO_SW2, CTRL_KIND_SWITCH, "DO switch 2"},
    {&gvZKL_CFG, CFG_DO_SW3, CTRL_KIND_SWITCH, "DO switch 3"},
    {&gvZKL_CFG, CFG_DO_SW4, CTRL_KIND_SWITCH, "DO switch 4"},
    {&gvZKL_CFG, CFG_DO_SET, CTRL_KIND_BUTTON, "DO set button"},
    {&gvZKL_CFG, CFG_DO_AUTO, CTRL_KIND_SWITCH, "DO auto switch"},
    {&gvZKL_CFG, CFG_DO_STEP, kNumeric, "DO step interval"},
    {&gvZKL_CFG, CFG_DO_TIMER, CTRL_KIND_TIMER, "DO timer"},
    {&gvCFG, CFG_PAGE_VER1, CTRL_KIND_STRING_INDICATOR, "first version field"},
    {&gvCFG, CFG_PAGE_VER2, CTRL_KIND_STRING_INDICATOR, "second version field"},
    {&gvCFG, CFG_PAGE_CHAN, CTRL_KIND_RING, "channel selector"},
    {&gvCFG, CFG_PAGE_STATUS, CTRL_KIND_STRING_INDICATOR, "parameter status"},
    {&gvCFG, CFG_PAGE_RW_TIMER, CTRL_KIND_TIMER, "read/write timer"},
    {&gvCFG, CFG_PAGE_DECO_EN, CTRL_KIND_LABEL, "language hint or note"},
    {&gvCFG, CFG_PAGE_DECO_EN + 1, CTRL_KIND_LABEL, "language hint or note"},
    {&gvCFG, CFG_PAGE_DECO_EN + 2, CTRL_KIND_LABEL, "language hint or note"},
    {&gvCFG, CFG_PAGE_DECO_EN + 3, CTRL_KIND_LABEL, "language hint or note"},
    {&gvCFG, CFG_PAGE_DECO_EN + 4, CTRL_KIND_LABEL, "language hint or note"},
    {&gvCFG, CFG_PAGE_DECO_EN + 5, CTRL_KIND_LABEL, "language hint or note"},
    {&gvAL, AL_SEL1, CTRL_KIND_SWITCH, "alarm selector 1"},
    {&gvAL, AL_SEL2, CTRL_KIND_SWITCH, "alarm selector 2"},
    {&gvAL, AL_SEL3, CTRL_KIND_SWITCH, "alarm selector 3"},
    {&gvAL, AL_SEL4, CTRL_KIND_SWITCH, "alarm selector 4"},
    {&gvAL, AL_STATUS, CTRL_KIND_STRING_INDICATOR, "alarm status"},
    {&gvAL, AL_ADDR, CTRL_KIND_NUMERIC, "address setting field"},
    {&gvAL, AL_LINE, CTRL_KIND_RING, "line-setting ring"},
    {&gvAL, AL_ADDR_STATUS, CTRL_KIND_STRING_INDICATOR, "address status"},
    {&gvAL, AL_TIMER, CTRL_KIND_TIMER, "alarm-tab timer"},
    {&gvAL, AL_ADDR_REASON, CTRL_KIND_STRING_INDICATOR, "address and line-setting reason"},
    {&gvOther, OTHER_OP_TABLE, CTRL_KIND_TABLE, "output test table"},
    {&gvOther, OTHER_OP_AUTO, CTRL_KIND_SWITCH, "output test auto switch"},
    {&gvOther, OTHER_OP_INTERVAL, kNumeric, "output test interval"},
    {&gvOther, OTHER_OP_TIMER, CTRL_KIND_TIMER, "output test timer"},
    {&gvOther, OTHER_STATUS, CTRL_KIND_STRING_INDICATOR, "test status"},
    {&gvOther, OTHER_SN1_YEAR + 0, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 1, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 2, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 3, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 4, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 5, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 6, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 7, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 8, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 9, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 10, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN1_YEAR + 11, CTRL_KIND_NUMERIC, "serial number field"},
    {&gvOther, OTHER_SN_WRITE, CTRL_KIND_BUTTON, "SN write button"},
    {&gvOther, OTHER_SN_READ, CTRL_KIND_BUTTON, "SN read button"},
    {&gvOther, OTHER_SN_DATE, CTRL_KIND_BUTTON, "date button"},
    {&gvOther, OTHER_TR_MODE, CTRL_KIND_SWITCH, "Tr mode switch"},
    {&gvOther, OTHER_TR, kNumeric, "Tr field"},
    {&gvOther, OTHER_TR_OFFSET, kNumeric, "Tr offset field"},
    {&gvOther, OTHER_TR_NEW, kNumeric, "new offset field"},
    {&gvOther, OTHER_TR_READ, CTRL_KIND_SWITCH, "Tr read switch"},
    {&gvOther, OTHER_AMBIENT, kNumeric, "ambient temperature field"},
    {&gvOther, OTHER_TR_AUTO, CTRL_KIND_SWITCH, "automatic adjustment switch"},
    {&gvOther, OTHER_TR_TIMER, CTRL_KIND_TIMER, "Tr read timer"},
    {&gvOther, OTHER_TR_AUTO_TIMER, CTRL_KIND_TIMER, "automatic adjustment timer"},
    {&gvOther, OTHER_INIT, CTRL_KIND_BUTTON, "initialisation button"},
    {&gvOther, OTHER_INIT_TIMER, CTRL_KIND_TIMER, "initialisation timer"},
    {&gvCali, CALI_SW1 + 0, CTRL_KIND_SWITCH, "point switch 1"},
    {&gvCali, CALI_SW1 + 1, CTRL_KIND_SWITCH, "point switch 2"},
    {&gvCali, CALI_SW1 + 2, CTRL_KIND_SWITCH, "point switch 3"},
    {&gvCali, CALI_SW1 + 3, CTRL_KIND_SWITCH, "point switch 4"},
    {&gvCali, CALI_SW1 + 4, CTRL_KIND_SWITCH, "point switch 5"},
    {&gvCali, CALI_SW1 + 5, CTRL_KIND_SWITCH, "point switch 6"},
    {&gvCali, CALI_SW1 + 6, CTRL_KIND_SWITCH, "point switch 7"},
    {&gvCali, CALI_SW1 + 7, CTRL_KIND_SWITCH, "point switch 8"},
    {&gvCali, CALI_CNT1 + 0, kNumeric, "count display 1"},
    {&gvCali, CALI_CNT1 + 1, kNumeric, "count display 2"},
    {&gvCali, CALI_CNT1 + 2, kNumeric, "count display 3"},
    {&gvCali, CALI_CNT1 + 3, kNumeric, "count display 4"},
    {&gvCali, CALI_CNT1 + 4, kNumeric, "count display 5"},
    {&gvCali, CALI_CNT1 + 5, kNumeric, "count display 6"},
    {&gvCali, CALI_CNT1 + 6, kNumeric, "count display 7"},
    {&gvCali, CALI_CNT1 + 7, kNumeric, "count display 8"},
    {&gvCali, CALI_REF7, kNumeric, "reference field 7"},
    {&gvCali, CALI_REF8, kNumeric, "reference field 8"},
    {&gvCali, CALI_TABLE, CTRL_KIND_TABLE, "channel table"},
    {&gvCali, CALI_TYPE, CTRL_KIND_RING, "type ring"},
    {&gvCali, CALI_STATUS, CTRL_KIND_STRING_INDICATOR, "calibration status"},
    {&gvCali, CALI_LIVE, kNumeric, "live count display"},
    {&gvCali, CALI_LEAVE, CTRL_KIND_BUTTON, "leave-calibration button"},
    {&gvCali, CALI_SET_ALL, CTRL_KIND_BUTTON, "Set all range button"},
    {&gvCali, CALI_SET_TYPE, CTRL_KIND_BUTTON, "set-type button"},
    {&gvCali, CALI_AD_TIMER, CTRL_KIND_TIMER, "AD timer"},
    {&gvCali, CALI_STORE_TIMER, CTRL_KIND_TIMER, "store timer"},
    {&gvCali, CALI_RANGE_R_TIMER, CTRL_KIND_TIMER, "range read timer"},
    {&gvCali, CALI_RANGE_W_TIMER, CTRL_KIND_TIMER, "range write timer"},
    {&gvCali, CALI_TYPE_TIMER, CTRL_KIND_TIMER, "type timer"},
    {&gvMenu_PVM, PVM_MENU_MQTT, 0, "Publish to MQTT"},
    {&gvMenu_CFG, CFG_MENU_ABOUT, 0, "About"},
};

// Faults by panel file, in the order the files load.
class Report {
  public:
    // Files one fault under the panel file that the handle belongs to. The handle may be that of a
    // top-level panel, a menu bar or a tab page; the first loop resolves the first two, the second
    // loop the pages.
    void add(int handle, const std::string& fault) {
        // Stays null when the handle matches no panel, menu bar or page. The fault is then kept
        // under the file name "?" without a prefix, so it still reaches the message.
        const Panel* panel = nullptr;
        std::string where;
        for (const Panel& p : kPanels)
            if (*p.handle == handle) panel = &p;
        // Tab pages have handles of their own that are not in kPanels, so they are looked up
        // through the page table. A match here replaces whatever the first loop found.
        for (int page = 0; page < CFG_PAGES; ++page) {
            if (*CFG_Page_info(page)->handle != handle) continue;
            panel = &kPanels[2];  // the tab pages are in the configuration panel's file
            where = "tab page " + std::to_string(page) + ": ";
        }
        const std::string path = panel ? Program_File_Path(panel->path) : "?";
        // At most one of the two prefixes holds text: the page prefix goes with the configuration
        // panel's row, whose own prefix is empty. A missing control 7 on page 2 gives "tab page 2:
        // control 7 (...) is missing", a missing menu entry gives "menu bar: entry 7 (...) is
        // missing".
        const std::string line = (panel ? where + panel->where : "") + fault;
        // Faults of a file already listed join its block, even when faults of other files were
        // added in between. A new file opens a block at the end, so blocks stand in the order of
        // their first fault.
        for (auto& [file, lines] : files_) {
            if (file == path) {
                lines.push_back(line);
                return;
            }
        }
        files_.push_back({path, {line}});
    }
    bool empty() const { return files_.empty(); }
    // Builds one message from the blocks: a heading with the file, one fault per line below it,
    // and an empty line between two blocks. With no faults the result is an empty string.
    std::string text() const {
        std::string text;
        for (const auto& [file, lines] : files_) {
            if (!text.empty()) text += "\n\n";
            text += "Cannot load the panel " + file + ":";
            for (const std::string& line : lines) text += "\n" + line;
        }
        return text;
    }

  private:
    // Pairs a file's full path with its fault lines. A vector keeps the order of insertion, where
    // a map would sort by path; with so few files the linear search in add costs nothing that
    // matters.
    std::vector<std::pair<std::string, std::vector<std::string>>> files_;
};

// Adds at most one fault for one control: missing, or present as another kind. With kinds 0, panel
// is a menu bar handle and control a menu entry, for which just presence is tested.
void check_control(Report* report, int panel, int control, int kinds, const std::string& role) {
    const std::string name = "control " + std::to_string(control) + " (" + role + ")";
    int kind = 0;
    if (!kinds) {
        int ignored = 0;
        // A menu entry has no control kind to ask for, so reading an attribute serves as the test
        // of existence. The dimmed state itself is of no interest; a negative result means the
        // entry is not there.
        if (GetMenuBarAttribute(panel, control, ATTR_DIMMED, &ignored) < 0)
            report->add(panel, "entry " + std::to_string(control) + " (" + role + ") is missing");
    } else if (GetCtrlKind(panel, control, &kind) < 0)
        report->add(panel, name + " is missing");
    else if (!(kind & kinds))
        report->add(panel, name + " is a " + CtrlKindName(kind) + ", not a " + CtrlKindName(kinds));
}

}  // namespace

// Checks the registry's controls and then those of kExpected. With only_panel 0 it covers both
// lists whole, which needs the handles of the panels, menu bars and tab pages filled in first;
// Load_Later_Panels therefore calls it last. Load_First_Panels passes gvCommu, because the other
// panels are not loaded yet. Faults are gathered before reporting, so one message shows them
// together instead of stopping at the first.
int Check_Panel_Controls(int only_panel) {
    Report report;
    // Both ends count, so this visits 116 ids. An id added to the registry above 115 goes
    // unchecked until this bound is raised.
    for (int id = 0; id <= 115; ++id) {
        int c[2];
        search_Handle_Ctrl(id, c);
        // The registry gives no descriptive text here, so the message names the control by its id.
        const std::string role = "registry id " + std::to_string(id);
        const int kinds = Registry_Ctrl_Kinds(id);
        // Menu entries, whose kinds are 0, are left out of a one-panel check even if their menu
        // bar handle has the same number as the panel.
        if (only_panel && (c[0] != only_panel || !kinds)) continue;
        check_control(&report, c[0], c[1], kinds, role);
    }
    // The same filter as for the registry. For gvCommu the port list row is checked, while the
    // "Publish to MQTT" row is skipped because its kinds are 0.
    for (const PanelControl& e : kExpected)
        if (!only_panel || (*e.panel == only_panel && e.kinds))
            check_control(&report, *e.panel, e.control, e.kinds, e.role);
    if (report.empty()) return 0;
    Report_Panel_Fault(report.text());
    return UIE_LOAD_FAILED;
}

// Lends out the table itself: it is static, so the caller must not free it, and the pointer stays
// valid for the whole run. count is written unconditionally and must not be null.
const PanelControl* Panel_Check_Controls(int* count) {
    *count = static_cast<int>(std::size(kExpected));
    return kExpected;
}

// Also used by the start-up code for files that cannot be loaded and for a missing menu bar or
// page, so it must work before a panel exists.
void Report_Panel_Fault(const std::string& text) {
    // A handle of 0 or below means the communication panel is not loaded, and it must not be asked
    // for its visibility then. When the later panels fail, it is already on screen and is hidden
    // before the message shows.
    if (gvCommu > 0 && PanelIsVisible(gvCommu)) HidePanel(gvCommu);
    MessagePopup("ZKL Configuration", text.c_str());
}
