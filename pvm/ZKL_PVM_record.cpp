// The hourly PV record files in ../Record and the two record items of the menu bar.
//
// Paths are built as "../Record/<file>" instead of changing the working directory into the
// record folder and back: the files are the same, and a failed return can no longer leave the
// tool working in the wrong folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "model/model.h"
#include "model/registry_ids.h"
#include "model/shared.h"
#include "model/status.h"
#include "platform/ui.h"
#include "pvm/ZKL_PVM.h"
#include "pvm/ZKL_PVM_panel.h"

namespace fs = std::filesystem;

namespace {

const char kRecordDir[] = "../Record";

// The record folder, created when missing; false (and why) when it cannot be made.
bool ensure_record_dir(std::string* why) {
    std::error_code ec;
    if (fs::is_directory(kRecordDir, ec)) return true;
    fs::create_directory(kRecordDir, ec);
    if (!ec && fs::is_directory(kRecordDir, ec)) return true;
    *why = "cannot create the folder " + std::string(kRecordDir) + ": " +
           (ec ? ec.message() : std::string("not a folder"));
    return false;
}

void format_time(char* buffer, int hours, int minutes, int seconds) {
    std::snprintf(buffer, 9, "%02d:%02d:%02d", hours, minutes, seconds);
}

void show_log_message(const std::string& text) {
    PVM_Set_Note(PVM_NOTE_LOG, text);
}

}  // namespace

int Make_TIME_string(char* buffer) {
    int h = 0, m = 0, s = 0;
    GetSystemTime(&h, &m, &s);
    format_time(buffer, h, m, s);
    return 0;
}

int Make_Record_print_title(const char* fileName) {
    FILE* f = std::fopen(fileName, "w");
    if (!f) return -1;
    std::fputs("TIME\t", f);
    for (int ch = 1; ch <= 4; ++ch) std::fprintf(f, "PV-CH%d\t", ch);
    std::fputs("\n", f);
    return std::fclose(f) == 0 ? 0 : -1;
}

int PV_Record(int ok) {
    // One reading of the clock names the file and stamps the line, so both agree at the hour.
    int month = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
    GetSystemDate(&month, &day, &year);
    GetSystemTime(&h, &m, &s);
    char name[64];
    std::snprintf(name, sizeof name, "ZKL_PV_%04d-%02d-%02d_%02d.txt", year, month, day, h);
    const std::string path = std::string(kRecordDir) + "/" + name;

    std::string why;
    if (!ensure_record_dir(&why)) {
        show_log_message("PV log: " + why);
        return -1;
    }
    std::error_code ec;
    if (!fs::exists(path, ec)) Make_Record_print_title(path.c_str());
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        show_log_message("PV log: cannot write " + path);
        return -1;
    }

    char time_text[9];
    format_time(time_text, h, m, s);
    std::string line = std::string(time_text) + "\t";
    for (int ch = 1; ch <= 4; ++ch) {
        std::string pv;
        Get_String(ID_PVM_PV(ch), &pv);
        line += pv + "\t";
    }
    line += ok ? "OK\t\n" : "NG\t\n";
    const bool written = std::fputs(line.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !written) {
        show_log_message("PV log: cannot write " + path);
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
    const fs::path dir = fs::canonical(kRecordDir, ec);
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
