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

void format_time(char* buffer, int hours, int minutes, int seconds) {
    std::snprintf(buffer, 9, "%02d:%02d:%02d", hours, minutes, seconds);
}

void show_log_message(const std::string& text) {
    PVM_Set_Note(PVM_NOTE_LOG, text);
}

std::string record_header() {
    std::string header = "TIME\t";
    for (int ch = 1; ch <= 4; ++ch) header += "PV-CH" + std::to_string(ch) + "\t";
    return header + "\n";
}

// Gives the hour's file its header when it has none: a new file, one a full disk left empty or
// with part of the header, or one whose lines were written while its header could not be.
// Lines already there are kept after it. 0, or -1 with the reason.
int ensure_header(const std::string& path, std::string* why) {
    const std::string header = record_header();
    std::string content;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            content.append(buffer, n);
            if (content.size() >= header.size() && content.compare(0, header.size(), header) == 0)
                break;  // the usual case: the header is there; the rest need not be read
        }
        std::fclose(f);
    }
    if (content.compare(0, header.size(), header) == 0) return 0;
    if (header.compare(0, content.size(), content) == 0) content.clear();  // a cut header
    return Write_Work_File(path.c_str(), header + content, why);
}

}  // namespace

std::string PVM_Record_Dir(void) {
    return Record_Dir_Path();
}

int Make_TIME_string(char* buffer) {
    int h = 0, m = 0, s = 0;
    GetSystemTime(&h, &m, &s);
    format_time(buffer, h, m, s);
    return 0;
}

int Make_Record_print_title(const char* fileName) {
    return Write_Work_File(fileName, record_header(), nullptr) < 0 ? -1 : 0;
}

int PV_Record(int ok) {
    // One reading of the clock names the file and stamps the line, so both agree at the hour.
    int month = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
    GetSystemDate(&month, &day, &year);
    GetSystemTime(&h, &m, &s);
    char name[64];
    std::snprintf(name, sizeof name, "ZKL_PV_%04d-%02d-%02d_%02d.txt", year, month, day, h);
    const std::string path = Record_Dir_Path() + "/" + name;

    std::string why;
    if (!ensure_record_dir(&why)) {
        show_log_message("PV log: " + why);
        return -1;
    }
    if (ensure_header(path, &why) < 0) {
        show_log_message("PV log: " + why);
        return -1;
    }
    std::error_code ec;
    const auto size_before = fs::file_size(path, ec);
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
        // A line cut short would run into the next one: the file goes back to its last line.
        if (!ec) fs::resize_file(path, size_before, ec);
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
