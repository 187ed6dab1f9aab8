#include "model/pv_record.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "model/work_files.h"

namespace fs = std::filesystem;

namespace {

void set_why(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// The record folder, created when missing; false (and why) when it cannot be made.
bool ensure_dir(const std::string& dir, std::string* why) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    if (!ec && fs::is_directory(dir, ec)) return true;
    set_why(why, "cannot create the folder " + dir + ": " +
                     (ec ? ec.message() : std::string("not a folder")));
    return false;
}

// Gives the hour's file its header when it has none: a new file, one a full disk left empty or
// with part of the header, or one whose lines were written while its header could not be.
int ensure_header(const std::string& path, std::string* why) {
    const std::string header = Record_Header();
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

std::string Record_File_Name(const RecordTime& t) {
    char name[64];
    std::snprintf(name, sizeof name, "ZKL_PV_%04d-%02d-%02d_%02d.txt", t.year, t.month, t.day,
                  t.hour);
    return name;
}

std::string Record_Header(void) {
    std::string header = "TIME\t";
    for (int ch = 1; ch <= 4; ++ch) header += "PV-CH" + std::to_string(ch) + "\t";
    return header + "\n";
}

std::string Record_Line(const RecordTime& t, const std::string pv[4], bool ok) {
    char time_text[16];
    std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    std::string line = std::string(time_text) + "\t";
    for (int ch = 0; ch < 4; ++ch) line += pv[ch] + "\t";
    return line + (ok ? "OK\t\n" : "NG\t\n");
}

int Record_Append(const std::string& dir, const RecordTime& t, const std::string pv[4], bool ok,
                  std::string* why) {
    const std::string path = dir + "/" + Record_File_Name(t);
    if (!ensure_dir(dir, why) || ensure_header(path, why) < 0) return -1;
    std::error_code ec;
    const auto size_before = fs::file_size(path, ec);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        set_why(why, "cannot write " + path);
        return -1;
    }
    const std::string line = Record_Line(t, pv, ok);
    const bool written = std::fputs(line.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !written) {
        if (!ec) fs::resize_file(path, size_before, ec);
        set_why(why, "cannot write " + path);
        return -1;
    }
    return 1;
}
