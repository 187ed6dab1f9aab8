// The hourly PV record files in the record folder of this run (../Record beside the program, or
// the user's own; Record_Dir_Path) and the two record items of the menu bar.
//
// Paths are built as "<folder>/<file>" instead of changing the working directory into the
// record folder and back: the files are the same, and a failed return can no longer leave the
// tool working in the wrong folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/model.h"
#include "model/pv_record.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/status.h"
#include "model/work_files.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"

namespace fs = std::filesystem;

namespace {

// The record folder, created when missing; false (and why) when it cannot be made.
bool ensure_record_dir(std::string* why) {
    std::error_code ec;
    const std::string dir = Record_Dir_Path();
    if (fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    if (!ec && fs::is_directory(dir, ec)) return true;
    *why = "cannot create the folder " + dir + ": " +
           (ec ? ec.message() : std::string("not a folder"));
    return false;
}

void show_log_message(const std::string& text) {
    PVM_Set_Note(PVM_NOTE_LOG, text);
}

}  // namespace

std::string PVM_Record_Dir(void) {
    return Record_Dir_Path();
}

int Make_TIME_string(char* buffer) {
    int h = 0, m = 0, s = 0;
    GetSystemTime(&h, &m, &s);
    std::snprintf(buffer, 9, "%02d:%02d:%02d", h, m, s);
    return 0;
}

int Make_Record_print_title(const char* fileName) {
    return Write_Work_File(fileName, Record_Header(), nullptr) < 0 ? -1 : 0;
}

int PV_Record(int ok) {
    // One reading of the clock names the file and stamps the line, so both agree at the hour.
    RecordTime t;
    GetSystemDate(&t.month, &t.day, &t.year);
    GetSystemTime(&t.hour, &t.minute, &t.second);
    std::string pv[4];
    for (int ch = 1; ch <= 4; ++ch) Get_String(ID_PVM_PV(ch), &pv[ch - 1]);
    std::string why;
    if (Record_Append(Record_Dir_Path(), t, pv, ok != 0, &why) < 0) {
        show_log_message("PV log: " + why);
        return -1;
    }
    show_log_message("");
    return 1;
}

void Menu_PV_log_F(int, int, void*, int) {
    int checked = 0;
    GetMenuBarAttribute(gvMenu_PVM, PVM_MENU_PV_LOG, ATTR_CHECKED, &checked);
    checked = !checked;
    SetMenuBarAttribute(gvMenu_PVM, PVM_MENU_PV_LOG, ATTR_CHECKED, checked);
    gvlog_On = checked;
}

// Opens the record folder in the desktop's file browser; the path goes as one argument, never
// through a shell.
void Menu_OPEN_log_F(int, int, void*, int) {
    std::string why;
    if (!ensure_record_dir(&why)) {
        MessagePopup("Open PV log", ("Cannot open the PV records: " + why).c_str());
        return;
    }
    std::error_code ec;
    const fs::path dir = fs::canonical(Record_Dir_Path(), ec);
    if (ec) {
        MessagePopup("Open PV log", ("Cannot open the PV records: " + ec.message()).c_str());
        return;
    }
    // xdg-open ends at once, with a failure, where no file browser is set up.
    std::string failure;
    if (LaunchExecutableChecked("xdg-open", {dir.string()}, 3.0, &failure) < 0)
        MessagePopup("Open PV log",
                     ("No file browser could be started (" + failure +
                      "; xdg-open comes with the xdg-utils package). The PV records are in the "
                      "folder " +
                      dir.string())
                         .c_str());
}
